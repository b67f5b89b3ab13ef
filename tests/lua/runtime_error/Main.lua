Print("started")
local function fail()
    error("the castle is locked")
end
fail()
Print("never")
