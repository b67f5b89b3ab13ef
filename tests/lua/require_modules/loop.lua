require("loop")
