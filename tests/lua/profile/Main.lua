-- A game keeps its progress in the player profile: a tree of objects of its
-- own classes is saved with SaveApplicationData and read back equal with
-- ReadApplicationData.
local registry = Velk.ClassRegistry:GetInstance()
local settings = Velk.VarManager:GetInstance()
settings:SetString("CompanyName", "Velk Tests")
settings:SetString("ProductName", "Profile Game")

-- A script class whose instances keep their values in their peer tables.
local function DefineClass(name, fields, collections)
    local class = Velk.Lua__ClassInfo:new(name, registry:FindClass("Velk::Object"))
    class:tolua__set_instance({
        CreateInstance = function(self)
            local object = Velk.Lua__Object:new()
            object:tolua__set_instance(object)
            local values = {}
            for _, field in ipairs(fields) do values[field[1]] = field[3] end
            for _, collection in ipairs(collections) do
                values[collection] = Velk.ObjectCollection:new_local(true)
            end
            tolua.setpeer(object, { values = values })
            object:OverrideClassInfo(class)
            return object
        end,
    })
    for _, field in ipairs(fields) do
        local fieldName = field[1]
        local property = field[2]:new(fieldName, class, 0)
        property:tolua__set_instance({
            GetValue = function(self, object) return object.values[fieldName] end,
            SetValue = function(self, object, value) object.values[fieldName] = value end,
        })
        class:RegisterProperty(property)
    end
    for _, collectionName in ipairs(collections) do
        local collection = Velk.Lua__ObjectCollectionInfo:new(collectionName)
        collection:tolua__set_instance({
            GetCollection = function(self, object) return object.values[collectionName] end,
        })
        class:RegisterCollection(collection)
    end
    return class
end

DefineClass("Game::Item", {
    { "Name", Velk.Lua__StringPropertyInfo, "" },
    { "Count", Velk.Lua__IntPropertyInfo, 1 },
}, {})
DefineClass("Game::Progress", {
    { "Player", Velk.Lua__StringPropertyInfo, "" },
    { "Level", Velk.Lua__IntPropertyInfo, 1 },
    { "Volume", Velk.Lua__FloatPropertyInfo, 1 },
    { "Hardcore", Velk.Lua__BoolPropertyInfo, false },
}, { "Items", "Bags" })

local function Item(name, count)
    local item = registry:CreateObject("Game::Item")
    item.values.Name = name
    item.values.Count = count
    return item
end

local profiles = Velk.ProfileSystem:GetInstance()
assert(rawequal(profiles, Velk.ProfileSystem:GetInstance()), "one script value for the singleton")
local path = profiles:GetProfilePath()
assert(path == os.getenv("XDG_DATA_HOME") .. "/Velk Tests/Profile Game/Profile_1.00.dat", path)

-- A new player has no profile.
assert(profiles:CheckData() == Velk.PROFILE_NODATA)
assert(Velk.ReadApplicationData() == nil)
assert(profiles:GetLastError() == Velk.PROFILE_NODATA)
assert(profiles:CheckFreeSpace() == Velk.PROFILE_OK)

local progress = registry:CreateObject("Game::Progress")
progress.values.Player = "Ann \"the Brave\"\tof\\Velk"
progress.values.Level = 12
progress.values.Volume = 0.25
progress.values.Hardcore = true
progress.values.Items:Add(Item("Sword", 1))
progress.values.Items:Add(Item("Potion", 3))
local bag = registry:CreateObject("Game::Progress")
bag.values.Player = "inner"
bag.values.Items:Add(Item("Key", 2))
progress.values.Bags:Add(bag)

assert(Velk.SaveApplicationData(progress) == Velk.PROFILE_OK)
assert(profiles:GetLastError() == Velk.PROFILE_OK)
assert(profiles:CheckData() == Velk.PROFILE_OK)

-- On disk: CRC, length, then the archive text with CR LF line ends.
local file = assert(io.open(path, "rb"))
local bytes = file:read("*a")
file:close()
local b1, b2, b3, b4 = bytes:byte(5, 8)
assert(b1 + b2 * 256 + b3 * 65536 + b4 * 16777216 == #bytes - 8)
local text = bytes:sub(9)
assert(text:sub(1, 20) == "\"Game::Progress\" {\r\n", text)
assert(not text:find("[^\r]\n"), "every line ends with CR LF")

local function Same(a, b)
    assert(a.className == b.className, a.className .. " / " .. b.className)
    for name, value in pairs(a.values) do
        if type(value) == "userdata" then
            assert(value.count == b.values[name].count, name)
            for i = 0, value.count - 1 do Same(value:Get(i), b.values[name]:Get(i)) end
        else
            assert(value == b.values[name], name .. ": " .. tostring(b.values[name]))
        end
    end
end

local read = Velk.ReadApplicationData()
assert(read ~= nil and not rawequal(read, progress))
Same(progress, read)
assert(read.values.Bags:Get(0).values.Items:Get(0).values.Name == "Key")

-- A second save replaces the first.
progress.values.Level = 13
progress.values.Items:Remove(0)
assert(Velk.SaveApplicationData(progress) == Velk.PROFILE_OK)
local again = Velk.ReadApplicationData()
Same(progress, again)
assert(again.values.Level == 13 and again.values.Items.count == 1)

-- The expected size grows with what was saved, never shrinks.
profiles:SetProfileSize(1)
assert(profiles:CheckFreeSpace() == Velk.PROFILE_OK)

profiles:DeleteProfile()
assert(profiles:CheckData() == Velk.PROFILE_NODATA)
assert(Velk.ReadApplicationData() == nil)

-- The wrapper class through which scripts may supply the path.
assert(Velk.Lua__ProfileSystem ~= nil and Velk.Lua__ProfileSystem.ProfileSystem__GetProfilePath ~= nil)

Print("profile ok")
