-- Text actors from scripts: the alignment constants, fields and their
-- defaults, a skin-like scene with a text presenter and a text, "$" texts
-- through the game's dictionary, and frames drawn with the statistics
-- overlay on.
local V = Velk

assert(ALIGN_HORIZONTAL_NONE == -1 and ALIGN_HORIZONTAL_LEFT == 0)
assert(ALIGN_HORIZONTAL_CENTER == 1 and ALIGN_HORIZONTAL_RIGHT == 2)
assert(ALIGN_VERTICAL_NONE == -1 and ALIGN_VERTICAL_TOP == 0)
assert(ALIGN_VERTICAL_CENTER == 1 and ALIGN_VERTICAL_BOTTOM == 2)

local text = V.Text:new_local()
assert(text.className == "Velk::Text")
assert(text.text == "" and text.fontSize == 15)
assert(text.textColor.a == 255 and text.textColor.b == 255 and text.textColor.r == 0)
assert(text.shadowColor.a == 255 and text.shadowColor.r == 0)
assert(text.hAlign == ALIGN_HORIZONTAL_LEFT and text.vAlign == ALIGN_VERTICAL_TOP)
text.text = "Hello"
text.fontSize = 24
text.hAlign = ALIGN_HORIZONTAL_RIGHT
text.textColor = V.Color(255, 10, 20, 30)
assert(text.text == "Hello" and text.fontSize == 24 and text.hAlign == 2)
assert(text.textColor.r == 10 and text.textColor.b == 30)

local app = V.Application:GetInstance()
app:Startup()

local label = V.CreateSceneFromFile("Label.scene")
local presenter = label:FindTextPresenter()
assert(presenter and presenter.className == "Velk::TextPresenter")
assert(presenter.fontSize == 20 and presenter.hAlign == 1 and presenter.vAlign == 2)
presenter.defaultText = "Press"
assert(presenter.text == "Press" and presenter.defaultText == "Press")
local title = label:FindChild("title")
assert(title.text == "$Greeting" and title.textColor.g == 255)
assert(V.Localize(title.text) == "Bonjour")

label.position = V.Vector2(20, 20)
app.rootScene.actors:Add(label)
app.showStatistics = true
app:MainLoop()
print("text ok")
