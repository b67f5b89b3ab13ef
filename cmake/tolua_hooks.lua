-- Generator hooks for the engine's binding packages.
-- Properties declared `tolua_property__engine` use the engine's accessor
-- names: a property `width` is read by GetWidth and written by SetWidth.
function get_property_methods_hook(ptype, name)
    if ptype == "engine" then
        local capitalised = string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
        return "Get" .. capitalised, "Set" .. capitalised
    end
end

-- Operations that take an index into their object's list check it before
-- the engine sees it: an index outside the list is a Lua error naming the
-- operation, not the engine's assertion (or, for a plain vector, memory
-- past its end). The number is how far past the last item the index may go
-- (Insert may append).
local indexed = {
    ["operator[]"] = 0, ["operator&[]"] = 0, GetItem = 0, SetItem = 0, Extract = 0, Remove = 0,
    Insert = 1, RemoveKey = 0, GetFrameNumber = 0, GetAttributes = 0,
}

function pre_call_hook(f)
    local slack = indexed[f.name]
    local first = f.args and f.args[1]
    if slack and f:inclass() and first and first.name == "index" and first.type == "int" then
        output('  Velk::CheckScriptIndex(tolua_S, "' .. f.lname .. '", index, Velk::ScriptIndexCount(*self) + '
            .. slack .. ');')
    end
end

-- The generated code is collected and adjusted before it is written:
-- * strings cross the bindings with their full length both ways (Lua strings
--   are byte strings and may hold NUL bytes);
-- * every function and property accessor is registered through the engine's
--   guard, which turns a C++ exception escaping it into the engine's report.
local plain_write
local collected

function pre_output_hook(package)
    plain_write = write
    collected = {}
    -- The generator loads this file with a rewrite that gives every vararg
    -- function the table arg: no other way to reach the arguments works here.
    write = function(...)
        for i = 1, arg.n do
            collected[#collected + 1] = tostring(arg[i])
        end
    end
end

function post_output_hook(package)
    write = plain_write
    local code = table.concat(collected)
    collected = nil
    local function replace(pattern, replacement)
        local count
        code, count = string.gsub(code, pattern, replacement)
        return count
    end
    replace('#include "tolua%+%+%.h"\n', '#include "tolua++.h"\n#include "script/BindingHelpers.hpp"\n')
    replace("tolua_pushcppstring%(tolua_S,%(const char%*%)", "Velk::PushByteString(tolua_S,")
    replace("tolua_tocppstring%(", "Velk::ToByteString(")
    replace("tolua_function%(tolua_S,", "Velk::RegisterGuardedFunction(tolua_S,")
    replace("tolua_variable%(tolua_S,", "Velk::RegisterGuardedVariable(tolua_S,")
    write(code)
end
