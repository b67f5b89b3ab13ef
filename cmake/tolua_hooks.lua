-- Generator hooks for the engine's binding packages.
-- Properties declared `tolua_property__engine` use the engine's accessor
-- names: a property `width` is read by GetWidth and written by SetWidth.
function get_property_methods_hook(ptype, name)
    if ptype == "engine" then
        local capitalised = string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
        return "Get" .. capitalised, "Set" .. capitalised
    end
end
