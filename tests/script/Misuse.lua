-- Script side of the misuse test (ScriptMisuseTest.cpp): lists the members
-- of one table of the script API and calls one of them the ways a script
-- gets it wrong: no arguments, nil, values of the wrong types, a deleted
-- object, too many arguments, and on an object of its class with wrong
-- arguments. Every call is protected; what must never happen is a signal.

-- The tables of the API list (ApiNames.lua at `path`): Velk, Velk.iPhone,
-- every class and wrapper, as one text.
function ListedScopes(path)
    local api = dofile(path)
    local names = { "Velk", "Velk.iPhone" }
    for _, class in ipairs(api.classes) do
        names[#names + 1] = "Velk." .. class[1]
    end
    for _, wrapper in ipairs(api.wrappers) do
        names[#names + 1] = "Velk.Lua__" .. wrapper[1]
    end
    return table.concat(names, " ")
end

-- The tables of Velk that the list does not name, as one text.
function UnlistedScopes(path)
    local listed = {}
    for name in string.gmatch(ListedScopes(path), "%S+") do
        listed[name] = true
    end
    local others = {}
    for name, value in pairs(Velk) do
        if type(value) == "table" and not listed["Velk." .. name] then
            others[#others + 1] = "Velk." .. name
        end
    end
    table.sort(others)
    return table.concat(others, " ")
end

-- Every name bound in Velk (and the ALIGN_ constants of the global table),
-- one "kind scope name" a line: classes; their own operations, creation
-- forms, operators, constants and properties ("member"); functions;
-- constants.
function BoundNames()
    local lines = {}
    local function add(kind, scope, name)
        lines[#lines + 1] = kind .. " " .. scope .. " " .. name
    end
    local function walk(prefix, module)
        for name, value in pairs(module) do
            if type(name) ~= "string" or string.match(name, "^[_.]") then
                -- tolua++'s own fields
            elseif type(value) == "function" then
                add("function", prefix, name)
            elseif type(value) == "number" then
                add("constant", prefix, name)
            elseif type(value) == "table" and name == "iPhone" then
                walk(prefix .. ".iPhone", value)
            elseif type(value) == "table" then
                add("class", prefix, name)
                for member, item in pairs(value) do
                    if type(member) == "string" and not string.match(member, "^__") and member ~= ".call"
                        and member ~= ".collector" and (type(item) == "function" or type(item) == "number") then
                        add("member", prefix .. "." .. name, member)
                    end
                end
                for member in pairs(rawget(value, ".get") or {}) do
                    add("member", prefix .. "." .. name, member)
                end
            end
        end
    end
    walk("Velk", Velk)
    for name, value in pairs(_G) do
        if string.match(name, "^ALIGN_") and type(value) == "number" then
            add("constant", "_G", name)
        end
    end
    return table.concat(lines, "\n")
end

-- The overloaded names of the API list with their number of forms, one
-- "scope name forms" a line ("Velk.Aabb2 IncludePoint 2", "Velk Rand 2").
function ListedForms(path)
    local api = dofile(path)
    local lines = {}
    local function add(scope, entries)
        for _, entry in ipairs(entries or {}) do
            local name, forms = string.match(entry, "^([^:]+):(%d+)$")
            if name then
                lines[#lines + 1] = scope .. " " .. name .. " " .. forms
            end
        end
    end
    for _, class in ipairs(api.classes) do
        add("Velk." .. class[1], class.ops)
    end
    add("Velk", api.functions)
    return table.concat(lines, "\n")
end

-- The table a scope names: "Velk", "Velk.iPhone", "Velk.Actor", ...
local function resolve(scope)
    local value = _G
    for part in string.gmatch(scope, "[^.]+") do
        value = rawget(value, part)
    end
    return value
end

-- The names of the scope's functions (own, not inherited) and its property
-- accessors, "-name" for reading and "=name" for writing.
function Members(scope)
    local class = resolve(scope)
    local names = {}
    for key, value in pairs(class) do
        -- Not the metamethods and ".collector": tolua++'s own, run by the
        -- collector on a box it has checked.
        if type(key) == "string" and type(value) == "function" and not string.match(key, "^__")
            and key ~= ".collector" then
            names[#names + 1] = key
        end
    end
    for table, mark in pairs({ [".get"] = "-", [".set"] = "=" }) do
        local accessors = rawget(class, table)
        if type(accessors) == "table" then
            for key in pairs(accessors) do
                names[#names + 1] = mark .. key
            end
        end
    end
    table.sort(names)
    return table.concat(names, " ")
end

-- An object of the scope's class, when a script can get one without
-- arguments that matter.
local function instance(scope)
    local name = string.match(scope, "^Velk%.([%w_]+)$")
    if not name then
        return nil
    end
    local class = rawget(Velk, name)
    local graphic = Velk.Graphic:new_local()
    local device = Velk.VirtualInputDevice:Get(0)
    local samples = {
        Matrix32 = function() return graphic:CalcFullTransformMatrix() end,
        RenderContext = function() return graphic:CalcFullRenderContext() end,
        EaseParameters = function() return Velk.Marker():Clone().easeParameters end,
        AnimatorCollection = function() return graphic.animators end,
        Animator = function() return graphic.animators:Create("Rotation") end,
        ActorCollection = function() return graphic.actors end,
        MarkerCollection = function() return graphic.markers end,
        InputDevice = function() return device end,
        VirtualInputDevice = function() return device end,
        InputComponent = function() return device:GetButton("BUTTON_A") end,
        InputButton = function() return device:GetButton("BUTTON_A") end,
        PropertyInfo = function() return Velk.ClassRegistry:GetInstance():FindClass("Velk::Actor"):FindProperty("Name") end,
        ClassInfo = function() return Velk.ClassInfo:new_local("MisuseClass") end,
        Lua__ClassInfo = function() return Velk.Lua__ClassInfo:new_local("MisuseClass") end,
        ObjectCollectionInfo = function() return Velk.ObjectCollectionInfo:new_local("Items") end,
        Lua__ObjectCollectionInfo = function() return Velk.Lua__ObjectCollectionInfo:new_local("Items") end,
    }
    if samples[name] then
        return samples[name]()
    end
    if rawget(class, "GetInstance") then
        return class:GetInstance()
    end
    if rawget(class, "new_local") then
        local ok, object = pcall(class.new_local, class)
        if ok then
            return object
        end
    end
end

-- Functions whose every call reaches outside the test (ShellExecute starts
-- the desktop's opener; its own test hands it a fake one).
local outside = { ["Velk.ShellExecute"] = true }

function Misuse(scope, member)
    if outside[scope .. "." .. member] then
        return
    end
    local class = resolve(scope)
    local object = instance(scope)
    local dead = Velk.Actor:new()
    dead:delete()
    -- The most wrong first: strings and numbers may also be right for a
    -- parameter, and a call that does something may end in a report.
    local wrong = { {}, true, function() end, dead, Velk.Vector2(1, 2), Velk.Actor(), -1, 1e300,
                    "wrong", "" }
    local getter = string.match(member, "^%-(.*)$")
    if getter then
        -- Read with no object, and from a deleted object of the class.
        pcall(rawget(class, ".get")[getter], nil)
        local ok, deleted = pcall(class.new, class)
        if ok and deleted and pcall(deleted.delete, deleted) then
            pcall(function() return deleted[getter] end)
        end
        return
    end
    local setter = string.match(member, "^=(.*)$")
    if setter then
        if object then
            pcall(function() object[setter] = nil end)
            for _, value in ipairs(wrong) do
                pcall(function() object[setter] = value end)
            end
        end
        return
    end
    local f = rawget(class, member)
    pcall(f)
    pcall(f, nil)
    pcall(f, nil, nil, nil, nil)
    for _, value in ipairs(wrong) do
        pcall(f, value)
        pcall(f, value, value)
        pcall(f, class, value, value, value)
    end
    if object and member == "delete" then
        -- Deleted twice, then used.
        pcall(f, object)
        pcall(f, object)
        pcall(function() return object.name, object.x end)
        return
    end
    if object then
        pcall(f, object, nil)
        pcall(f, object, nil, nil)
        pcall(f, object, nil, nil, nil, nil)
        for _, value in ipairs(wrong) do
            pcall(f, object, value)
            pcall(f, object, value, value)
            pcall(f, object, nil, value)
            pcall(f, object, value, value, value)
        end
    end
end
