-- Walks the whole list of the engine's script API (ApiNames.lua) and fails,
-- naming every gap at once, when a class, base, creation form, operation,
-- property, constant, wrapper, function or global is missing or wrong. Where
-- the game can get an object of a class, it also reads every property,
-- writes the writable ones back and checks that read-only ones refuse a
-- write.
local api = require("ApiNames")

local problems = {}
local function problem(...)
    problems[#problems + 1] = string.format(...)
end

-- A member as tolua++ finds it for an object: in the class or a base.
local function member(class, key)
    while type(class) == "table" do
        local value = rawget(class, key)
        if value ~= nil then
            return value
        end
        class = getmetatable(class)
    end
end

local function property(class, name)
    while type(class) == "table" do
        local getters = rawget(class, ".get")
        if getters and getters[name] then
            return true
        end
        class = getmetatable(class)
    end
    return false
end

local function split(entry)
    local name, mark = string.match(entry, "^([^:]+):?(.*)$")
    return name, mark
end

-- Objects of the classes, for the property round trips.
local actor = Velk.Graphic:new_local()
local marker = Velk.Marker:new_local()
local registry = Velk.ClassRegistry:GetInstance()
local device = Velk.VirtualInputDevice:Get(0)
local samples = {
    Matrix32 = function() return actor:CalcFullTransformMatrix() end,
    RenderContext = function() return actor:CalcFullRenderContext() end,
    EaseParameters = function() return marker.easeParameters end,
    PropertyInfo = function() return registry:FindClass("Velk::Actor"):FindProperty("Name") end,
    ClassInfo = function() return Velk.ClassInfo("Walk::Thing") end,
    ObjectCollectionInfo = function() return Velk.ObjectCollectionInfo("Items") end,
    AnimatorCollection = function() return actor.animators end,
    ActorCollection = function() return actor.actors end,
    MarkerCollection = function() return actor.markers end,
    InputSystem = function() return Velk.InputSystem:GetInstance() end,
    VirtualInputDevice = function() return device end,
    InputDevice = function() return device end,
    InputButton = function() return device:GetButton("BUTTON_A") end,
    InputComponent = function() return device:GetButton("BUTTON_A") end,
}

local function sample(entry)
    if samples[entry[1]] then
        return samples[entry[1]]()
    end
    if entry.create then
        return Velk[entry[1]]()
    end
end

local function roundTrip(entry, object)
    for _, text in ipairs(entry.props or {}) do
        local name, mark = split(text)
        local ok, value = pcall(function() return object[name] end)
        if not ok then
            problem("%s.%s cannot be read: %s", entry[1], name, tostring(value))
        elseif mark == "ro" then
            local refused = not pcall(function() object[name] = value end)
            if not refused then
                problem("%s.%s is read only but takes a write", entry[1], name)
            end
        else
            local wrote, message = pcall(function() object[name] = value end)
            if not wrote then
                problem("%s.%s does not take its own value back: %s", entry[1], name, tostring(message))
            elseif object[name] ~= value and type(value) ~= "userdata" then
                problem("%s.%s reads %s after %s was written", entry[1], name, tostring(object[name]), tostring(value))
            end
        end
    end
end

local creationForms = {
    new = { "new", "new_local", ".call" },
    delete = { "new", "new_local", ".call", "delete" },
}

local function checkClass(entry)
    local name = entry[1]
    local class = rawget(Velk, name)
    if type(class) ~= "table" then
        problem("class Velk.%s is missing", name)
        return
    end
    if entry.base and getmetatable(class) ~= rawget(Velk, entry.base) then
        problem("Velk.%s does not derive from Velk.%s", name, entry.base)
    end
    for _, form in ipairs(creationForms[entry.create] or {}) do
        if type(member(class, form)) ~= "function" then
            problem("Velk.%s has no %s", name, form)
        end
    end
    for _, text in ipairs(entry.ops or {}) do
        local op = split(text)
        if type(member(class, op)) ~= "function" then
            problem("Velk.%s has no operation %s", name, op)
        end
    end
    for _, text in ipairs(entry.props or {}) do
        local prop = split(text)
        if not property(class, prop) then
            problem("Velk.%s has no property %s", name, prop)
        end
    end
    for constant, value in pairs(entry.constants or {}) do
        if rawget(class, constant) ~= value then
            problem("Velk.%s.%s is %s, not %s", name, constant, tostring(rawget(class, constant)), value)
        end
    end
    local ok, object = pcall(sample, entry)
    if not ok then
        problem("no Velk.%s to try: %s", name, tostring(object))
    elseif object then
        roundTrip(entry, object)
    end
end

for _, entry in ipairs(api.classes) do
    checkClass(entry)
end

local classesByName = {}
for _, entry in ipairs(api.classes) do
    classesByName[entry[1]] = entry
end
for _, wrapper in ipairs(api.wrappers) do
    local base = wrapper[1]
    local name = "Lua__" .. base
    local class = rawget(Velk, name)
    if type(class) ~= "table" then
        problem("wrapper Velk.%s is missing", name)
    else
        if getmetatable(class) ~= rawget(Velk, base) then
            problem("Velk.%s does not derive from Velk.%s", name, base)
        end
        if type(member(class, "tolua__set_instance")) ~= "function" then
            problem("Velk.%s has no tolua__set_instance", name)
        end
        for _, form in ipairs(creationForms[classesByName[base].create] or {}) do
            if type(member(class, form)) ~= "function" then
                problem("Velk.%s has no %s", name, form)
            end
        end
        for _, op in ipairs(wrapper.ops) do
            if type(member(class, op)) ~= "function" then
                problem("Velk.%s has no operation %s", name, op)
            end
            if not wrapper.abstract and type(member(class, base .. "__" .. op)) ~= "function" then
                problem("Velk.%s has no base call %s__%s", name, base, op)
            end
        end
    end
end

for _, text in ipairs(api.functions) do
    local name = split(text)
    if type(rawget(Velk, name)) ~= "function" then
        problem("function Velk.%s is missing", name)
    end
end
for _, name in ipairs(api.iPhoneFunctions) do
    if type(Velk.iPhone) ~= "table" or type(rawget(Velk.iPhone, name)) ~= "function" then
        problem("function Velk.iPhone.%s is missing", name)
    end
end

local scopes = { Velk = Velk, _G = _G, ["Velk.iPhone"] = Velk.iPhone }
for _, family in ipairs(api.constants) do
    local scope = scopes[family[1]]
    for name, value in pairs(family) do
        if name ~= 1 and (type(scope) ~= "table" or rawget(scope, name) ~= value) then
            problem("constant %s.%s is %s, not %s", family[1], name, tostring(scope and rawget(scope, name)), value)
        end
    end
end

for _, path in ipairs(api.globals) do
    local value = _G
    for part in string.gmatch(path, "[^.]+") do
        value = type(value) == "table" and value[part] or nil
    end
    if type(value) ~= "function" then
        problem("global %s is missing", path)
    end
end

if #problems > 0 then
    error(#problems .. " gaps in the script API:\n  " .. table.concat(problems, "\n  "), 0)
end
Print("api walk ok: " .. #api.classes .. " classes, " .. #api.wrappers .. " wrappers, "
    .. #api.functions .. " functions")
