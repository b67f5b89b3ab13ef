-- Sizes of nothing: a window of 0 x 0 from the settings, a base and a window
-- resolution of 0 x 0. Each becomes 1 with a warning, and the scene keeps
-- finite scales and sizes that its anchored graphics follow.
local app = Velk.Application:GetInstance()
local settings = Velk.VarManager:GetInstance()
settings:SetInteger("RenderWidth", 0)
settings:SetInteger("RenderHeight", 0)

local function Finite(x)
    return x == x and x > -math.huge and x < math.huge
end
local strip
local function CheckScene(when)
    local root = app.rootScene
    for _, v in ipairs({root.scale.x, root.scale.y, root.size.x, root.size.y}) do
        assert(Finite(v), when .. ": " .. tostring(v))
    end
    if strip then
        local size = strip.size
        assert(Finite(size.x) and Finite(size.y), when .. ": anchored " .. size.x .. " x " .. size.y)
    end
end

app:Startup()
CheckScene("start-up")
strip = Velk.Graphic:new()
strip.anchors = Velk.ANCHOR_LEFT + Velk.ANCHOR_RIGHT + Velk.ANCHOR_TOP + Velk.ANCHOR_BOTTOM
app.rootScene.actors:Add(strip)

app:SetBaseResolution(Velk.IntVector2:new_local(0, 0))
app:SetWindowResolution(Velk.IntVector2:new_local(0, 0))
CheckScene("zero resolutions")
app:SetBaseResolution(Velk.IntVector2:new_local(320, 240))
app:SetWindowResolution(Velk.IntVector2:new_local(0, 240))
CheckScene("zero width")
app:SetWindowResolution(Velk.IntVector2:new_local(320, 240))
app:MainLoop()
CheckScene("after the frames")
print("sizes finite")
