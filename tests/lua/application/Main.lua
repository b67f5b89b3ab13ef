-- A game that counts its frames and ends itself after ten.
local app = Velk.Application:GetInstance()
assert(app == Velk.Application:GetInstance(), "one application, one script value")
assert(app.skin == nil, "no skin before start-up")

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local updates, total = 0, 0
function listener:OnUpdate(delta)
    assert(delta >= 0 and delta <= 49, "delta " .. delta)
    updates = updates + 1
    total = total + delta
    if updates == 10 then
        app:Terminate()
    end
end


app:Startup()
assert(app.skin ~= nil and app.rootScene ~= nil)
app:SetListener(listener)
assert(app.showStatistics == false)
app.showStatistics = true
assert(app.showStatistics == true)
app.hideLocalizedTexts = false
assert(app.systemCursorsEnabled == true)

app:SetBaseResolution(Velk.IntVector2:new_local(1024, 768))
app:SetWindowResolution(Velk.IntVector2:new_local(1280, 720))
local root = app.rootScene
assert(math.abs(root.scale.x - 0.9375) < 1e-6 and math.abs(root.scale.y - 0.9375) < 1e-6)
assert(math.abs(root.size.x - 1365.3334) < 0.01 and root.size.y == 768, root.size.x)
local desktop = app:GetDesktopSize()
assert(desktop.x > 0 and desktop.y > 0)

assert(app:MainLoop() == 0)
print("updates " .. updates)
