-- A game that is played by xdotool: real X events (pointer moves, clicks,
-- the wheel, a held key, typed text) go into its window, and the game checks
-- what the input system made of them, frame by frame. Each step runs one
-- xdotool command and waits for the events it must bring.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "VelkBox input test")
local app = Velk.Application:GetInstance()
app:Startup()
local input = Velk.InputSystem:GetInstance()
local player = input:GetVirtualDevice(0)
local mouse = input:FindDevice("MOUSE", 0)
local keyboard = input:FindDevice("KEYBOARD", 0)
assert(player.deviceType == "VIRTUAL" and player.playerIndex == 0)
assert(player.pluggedAndEnabled and input.activePlayerCount == 1)
assert(mouse.deviceType == "MOUSE" and keyboard:GetButton("A").pressed == false)
assert(input:GetDeviceInputStatus("KEYBOARD") and not input:GetDeviceInputStatus("FINGER"))

local function xdotool(arguments)
    local command = "xdotool " .. arguments
    assert(os.execute(command) == 0, command .. " failed")
end

-- For letters that are not on the keyboard xdotool maps a spare key to the
-- letter only while it types: the game must be reading its window's events
-- meanwhile, so that command runs beside it.
local function xdotoolBeside(arguments)
    xdotool(arguments .. " &")
end

local function FindWindow()
    local search = io.popen("xdotool search --name '^VelkBox input test$'")
    local id = search:read("*l")
    search:close()
    assert(id, "the game's window is not on the display")
    return id
end

-- Every event of the frame as a line: "MOUSE 0 LEFT_BUTTON 1".
local function Describe(event)
    return string.format("%s %d %s %d", event.deviceType, event.deviceIndex, event.componentId,
                         event.type)
end

local window
local log = {}
local typingAttempts = 0
local predicates = {}
local typed = {}
local clickPosition

local function TypeText()
    typed = {}
    typingAttempts = typingAttempts + 1
    xdotoolBeside("type --delay 500 'Hé!'")
end

local steps = {
    {
        name = "pointer",
        start = function()
            window = FindWindow()
            xdotool("mousemove --window " .. window .. " 120 80")
        end,
        done = function()
            local position = player.cursorPos
            return position.x == 120 and position.y == 80
        end,
    },
    {
        name = "left click",
        start = function() xdotool("click 1") end,
        done = function()
            return log["MOUSE 0 LEFT_BUTTON 2"] and log["VIRTUAL 0 BUTTON_A 2"]
        end,
    },
    {
        name = "wheel notch",
        start = function() xdotool("click 4") end,
        done = function() return log["VIRTUAL 0 INCREASE 2"] end,
    },
    {
        name = "held key",
        start = function() xdotool("keydown a") end,
        done = function()
            if (log["KEYBOARD 0 A 3"] or 0) < 2 then
                return false
            end
            assert(keyboard:IsButtonPressed("A"), "a held key stays pressed while it repeats")
            return true
        end,
    },
    {
        name = "key released",
        start = function() xdotool("keyup a") end,
        done = function() return log["KEYBOARD 0 A 2"] end,
    },
    {
        name = "typed text",
        start = function() TypeText() end,
        done = function()
            local text = table.concat(typed)
            if text == "Hé!" then
                print("typed in " .. typingAttempts .. " attempt(s)")
                return true
            end
            -- xdotool maps the letter onto a spare key only while it types
            -- it; a game reading its events after xdotool took the key back
            -- gets no letter. Once the "!" is in, that attempt is over.
            if text:sub(-1) == "!" and typingAttempts < 5 then
                TypeText()
            end
            return false
        end,
    },
}

local current, startedAt = 0, 0
local function StartNext()
    current = current + 1
    if not steps[current] then
        app:Terminate()
        return
    end
    startedAt = Velk.GetMsecCount()
    steps[current].start()
end

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local frames = 0
function listener:OnUpdate(delta)
    frames = frames + 1
    for index = 0, input:GetEventCount() - 1 do
        local event = input:GetEvent(index)
        local line = Describe(event)
        log[line] = (log[line] or 0) + 1
        if event:IsAnyOf3AxesChange("MOUSE", "Z", "Y", "X") and event:IsAxisChange("MOUSE", event.componentId) then
            predicates.mouseAxes = (predicates.mouseAxes or 0) + 1
        end
        if event:IsVirtualAnyOf3AxesChange("Z", "X", "Y") and event:IsVirtualAnyOf2AxesChange("X", "Y")
            and event:IsVirtualAxisChange(event.componentId) and event:IsType(Velk.INPUT_AXIS_CHANGE) then
            assert(event.axisValue == player:GetAxisValue(event.componentId))
            predicates.virtualAxes = (predicates.virtualAxes or 0) + 1
        end
        if event:IsButtonDownOrRepeat("KEYBOARD", "A") then
            predicates.downOrRepeat = (predicates.downOrRepeat or 0) + 1
        end
        if event:IsButtonRepeat("KEYBOARD", "A") then
            predicates.repeats = (predicates.repeats or 0) + 1
        end
        if event:IsVirtualButtonUp("BUTTON_A") or event:IsVirtualButtonDownOrRepeat("BUTTON_A") then
            predicates.virtualButton = (predicates.virtualButton or 0) + 1
        end
        if event:IsButtonDown("MOUSE", "LEFT_BUTTON") then
            clickPosition = { mouse:GetAxisValue("X"), mouse:GetAxisValue("Y") }
            assert(event:GetDevice().deviceType == "MOUSE")
        elseif event:IsButtonDown("MOUSE", "WHEEL_UP") then
            -- The notch's up event comes in the same frame; the button was
            -- never held.
            local up = input:GetEvent(index + 1)
            assert(up and up:IsButtonUp("MOUSE", "WHEEL_UP"), "wheel up without its up event")
            assert(not mouse:IsButtonPressed("WHEEL_UP"))
        elseif event:IsVirtualButtonDown("INCREASE") then
            assert(event:GetVirtualDevice().playerIndex == 0)
            assert(event:GetDevice().cursorPos.x == 120)
        elseif event:IsCharacter() then
            assert(event.componentId == "" and event.deviceType == "KEYBOARD")
            typed[#typed + 1] = string.char(event.character)
        end
    end
    if frames == 5 then
        StartNext()
    elseif current > 0 and steps[current] then
        if steps[current].done() then
            print("step done: " .. steps[current].name)
            StartNext()
        elseif Velk.GetMsecCount() - startedAt > 15000 then
            local seen = {}
            for line, count in pairs(log) do
                seen[#seen + 1] = line .. " x" .. count
            end
            table.sort(seen)
            local bytes = {}
            for _, character in ipairs(typed) do
                bytes[#bytes + 1] = string.byte(character)
            end
            print("events seen:\n" .. table.concat(seen, "\n"))
            print("typed bytes: " .. table.concat(bytes, " "))
            error("step '" .. steps[current].name .. "' timed out")
        end
    end
end

app:SetListener(listener)
assert(app:MainLoop() == 0)

assert(clickPosition[1] == 120 and clickPosition[2] == 80,
       "clicked at " .. clickPosition[1] .. ", " .. clickPosition[2])
assert(log["MOUSE 0 LEFT_BUTTON 1"] == 1 and log["VIRTUAL 0 BUTTON_A 1"] == 1)
assert(log["MOUSE 0 WHEEL_UP 1"] == 1 and log["MOUSE 0 WHEEL_UP 2"] == 1)
assert(log["VIRTUAL 0 INCREASE 1"] == 1 and log["VIRTUAL 0 INCREASE 2"] == 1)
assert(log["KEYBOARD 0 A 1"] == 1 and log["KEYBOARD 0 A 2"] == 1)
assert(not keyboard:IsButtonPressed("A"))
assert(predicates.mouseAxes >= 2 and predicates.virtualAxes == predicates.mouseAxes)
assert(predicates.repeats == log["KEYBOARD 0 A 3"] and predicates.downOrRepeat == predicates.repeats + 1)
assert(predicates.virtualButton == 2)
print(string.format("repeats %d", log["KEYBOARD 0 A 3"]))
print("input ok")
