local dap = require("dap")
dap.adapters.velkbox = { type = "executable", command = "/path/to/build/bin/velkdebug" }
dap.configurations.lua = {
    { type = "velkbox", request = "launch", name = "Debug the game", game = "${workspaceFolder}" },
}
