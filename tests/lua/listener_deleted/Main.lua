-- A listener the game deletes while it is set: the application forgets it,
-- so the frames that follow call nobody.
local app = Velk.Application:GetInstance()

local function MakeListener(name)
    local listener = Velk.Lua__ApplicationListener:new()
    tolua.setpeer(listener, {})
    listener:tolua__set_instance(listener)
    function listener:OnUpdate(delta)
        print(name .. " heard a frame")
    end
    return listener
end

app:Startup()
local gone = MakeListener("deleted listener")
app:SetListener(gone)
gone:delete()
-- Whatever takes the freed memory next (a filler, most likely) must not be
-- taken for the listener.
local filler = {}
for i = 1, 64 do
    filler[i] = MakeListener("filler " .. i)
end
app:MainLoop()
print("loop ended")
