-- Whole files, packed text and object dumps from scripts.
local path, text = Velk.SaveStringToFile("notes.txt", "line one\nline two\n")
assert(path == "notes.txt" and text == "line one\nline two\n")
local content, from = Velk.LoadFileToString("notes.txt")
assert(content == "line one\nline two\n" and from == "notes.txt", content)

local original = string.rep("the quick brown fox ", 200)
local packed, source = Velk.ZipToBase64(original)
assert(source == original)
assert(#packed < #original / 4, "compressed: " .. #packed)
assert(not packed:find("[^%w+/=\r\n]"), "base64 text only")
assert(Velk.UnzipFromBase64(packed) == original)

local object = Velk.Object:new_local()
assert(Velk.DumpObject(object) == '"Velk::Object" {\n}\n', Velk.DumpObject(object))

Print("data utilities ok")
