-- Writes the game developer's reference of one binding package instead of
-- its bindings: tolua++ parses the package exactly as it does for the
-- generated code, and this hook walks what it parsed.
--
--   tolua++5.1 -L tolua_reference.lua -E out=<file.md> -E source=<name> <pkg>
--
-- A comment block directly above a declaration becomes that entry's
-- description; the comment block that opens the file describes the package.
-- The generator never writes bindings: it stops once the reference is out.

local descriptions = {}
local packageDescription

local function trim(text)
    return (string.gsub(text, "^%s*(.-)%s*$", "%1"))
end

-- The name a declaration line introduces, as scripts see it.
local function declaredName(line)
    local name = string.match(line, "^class%s+([%w_]+)") or string.match(line, "^namespace%s+([%w_]+)")
        or string.match(line, "^#define%s+([%w_]+)") or string.match(line, "^enum%s+([%w_]+)")
    if name then
        return name
    end
    local call = string.match(line, "([%w_@~]+)%s*%(")
    if call then
        return string.match(call, "@([%w_]+)$") or call
    end
    return string.match(line, "([%w_]+)%s*[;=,]") or string.match(line, "([%w_]+)%s*$")
end

-- Reads the package text as written, comments included, before the
-- generator strips them.
function preprocess_hook(package)
    local pending = {}
    local scopes = {}
    local depth = 0
    local opening
    for line in string.gmatch(package.code .. "\n", "(.-)\n") do
        local text = trim(line)
        local comment = string.match(text, "^//%s?(.*)$")
        if comment then
            pending[#pending + 1] = comment
        elseif text == "" or string.sub(text, 1, 1) == "$" then
            if not packageDescription and #pending > 0 then
                packageDescription = table.concat(pending, " ")
            end
            pending = {}
        else
            if not packageDescription and #pending > 0 then
                packageDescription = table.concat(pending, " ")
                pending = {}
            end
            local name = declaredName(text)
            if name and #pending > 0 then
                local path = {}
                for i = 1, #scopes do
                    path[i] = scopes[i].name
                end
                path[#path + 1] = name
                local key = table.concat(path, ".")
                local description = table.concat(pending, " ")
                if descriptions[key] and descriptions[key] ~= description then
                    descriptions[key] = descriptions[key] .. " " .. description
                else
                    descriptions[key] = description
                end
            end
            pending = {}
            local scope = string.match(text, "^class%s+([%w_]+)[^;]*$")
                or string.match(text, "^namespace%s+([%w_]+)") or string.match(text, "^enum%s*([%w_]*)")
            if scope then
                opening = scope
            end
            for brace in string.gmatch(text, "[{}]") do
                if brace == "{" then
                    depth = depth + 1
                    scopes[#scopes + 1] = { name = opening or "", depth = depth }
                    opening = nil
                else
                    if scopes[#scopes] and scopes[#scopes].depth == depth then
                        scopes[#scopes] = nil
                    end
                    depth = depth - 1
                end
            end
        end
    end
end

local lines = {}
local function put(text)
    lines[#lines + 1] = text or ""
end

local function shortType(text)
    text = string.gsub(text, "Velk::", "")
    text = string.gsub(text, "std::string", "string")
    text = string.gsub(text, "lua_Object", "value")
    text = string.gsub(text, "%s+", " ")
    text = string.gsub(text, " ([%*&])", "%1")
    return trim(text)
end

local function join(scope, name)
    return scope == "" and name or scope .. "." .. name
end

local function isA(item, class)
    return getmetatable(item) == class
end

local function items(container)
    local list = {}
    local i = 1
    while container[i] do
        list[#list + 1] = container[i]
        i = i + 1
    end
    return list
end

-- Appends the script names of an enumeration's constants.
local function addEnumerated(constants, enumeration)
    for i = 1, #enumeration.lnames do
        if enumeration.lnames[i] ~= "" then
            constants[#constants + 1] = enumeration.lnames[i]
        end
    end
end

-- An argument as the reference shows it ("int index = 0"); nil for the
-- ones scripts do not pass (the state).
local function argumentText(declaration)
    if (declaration.type == "void" and declaration.name == "") or string.find(declaration.type, "^lua_State") then
        return nil
    end
    local text = shortType(declaration.mod .. " " .. declaration.type .. " " .. declaration.ptr)
    if declaration.name ~= "" and not string.match(declaration.name, "^tolua_") then
        text = text .. " " .. declaration.name
    end
    if declaration.def ~= "" then
        text = text .. " = " .. shortType(declaration.def)
    end
    return text
end

-- Arguments the generator also returns (modifiable strings and numbers),
-- after the result.
local function returnedArguments(fn)
    local names = {}
    for _, declaration in ipairs(fn.args or {}) do
        if declaration.ret ~= "" then
            names[#names + 1] = declaration.name
        end
    end
    return names
end

local function signature(fn, callName)
    local arguments = {}
    for _, declaration in ipairs(fn.args or {}) do
        local text = argumentText(declaration)
        if text and not (fn.lname == ".seti" and declaration.name == "tolua_value") then
            arguments[#arguments + 1] = text
        end
    end
    if fn.lname == ".seti" then
        arguments[#arguments + 1] = shortType(fn.type) .. " value"
    end
    local text = callName .. "(" .. table.concat(arguments, ", ") .. ")"
    local result = shortType(fn.mod .. " " .. fn.type .. " " .. fn.ptr)
    result = trim(string.gsub(result, "static", ""))
    if fn.lname == ".seti" or fn.name == "new" then
        result = ""
    end
    local returned = returnedArguments(fn)
    if result ~= "" and result ~= "void" then
        table.insert(returned, 1, result)
    end
    if #returned > 0 then
        text = text .. " → " .. table.concat(returned, ", ")
    end
    return text
end

-- Overloads share their description: it goes with the first form.
local described = {}
local function describe(text, key)
    local description = descriptions[key]
    if description and not described[key] then
        described[key] = true
        return text .. ": " .. description
    end
    return text
end

-- The entries of one class, in the order the package declares them.
local function writeClass(class, prefix, scopeKey)
    local key = join(scopeKey, class.lname)
    local base = class.base ~= "" and shortType(class.base) or "—"
    put("### " .. prefix .. class.lname)
    put("")
    if descriptions[key] then
        put(descriptions[key])
        put("")
    end
    local constructors, operations, properties, constants, hasDelete = {}, {}, {}, {}, false
    for _, item in ipairs(items(class)) do
        if isA(item, classOperator) or isA(item, classFunction) then
            if item.name == "new" then
                constructors[#constructors + 1] = item
            elseif item.name == "delete" then
                hasDelete = true
            else
                operations[#operations + 1] = item
            end
        elseif isA(item, classVariable) then
            properties[#properties + 1] = item
        elseif isA(item, classEnumerate) then
            addEnumerated(constants, item)
        end
    end
    local creation = {}
    if #constructors > 0 then
        creation = { "`new`", "`new_local`", "`" .. class.lname .. "(arguments)`" }
    end
    if hasDelete then
        creation[#creation + 1] = "`delete`"
    end
    put("- Base: " .. (base == "—" and "none" or "`" .. base .. "`"))
    put("- Creation: " .. (#creation > 0 and table.concat(creation, ", ") or "none"))
    for _, fn in ipairs(constructors) do
        put("  - `" .. signature(fn, "new") .. "`")
    end
    if #operations > 0 then
        put("- Operations:")
        for _, fn in ipairs(operations) do
            local name = fn.lname
            local call = string.find(fn.mod, "static") and class.lname .. ":" .. name or ":" .. name
            if string.sub(name, 1, 1) == "." then
                call = name
            end
            put("  - " .. describe("`" .. signature(fn, call) .. "`", key .. "." .. name))
        end
    end
    if #properties > 0 then
        put("- Properties:")
        for _, variable in ipairs(properties) do
            local readOnly = string.find(variable.mod, "tolua_readonly") or string.find(variable.type, "const")
            local mod = string.gsub(string.gsub(variable.mod, "tolua_%S+", ""), "static", "class")
            local text = "`" .. variable.lname .. "` (" .. trim(shortType(mod .. " " .. variable.type))
                .. (readOnly and ", read only" or "") .. ")"
            put("  - " .. describe(text, key .. "." .. variable.lname))
        end
    end
    if #constants > 0 then
        put("- Constants: `" .. table.concat(constants, "`, `") .. "`")
    end
    put("")
end

-- Free functions and constants of one namespace, after its classes.
local function writeNamespace(container, prefix, scopeKey)
    local functions, constants, namespaces = {}, {}, {}
    for _, item in ipairs(items(container)) do
        if isA(item, classClass) then
            writeClass(item, prefix, scopeKey)
        elseif isA(item, classFunction) then
            functions[#functions + 1] = item
        elseif isA(item, classDefine) then
            constants[#constants + 1] = item.lname
        elseif isA(item, classEnumerate) then
            addEnumerated(constants, item)
        elseif isA(item, classNamespace) then
            namespaces[#namespaces + 1] = item
        end
    end
    if #functions > 0 then
        put("### Functions in " .. (prefix == "" and "the global table" or "`" .. string.sub(prefix, 1, -2) .. "`"))
        put("")
        for _, fn in ipairs(functions) do
            put("- " .. describe("`" .. signature(fn, prefix .. fn.lname) .. "`", join(scopeKey, fn.lname)))
        end
        put("")
    end
    if #constants > 0 then
        put("### Constants in " .. (prefix == "" and "the global table" or "`" .. string.sub(prefix, 1, -2) .. "`"))
        put("")
        put("`" .. table.concat(constants, "`, `") .. "`")
        put("")
    end
    for _, namespace in ipairs(namespaces) do
        writeNamespace(namespace, prefix .. (namespace.lname or namespace.name) .. ".", join(scopeKey, (namespace.lname or namespace.name)))
    end
end

function pre_output_hook(package)
    local source = _extra_parameters.source or package.name
    put("## " .. package.name .. " (`" .. source .. "`)")
    put("")
    if packageDescription then
        put(packageDescription)
        put("")
    end
    writeNamespace(package, "", "")
    local out = assert(io.open(assert(_extra_parameters.out, "-E out=<file> is missing"), "w"))
    out:write(table.concat(lines, "\n"))
    out:close()
    os.exit(0)
end
