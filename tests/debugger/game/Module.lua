local Module = {}

local function Double(n)
    local doubled = n * 2
    return doubled
end

function Module.Work(n)
    local point = { x = 10, y = 20, name = "spot" }
    local image = Velk.Image:new()
    image.name = "marker"
    local result = Double(n)
    result = result + point.x
    image:delete()
    return result
end

function Module.Fail()
    local reason = "the bridge is out"
    error(reason)
end

function Module.InCoroutine()
    local worker = coroutine.wrap(function(start)
        local step = start + 1
        coroutine.yield(step)
    end)
    return worker(41)
end

return Module
