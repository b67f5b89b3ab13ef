-- Reads Forms.scene and checks what each value form gave, then checks
-- that the archive writer (DumpObject) makes of it exactly Forms.dump.txt:
-- the fields that differ from a fresh object, one a line, in a fixed form.
local forms = Velk.CreateSceneFromFile("Forms.scene")
assert(forms.className == "Velk::Visual" and forms.name == "forms")
assert(forms.tag == 'say "hi"\tthen # \\ leave', forms.tag)
assert(forms.position.x == 10 and forms.position.y == -2.5)
assert(forms.rotation == 0.5 and forms.visible == false)
local color = forms.color
assert(color.a == 0x80 and color.r == 0xFF and color.g == 0x80 and color.b == 0)
assert(forms.anchors == Velk.ANCHOR_LEFT + Velk.ANCHOR_TOP)
assert(forms.hitTestMethod == Velk.HIT_TEST_SKIP)
assert(forms.actors.count == 2 and forms:FindChild("child").tag == "first")
assert(forms.markers:FindByName("start").frame == 0)

local file = assert(io.open("Forms.dump.txt", "rb"))
local expected = file:read("*a")
file:close()
local dump = Velk.DumpObject(forms)
assert(dump == expected, "DumpObject wrote:\n" .. dump)
Print("forms ok")
