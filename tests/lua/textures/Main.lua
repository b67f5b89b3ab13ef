-- The texture manager from scripts, before the application has a renderer:
-- its budget, its empty cache and the preloading list with its files.
-- tex/a.png and tex/b.png are PngSuite's basn2c08 and basn6a08 (licence in
-- tests/data/images/png/PngSuite.LICENSE).
local textures = Velk.TextureManager:GetInstance()
assert(rawequal(textures, Velk.TextureManager:GetInstance()), "one script value for the singleton")

assert(textures:GetMemoryLimit() == 268435456)
textures:SetMemoryLimit(64 * 1024 * 1024)
assert(textures:GetMemoryLimit() == 67108864)
assert(textures:CalcMemoryUsage() == 0)
assert(textures:GetNumTextures() == 0)
assert(textures:Drain(100) == false, "nothing to unload")

assert(textures:IsCollectingPreloadingTextures() == false)
textures:SetCollectingPreloadingTextures(true)
assert(textures:IsCollectingPreloadingTextures() == true)
textures:SetCollectingPreloadingTextures(false)

-- The list: an empty one is done, a loaded one starts at 0 %.
assert(textures:GetPreloadingPercent() == 100)
assert(textures:IsPreloadingStopped())
Velk.SaveStringToFile("list.txt", "tex/a\ntex/gone\ntex/b\n")
assert(textures:LoadPreloadingListFromFile("list.txt"))
assert(textures:GetPreloadingPercent() == 0)

-- Saved, only the images that exist stay.
textures:SavePreloadingListToFile("saved.txt")
assert(Velk.LoadFileToString("saved.txt") == "tex/a\ntex/b\n",
       Velk.LoadFileToString("saved.txt"))

assert(textures:LoadPreloadingListFromFile("none.txt") == false)
assert(textures:GetPreloadingPercent() == 100)

textures:StartPreloading(1000)
assert(textures:IsPreloadingStopped(), "waits for the application's frames")
textures:StopPreloading()
assert(textures:IsPreloadingStopped())

Print("textures ok")
