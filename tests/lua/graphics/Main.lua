-- Graphic actors from scripts: properties, the anchor and hit-test
-- constants, render contexts, hit tests, extents, anchoring after a resize,
-- a scene file of images and nine-grids, and a script subclass
-- (Lua__Graphic) that overrides GetDefaultSize and SetCursor.
local V = Velk

assert(V.ANCHOR_LEFT == 1 and V.ANCHOR_RIGHT == 2 and V.ANCHOR_TOP == 4)
assert(V.ANCHOR_BOTTOM == 8 and V.ANCHOR_CENTER_H == 16 and V.ANCHOR_CENTER_V == 32)
assert(V.HIT_TEST_BOUNDING_RECT == 0 and V.HIT_TEST_CONTENTS == 1 and V.HIT_TEST_SKIP == 2)

-- Fields and defaults.
local g = V.Graphic:new_local()
assert(g.visible and g.rotation == 0 and g.anchors == 0)
assert(g.size.x == 100 and g.size.y == 100 and g.scale.x == 1 and g.pivot.x == 0)
assert(g.color.a == 255 and g.blendMode == V.BLEND_DEFAULT)
assert(g.hitTestMethod == V.HIT_TEST_BOUNDING_RECT)
assert(not g.presented, "shown before its first update")
g:Update(0)
assert(g.presented)
g.position = V.Vector2(10, 20)
g.size = V.Vector2(40, 30)
g.pivot = V.Vector2(0.5, 0.5)
g.color = V.Color(128, 255, 0, 0)
g.blendMode = V.BLEND_ADD
assert(g.position.x == 10 and g.size.y == 30 and g.color.r == 255 and g.color.a == 128)
local default = g:GetDefaultSize()
assert(default.x == 100 and default.y == 100)

-- The render context it composes, and hit tests by rectangle.
local context = g:CalcFullRenderContext()
assert(context.blendMode == V.BLEND_ADD and context.color.a == 128)
local corner = context.transform:TransformVector(V.Vector2(0, 0))
assert(corner.x == -10 and corner.y == 5, corner.x .. " " .. corner.y)
assert(g:HitTest(V.Vector2(0, 10)) and not g:HitTest(V.Vector2(31, 10)))
g.hitTestMethod = V.HIT_TEST_SKIP
assert(not g:HitTest(V.Vector2(0, 10)))
g.color = V.Color(3, 255, 255, 255)
assert(not g.presented)

local extent = V.CalcActorActualExtent(g, false)
assert(extent.mins.x == -10 and extent.maxs.x == 30 and extent.maxs.y == 35)

-- A scene file: the icon keeps to the right edge, the frame stretches.
local panel = V.CreateSceneFromFile("Scenes/Panel.scene")
assert(panel.className == "Velk::Visual" and panel.controlClass == "Velk::Button")
assert(panel:FindTextPresenter() == nil)
local icon = panel:FindChild("icon")
local frame = panel:FindChild("frame")
assert(icon.className == "Velk::Image" and frame.className == "Velk::NineGrid")
assert(icon.texturePath == "ui/icons.png?000000200100")
assert(icon.hitTestMethod == V.HIT_TEST_CONTENTS and icon.anchors == V.ANCHOR_RIGHT)
assert(icon.texCoordForMaxs.x == 1 and icon.texCoordForMins.y == 0)
assert(frame.leftOffset == 0.25 and frame.rightOffset == 0.25 and frame.topOffset == 0)
panel:Update(0)
panel.size = V.Vector2(260, 120)
panel:Update(0)
assert(icon.position.x == 210 and icon.position.y == 10, icon.position.x)
assert(frame.size.x == 260 and frame.size.y == 120)

-- Nothing without an application's cursor registry.
local arrow = V.Graphic:new_local()
g:SetCursor(0, arrow)

-- A script subclass.
local Badge = V.Lua__Graphic:new_local()
Badge:tolua__set_instance(Badge)
local cursorCalls = {}
tolua.setpeer(Badge, {
    GetDefaultSize = function(self)
        local inherited = self:Graphic__GetDefaultSize()
        return V.Vector2(inherited.x / 2, 7)
    end,
    SetCursor = function(self, player, cursor)
        table.insert(cursorCalls, player .. ":" .. tostring(cursor and cursor.name))
        self:Graphic__SetCursor(player, cursor)
    end,
})
local size = Badge:GetDefaultSize()
assert(size.x == 50 and size.y == 7, size.x .. " " .. size.y)
arrow.name = "arrow"
Badge:SetCursor(1, arrow)
Badge:SetCursor(2, nil)
assert(table.concat(cursorCalls, ",") == "1:arrow,2:nil", table.concat(cursorCalls, ","))
-- Inherited actor members still work on the subclass.
Badge.name = "badge"
assert(Badge.name == "badge" and Badge.className == "Velk::Graphic")

panel:delete()
Print("graphics ok\n")
