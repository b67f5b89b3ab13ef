local function step(n)
    local sum = 0
    for i = 1, n do
        sum = sum + i
    end
    return sum
end

profiler.start()
for i = 1, 50 do
    step(100)
end
profiler.stop()
profiler.dump()
