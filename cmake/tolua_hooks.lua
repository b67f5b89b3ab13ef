-- Generator hooks for the engine's binding packages.
-- Properties declared `tolua_property__engine` use the engine's accessor
-- names: a property `width` is read by GetWidth and written by SetWidth.
function get_property_methods_hook(ptype, name)
    if ptype == "engine" then
        local capitalised = string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
        return "Get" .. capitalised, "Set" .. capitalised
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
