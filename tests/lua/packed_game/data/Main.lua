-- This game lives in contents.dat (packed from the data folder); only
-- Override.lua lies loose beside it and overrides its packed namesake.
local bundles = Velk.BundleSystem:GetInstance()
assert(bundles == Velk.BundleSystem:GetInstance())
local files = Velk.FileSystem:GetInstance()
assert(not files:PathExists("Main.lua"), "Main.lua must come from the package")

local function Joined(list)
    local names = {}
    for i = 0, list:size() - 1 do
        names[#names + 1] = list[i]
    end
    return table.concat(names, ",")
end

-- Modules come from the package, loose files first.
assert(require("helper") == "packed helper")
assert(require("Override") == "loose", "the loose file wins")
assert(GetScriptPath() == "Main.lua", GetScriptPath())

-- Packed lookups ignore letter case.
assert(bundles:PathExists("Textures/A.PNG", Velk.FIND_FILE))
assert(bundles:PathExists("TEXTURES", Velk.FIND_DIRECTORY))
assert(not bundles:PathExists("textures", Velk.FIND_FILE))
assert(bundles:PathExists("levels/one.txt"))
local exists, path = Velk.DoesPathExist("Textures/A.PNG")
assert(exists == true and path == "Textures/A.PNG")
assert(Velk.DoesPathExist("levels") and not Velk.DoesPathExist("nothing.txt"))
assert(not Velk.DoesPathExist("../packed_game"), "paths never leave the game")

-- One sorted listing of the package and the directory.
local list = Velk.StringVector()
assert(bundles:GetDirectoryContents(list, "", Velk.FIND_FILE_DIRECTORY, true))
assert(Joined(list) == "Main.lua,Override.lua,contents.dat,helper.lua,levels,levels/one.txt,"
    .. "textures,textures/a.png", Joined(list))
assert(bundles:GetDirectoryContents(list, "", Velk.FIND_DIRECTORY))
assert(Joined(list) == "levels,textures", Joined(list))
-- Only the package has "textures": the directory's listing fails.
assert(not bundles:GetDirectoryContents(list, "textures"))
assert(Joined(list) == "a.png", Joined(list))

-- The bundle for writing is a stored path.
assert(bundles:GetBundlePathForWriting() == "")
bundles:SetBundlePathForWriting("saves")
assert(bundles:GetBundlePathForWriting() == "saves")
bundles:SetBundlePathForWriting("")

-- Mounting and unmounting a directory.
assert(files:CreateDirectory("extra"))
local note = io.open("extra/note.txt", "w")
note:write("note")
note:close()
bundles:MountDirectory("extra")
assert(bundles:PathExists("note.txt", Velk.FIND_FILE))
bundles:Unmount("extra/")
assert(bundles:PathExists("note.txt", Velk.FIND_FILE), "paths are compared exactly")
bundles:Unmount("extra")
assert(not bundles:PathExists("note.txt"))

-- A new package is written when it is unmounted, and mounts again.
bundles:MountPackage("fresh.dat", 32)
assert(files:PathExists("fresh.dat", Velk.FIND_FILE))
bundles:Unmount("fresh.dat")
bundles:MountPackage("fresh.dat")
bundles:Unmount("fresh.dat")

-- A package mounted twice under one path goes at once; the runner mounted
-- contents.dat under its full path, which stays.
bundles:MountPackage("contents.dat")
bundles:MountPackage("./levels/../contents.dat")
bundles:Unmount("contents.dat")
assert(bundles:PathExists("helper.lua"))

Print("packed game ok")
