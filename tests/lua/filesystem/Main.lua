-- Creates, copies, renames, lists and deletes files and directories through
-- Velk.FileSystem, and checks the path functions scripts see.
local fs = Velk.FileSystem:GetInstance()
assert(fs == Velk.FileSystem:GetInstance())

local function Sorted(list)
    local names = {}
    for i = 0, list:size() - 1 do
        names[#names + 1] = list[i]
    end
    table.sort(names)
    return table.concat(names, ",")
end

-- Directories: non-recursive creation needs the parent.
assert(not fs:CreateDirectory("Work/Levels/One"))
assert(fs:CreateDirectory("Work/Levels/One", true))
assert(fs:CreateDirectory("Work"))
assert(fs:PathExists("Work/Levels/One", Velk.FIND_DIRECTORY))
assert(not fs:PathExists("Work/Levels/One", Velk.FIND_FILE))
assert(fs:PathExists("Work/Levels"))

-- Copies: failIfExists defaults to false.
assert(fs:CopyFile("Note.txt", "Work/Levels/Note.txt"))
assert(not fs:CopyFile("Note.txt", "Work/Levels/Note.txt", true))
assert(fs:CopyFile("Note.txt", "Work/Levels/Note.txt"))
assert(fs:PathExists("Work/Levels/Note.txt", Velk.FIND_FILE))

-- Renames move files and directories.
assert(fs:Rename("Work/Levels/Note.txt", "Work/Levels/One/Moved.txt"))
assert(not fs:PathExists("Work/Levels/Note.txt"))
assert(fs:Rename("Work/Levels/One", "Work/Levels/First"))

-- Listings: names relative to the listed directory, hidden entries skipped.
assert(fs:CopyFile("Note.txt", "Work/.hidden"))
local list = Velk.StringVector()
list:push_back("left over")
assert(fs:GetDirectoryContents(list, "Work", Velk.FIND_FILE_DIRECTORY, true))
assert(Sorted(list) == "Levels,Levels/First,Levels/First/Moved.txt", Sorted(list))
assert(fs:GetDirectoryContents(list, "Work/Levels"))
assert(Sorted(list) == "First", Sorted(list))
assert(fs:GetDirectoryContents(list, "Work", Velk.FIND_FILE, true))
assert(Sorted(list) == "Levels/First/Moved.txt", Sorted(list))
assert(not fs:GetDirectoryContents(list, "Missing"))
assert(list:size() == 0)

-- Letter case does not matter to the game's data.
assert(fs:PathExists("work/levels/first/moved.TXT", Velk.FIND_FILE))

-- Deleting.
assert(fs:DeleteFile("Work/Levels/First/Moved.txt"))
assert(not fs:DeleteFile("Work/Levels/First/Moved.txt"))
assert(not fs:RemoveDirectory("Work"))
assert(fs:RemoveDirectory("Work", true))
assert(not fs:PathExists("Work"))

-- Path functions return the path they were given after their result.
local name, given = Velk.ExtractFileName("a/b.tar.gz")
assert(name == "b.tar" and given == "a/b.tar.gz")
assert(Velk.ExtractFileExtension("dir.d/file") == "")
assert(Velk.ExtractFileFullName("a\\b.png") == "b.png")
assert(Velk.ExtractBranch("a/b/c.txt") == "a/b/")
assert(Velk.ExtractPathWithoutExtension("a/b.png") == "a/b")
assert(Velk.GetCorrectlySlashedPath("a\\\\b//c") == "a/b/c")
-- A colon is an ordinary character of a name: nothing before it is a drive.
assert(Velk.GetNormalizedPath("c:\\a\\.\\b\\..\\c") == "c:/a/c")
assert(Velk.GetNormalizedPath("saves/slot:1.sav") == "saves/slot:1.sav")
assert(not Velk.DoesPathExist("x:/../../Main.lua"))
assert(select("#", Velk.ConcatPaths("a", "../b")) == 1)
assert(Velk.ConcatPaths("a/b", "../c") == "a/c")
assert(Velk.IsPathAbsolute("/x") and not Velk.IsPathAbsolute("x/y"))

Print("file system ok")
