-- A skin loaded by its path alone gives a graphic its cursor by name.
local app = Velk.Application:GetInstance()
app:Startup()
app:LoadSkin("Skins/Main.skin")
assert(app.skin.actors:FindByName("Arrow") ~= nil, "the skin holds the arrow")

-- A graphic of the game's own class sees the cursor the skin hands it.
local button = Velk.Lua__Graphic:new()
tolua.setpeer(button, {})
button:tolua__set_instance(button)
local given = {}
function button:SetCursor(player, cursor)
    given[#given + 1] = cursor and cursor.name or "none"
    self:Graphic__SetCursor(player, cursor)
end
app.rootScene.actors:Add(button)

button:SetCursorFromSkin(0, "Arrow")
button:SetCursorFromSkin(1, "Pointer")
assert(given[1] == "Arrow" and given[2] == "none", table.concat(given, ", "))

-- The same skin by directory and file name.
app:LoadSkin("Skins", "Main.skin")
button:SetCursorFromSkin(2, "Arrow")
assert(given[3] == "Arrow", tostring(given[3]))
print("skin cursors ok")
