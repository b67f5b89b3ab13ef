-- A menu played by xdotool through real X events: a button clicked with
-- the pointer plays its press and holds input back meanwhile, a slider is
-- dragged along its curved rail, a name with a letter of two UTF-8 bytes is
-- typed and a letter erased, and TAB (bound to NEXT) walks the focus until
-- RETURN (bound to OK) clicks "Quit". The game carries its own skin. Each
-- step runs one xdotool command and waits for what it must bring.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "VelkBox controls test")
settings:SetInteger("RenderWidth", 640)
settings:SetInteger("RenderHeight", 480)
local app = Velk.Application:GetInstance()
app:Startup()
app:LoadSkin("Skin.scene")

local input = Velk.InputSystem:GetInstance()
local player = input:GetVirtualDevice(0)
local mouse = input:FindDevice("MOUSE", 0)
player:Bind("NEXT", "KEYBOARD", "TAB")
player:Bind("OK", "KEYBOARD", "RETURN")

-- Frames counted by the listener; input and the scene's update of a frame
-- see the number of the frames before it.
local frames = 0
local pressFrame
local clicks = {}
local values = {}
local texts = {}
local routed = {}
local raw = {}
local start, quit, volume, name
local shaking = false

local menu = Velk.Lua__Scene:new()
menu:tolua__set_instance(menu)
tolua.setpeer(menu, {
    DoOtherInput = function(self, event)
        routed[frames] = (routed[frames] or 0) + 1
        if event:IsVirtualButtonDown("BUTTON_A") and not pressFrame and start:HasFocus() then
            pressFrame = frames
        end
        self:Scene__DoOtherInput(event)
    end,
    OnButtonClick = function(self, button)
        clicks[#clicks + 1] = { name = button.name, frame = frames, player = button.playerIndex }
        if button.name == "quit" then
            app:Terminate()
        end
    end,
    OnSliderChange = function(self, slider)
        values[#values + 1] = slider.value
    end,
    OnEditChange = function(self, edit)
        texts[#texts + 1] = edit.text
    end,
})
Velk.LoadSceneFromFile(menu, "Menu.scene")
app.rootScene.actors:Add(menu)
start = menu:FindChild("start")
quit = menu:FindChild("quit")
volume = menu:FindChild("volume")
name = menu:FindChild("name")
assert(start.className == "Velk::Button" and start.text == "Start" and start.focusable)
assert(volume.className == "Velk::Slider" and volume.rangeMin == 0 and volume.rangeMax == 100)
assert(name.className == "Velk::Edit" and name.maxLength == 20 and name.text == "")

local function xdotool(arguments)
    local command = "xdotool " .. arguments
    assert(os.execute(command) == 0, command .. " failed")
end

-- Commands that must run while the game reads its events go beside it.
local function xdotoolBeside(arguments)
    xdotool(arguments .. " &")
end

local window
local function FindWindow()
    local search = io.popen("xdotool search --name '^VelkBox controls test$'")
    local id = search:read("*l")
    search:close()
    assert(id, "the game's window is not on the display")
    return id
end

local function MoveTo(x, y)
    return "mousemove --window " .. window .. " " .. x .. " " .. y
end

local function Focused()
    for _, control in ipairs({ start, quit, volume, name }) do
        if control:HasFocus() then
            return control.name
        end
    end
    return ""
end

local typingAttempts = 0
local function TypeName()
    typingAttempts = typingAttempts + 1
    xdotoolBeside("type --delay 300 'héllo'")
end

local focusOrder = {}
local function Tab(expected)
    return {
        name = "tab to " .. expected,
        start = function() xdotool("key Tab") end,
        done = function()
            if Focused() ~= expected then
                return false
            end
            focusOrder[#focusOrder + 1] = expected
            return true
        end,
    }
end

-- Points on the slider's rail, in the window (the slider is at 40, 120).
local rail = { { 60, 220 }, { 100, 182 }, { 140, 155 }, { 190, 140 }, { 240, 155 },
               { 280, 182 }, { 320, 220 } }

local steps = {
    {
        name = "hover the start button",
        start = function()
            window = FindWindow()
            xdotool(MoveTo(120, 60))
        end,
        done = function() return start:HasFocus() and start:IsHovered(0) end,
    },
    {
        name = "click the start button",
        start = function() xdotool("click 1") end,
        done = function()
            if pressFrame and not shaking then
                -- Input goes on arriving while the press plays.
                shaking = true
                xdotoolBeside("mousemove_relative 2 0 sleep 0.1 mousemove_relative -- -2 0 sleep 0.1 "
                              .. "mousemove_relative 2 0 sleep 0.1 mousemove_relative -- -2 0")
            end
            return #clicks == 1
        end,
    },
    {
        name = "drag the slider along its rail",
        start = function()
            local path = { MoveTo(rail[1][1], rail[1][2]), "sleep 0.3", "mousedown 1", "sleep 0.3" }
            for index = 2, #rail do
                path[#path + 1] = MoveTo(rail[index][1], rail[index][2])
                path[#path + 1] = "sleep 0.2"
            end
            path[#path + 1] = "mouseup 1"
            xdotoolBeside(table.concat(path, " "))
        end,
        done = function()
            return #values > 0 and values[#values] > 95 and not mouse:IsButtonPressed("LEFT_BUTTON")
        end,
    },
    {
        name = "type a name",
        start = function() TypeName() end,
        done = function()
            if name.text == "héllo" then
                print("typed in " .. typingAttempts .. " attempt(s)")
                return true
            end
            -- xdotool maps the letter onto a spare key only while it types
            -- it: a letter read after it took the key back is lost. Once the
            -- "o" is in, that attempt is over.
            if name.text:sub(-1) == "o" and typingAttempts < 5 then
                name.text = ""
                TypeName()
            end
            return false
        end,
    },
    {
        name = "erase a letter",
        start = function() xdotool("key BackSpace") end,
        done = function() return name.text == "héll" end,
    },
    {
        name = "leave for empty space",
        start = function() xdotool(MoveTo(500, 420)) end,
        done = function() return Focused() == "" end,
    },
    Tab("volume"),
    Tab("name"),
    Tab("start"),
    Tab("quit"),
    {
        name = "return clicks quit",
        start = function() xdotool("key Return") end,
        done = function() return false end,
    },
}

local current, startedAt = 0, 0
local function StartNext()
    current = current + 1
    startedAt = Velk.GetMsecCount()
    steps[current].start()
end

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    raw[frames] = input:GetEventCount()
    frames = frames + 1
    if frames == 5 then
        StartNext()
    elseif current > 0 and steps[current] then
        if steps[current].done() then
            print("step done: " .. steps[current].name)
            StartNext()
        elseif Velk.GetMsecCount() - startedAt > 15000 then
            print("focus: " .. Focused() .. ", values " .. #values .. ", name '" .. name.text .. "'")
            error("step '" .. steps[current].name .. "' timed out")
        end
    end
end
function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
assert(app:MainLoop() == 0)

-- The press: the click came after the 10 frames of "Press" to its stop
-- marker had played (frames last at most 49 ms, so at least 11 frames for
-- 500 ms), nothing was routed meanwhile, though input arrived.
local click = clicks[1]
assert(click.name == "start" and click.player == 0, click.name)
local held = 0
for frame = pressFrame + 1, click.frame do
    assert(not routed[frame], "input routed during the press, frame " .. frame)
    if raw[frame] > 0 then
        held = held + 1
    end
end
assert(click.frame - pressFrame >= 11, "clicked " .. (click.frame - pressFrame) .. " frames after the press")
assert(held >= 1, "no input came during the press")
print(string.format("press held %d frames, %d of them with input", click.frame - pressFrame, held))

-- The slider followed the pointer along the rail, step by step.
local distinct, previous = 0, -1
for _, value in ipairs(values) do
    assert(value >= previous - 1, "the value went back from " .. previous .. " to " .. value)
    if value > previous + 0.5 then
        distinct = distinct + 1
    end
    previous = math.max(previous, value)
end
assert(values[1] < 10 and distinct >= 5, #values .. " values, " .. distinct .. " distinct")
assert(math.abs(volume.value - values[#values]) < 0.001)

assert(texts[#texts] == "héll" and name.text == "héll")
assert(table.concat(focusOrder, " ") == "volume name start quit")
assert(#clicks == 2 and clicks[2].name == "quit" and clicks[2].player == 0)
print("controls ok")
