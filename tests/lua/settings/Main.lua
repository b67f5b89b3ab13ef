-- Settings variables from scripts: defaults, case-insensitive names,
-- conversions between the three kinds.
local settings = Velk.VarManager:GetInstance()
assert(rawequal(settings, Velk.VarManager:GetInstance()), "one script value for the singleton")
assert(settings:GetAsString("ProductName") == "VelkBox")
assert(settings:GetAsInteger("renderwidth") == 800)
assert(settings:GetDataType("Nothing") == Velk.VAR_TYPE_NODATA)

settings:SetFloat("Volume", 2.5)
assert(settings:GetDataType("VOLUME") == Velk.VAR_TYPE_FLOAT)
assert(settings:GetAsInteger("volume") == 3)
assert(settings:GetAsString("Volume") == "2.500000")

settings:SetString("Level", " 1 024 ")
assert(settings:GetAsInteger("Level") == 1024)
settings:SetInteger("Level", 7)
assert(settings:GetAsString("Level") == "7")
assert(settings:GetAsFloat("Level") == 7)

Print("settings ok")
