-- Star Catcher, the VelkBox demo game. An intro movie, a menu, options,
-- and the game itself: move the basket with the arrow keys or the mouse,
-- catch the falling stars, dodge the bombs. The game keeps the high score
-- and the options in the player profile.
--
-- The screens are scenes from art/*.scene; this script builds nothing that
-- data can describe, it only brings the scenes to life. It reports what the
-- player does ("demo: score 3") on the debug channel, which is where the
-- end-to-end test listens.
local V = Velk

-- Every frame makes short-lived values (positions, colours, events); the
-- collector runs a cycle as soon as the last one ends, so the heap stays
-- near its live size and the memory the game holds settles early.
collectgarbage("setpause", 100)

local settings = V.VarManager:GetInstance()
settings:SetString("CompanyName", "VelkBox")
settings:SetString("ProductName", "Star Catcher")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

local function Log(text)
    Print("demo: " .. text)
end

---------------------------------------------------------------------------
-- The saved game: one object of the game's own class in the profile.
---------------------------------------------------------------------------
local registry = V.ClassRegistry:GetInstance()
local SAVE_FIELDS = {
    { "HighScore", V.Lua__IntPropertyInfo, 0 },
    { "MusicVolume", V.Lua__IntPropertyInfo, 80 },
    { "EffectsVolume", V.Lua__IntPropertyInfo, 80 },
    { "Language", V.Lua__StringPropertyInfo, "en" },
    { "FullScreen", V.Lua__BoolPropertyInfo, false },
}
local saveClass = V.Lua__ClassInfo:new("StarCatcher::Save", registry:FindClass("Velk::Object"))
saveClass:tolua__set_instance({
    CreateInstance = function(self)
        local object = V.Lua__Object:new()
        object:tolua__set_instance(object)
        local values = {}
        for _, field in ipairs(SAVE_FIELDS) do
            values[field[1]] = field[3]
        end
        tolua.setpeer(object, { values = values })
        object:OverrideClassInfo(saveClass)
        return object
    end,
})
for _, field in ipairs(SAVE_FIELDS) do
    local name = field[1]
    local property = field[2]:new(name, saveClass, 0)
    property:tolua__set_instance({
        GetValue = function(self, object) return object.values[name] end,
        SetValue = function(self, object, value) object.values[name] = value end,
    })
    saveClass:RegisterProperty(property)
end

local save = V.ReadApplicationData()
if not save or save.className ~= "StarCatcher::Save" then
    save = registry:CreateObject("StarCatcher::Save")
end
local saved = save.values
Log(string.format("profile high score %d, music %d", saved.HighScore, saved.MusicVolume))

local function Save()
    local result = V.SaveApplicationData(save)
    if result ~= V.PROFILE_OK then
        Log("could not save the profile (" .. result .. ")")
    end
end

---------------------------------------------------------------------------
-- Application, input, sound.
---------------------------------------------------------------------------
local app = V.Application:GetInstance()
app:Startup()
app:SetBaseResolution(V.IntVector2:new_local(800, 600))
app:SetWindowResolution(V.IntVector2:new_local(800, 600))
app:LoadSkin("art/Skin.scene")
app.fullScreen = saved.FullScreen

local input = V.InputSystem:GetInstance()
local player = input:GetVirtualDevice(0)
local keyboard = input:FindDevice("KEYBOARD", 0)
player:Bind("NEXT", "KEYBOARD", "DOWN_ARROW")
player:Bind("PREVIOUS", "KEYBOARD", "UP_ARROW")
player:Bind("OK", "KEYBOARD", "RETURN")
player:Bind("OK", "KEYBOARD", "SPACE")
player:Bind("CANCEL", "KEYBOARD", "ESCAPE")
player:Bind("INCREASE", "KEYBOARD", "RIGHT_ARROW")
player:Bind("DECREASE", "KEYBOARD", "LEFT_ARROW")
-- A game pad, when one is plugged in, does the same with its pad and buttons.
player:Bind("NEXT", "GAMEPAD", "DPAD_DOWN")
player:Bind("PREVIOUS", "GAMEPAD", "DPAD_UP")
player:Bind("OK", "GAMEPAD", "BUTTON_A")
player:Bind("CANCEL", "GAMEPAD", "BUTTON_B")
player:Bind("CANCEL", "GAMEPAD", "START")
player:Bind("INCREASE", "GAMEPAD", "DPAD_RIGHT")
player:Bind("DECREASE", "GAMEPAD", "DPAD_LEFT")

local sound = V.SoundSystem:GetInstance()
local MUSIC, EFFECTS, INTERFACE = V.SOUND_GROUP_MUSIC, V.SOUND_GROUP_SFX, V.SOUND_GROUP_UI

local function ApplyVolumes(fade)
    sound:SetGroupVolume(MUSIC, saved.MusicVolume / 100, fade)
    sound:SetGroupVolume(EFFECTS, saved.EffectsVolume / 100, fade)
    sound:SetGroupVolume(INTERFACE, saved.EffectsVolume / 100, fade)
end
ApplyVolumes(0)

local function PlayEffect(group, file, volume)
    local handle = sound:CreateSuspendedSound(group, file)
    if handle ~= 0 then
        sound:SetSoundVolume(handle, volume or 1, 0)
        sound:ResumeSound(handle, 0)
    end
end

local music = 0
local function StartMusic()
    if music ~= 0 and sound:IsHandleValid(music) then
        sound:SetSoundVolume(music, 1, 1.5)
        return
    end
    music = sound:CreateSuspendedMusic(MUSIC, "sounds/music.ogg")
    if music ~= 0 then
        sound:LoopSound(music, -1)
        sound:SetSoundVolume(music, 0, 0)
        sound:ResumeSound(music, 0)
        sound:SetSoundVolume(music, 1, 2)
    end
end

local function MusicVolume(volume, fade)
    if music ~= 0 and sound:IsHandleValid(music) then
        sound:SetSoundVolume(music, volume, fade)
    end
end

---------------------------------------------------------------------------
-- Texts in the chosen language.
---------------------------------------------------------------------------
local function Say(key, ...)
    local text = V.Localize("$" .. saved.Language .. "." .. key)
    if select("#", ...) > 0 then
        return string.format(text, ...)
    end
    return text
end

---------------------------------------------------------------------------
-- Screens. Each is a table with Enter (returns the scene actor), Update(ms)
-- and Event(event); Switch kills the old scene and shows the new one.
---------------------------------------------------------------------------
local root = app.rootScene
local backdrop = V.CreateSceneFromFile("art/Backdrop.scene")
root.actors:Add(backdrop)

local screens = {}
local current, currentActor, currentDialog
local pendingFocus

-- Dialogs are controls: they must sit under the root scene itself for the
-- input router to reach them, in front of everything.
local function ShowDialog(dialog)
    currentDialog = dialog
    root.actors:Insert(0, dialog)
end

local function CloseDialog()
    pendingFocus = nil
    if currentDialog then
        currentDialog:Kill()
        currentDialog = nil
    end
end

local function Switch(name, ...)
    CloseDialog()
    if currentActor then
        currentActor:Kill()
    end
    -- A change of screen is the moment the player does not notice a full
    -- collection; the script's garbage never piles up across games.
    collectgarbage("collect")
    current = screens[name]
    currentActor = current.Enter(...)
    root.actors:Insert(0, currentActor)
    Log("screen " .. name)
end

-- A script scene whose buttons and sliders call the given handlers.
local function LoadControls(path, handlers)
    local scene = V.Lua__Scene:new()
    scene:tolua__set_instance(scene)
    tolua.setpeer(scene, {
        OnButtonClick = function(self, button)
            PlayEffect(INTERFACE, "sounds/click.ogg")
            local handler = handlers[button.name]
            if handler then
                handler(button)
            end
        end,
        OnSliderChange = function(self, slider)
            local handler = handlers[slider.name]
            if handler then
                handler(slider)
            end
        end,
    })
    V.LoadSceneFromFile(scene, path)
    return scene
end

-- Focus is given on the frame after a scene appears, once it is shown.
local function FocusLater(control)
    pendingFocus = control
end

---------------------------------------------------------------------------
-- Intro: the movie over the sky; any key or click skips it.
---------------------------------------------------------------------------
local INTRO_LENGTH = 4200
screens.intro = {}
function screens.intro.Enter()
    local intro = V.CreateSceneFromFile("art/Intro.scene")
    intro:FindChild("skip").text = Say("Skip")
    intro:PlayAnimation("loop")
    screens.intro.elapsed = 0
    return intro
end
function screens.intro.Update(delta)
    screens.intro.elapsed = screens.intro.elapsed + delta
    if screens.intro.elapsed >= INTRO_LENGTH then
        Switch("menu")
    end
end
function screens.intro.Event(event)
    if event:IsType(V.INPUT_BUTTON_DOWN) and event.deviceType ~= "VIRTUAL" then
        Log("intro skipped")
        Switch("menu")
        return true
    end
end

---------------------------------------------------------------------------
-- Menu.
---------------------------------------------------------------------------
screens.menu = {}
function screens.menu.Enter()
    StartMusic()
    local menu = LoadControls("art/Menu.scene", {
        play = function() Switch("play") end,
        options = function() Switch("options") end,
        quit = function() app:Terminate() end,
    })
    for _, name in ipairs({ "play", "options", "quit" }) do
        menu:FindChild(name).text = Say(name:sub(1, 1):upper() .. name:sub(2))
    end
    menu:FindChild("best").text = Say("Best", saved.HighScore)
    menu:FindChild("hint").text = Say("Hint")
    menu:PlayAnimation("loop")
    FocusLater(menu:FindChild("play"))
    Log("high score " .. saved.HighScore)
    screens.menu.idle = 0
    return menu
end
-- Left alone, the menu shows the game playing itself.
local ATTRACT_AFTER = 15000
function screens.menu.Update(delta)
    screens.menu.idle = screens.menu.idle + delta
    if screens.menu.idle >= ATTRACT_AFTER then
        Switch("play", true)
    end
end
function screens.menu.Event(event)
    if not event:IsType(V.INPUT_CHARACTER) then
        screens.menu.idle = 0
    end
end

---------------------------------------------------------------------------
-- Options: volumes act on the sound groups at once; everything is saved
-- when the player leaves the screen.
---------------------------------------------------------------------------
local LANGUAGES = { "en", "fr" }
screens.options = {}
local function LabelOptions(scene)
    scene:FindChild("musicLabel").text = Say("Music")
    scene:FindChild("effectsLabel").text = Say("Effects")
    scene:FindChild("language").text = Say("Language")
    scene:FindChild("fullScreen").text = Say(saved.FullScreen and "FullScreenOn" or "FullScreenOff")
    scene:FindChild("back").text = Say("Back")
end
local function LeaveOptions()
    Save()
    Switch("menu")
end
function screens.options.Enter()
    local scene
    scene = LoadControls("art/Options.scene", {
        music = function(slider)
            if screens.options.ready then
                saved.MusicVolume = math.floor(slider.value + 0.5)
                ApplyVolumes(0.2)
                Log("music volume " .. saved.MusicVolume)
            end
        end,
        effects = function(slider)
            if screens.options.ready then
                saved.EffectsVolume = math.floor(slider.value + 0.5)
                ApplyVolumes(0.2)
                PlayEffect(EFFECTS, "sounds/catch.ogg")
                Log("effects volume " .. saved.EffectsVolume)
            end
        end,
        language = function()
            local next = 1
            for index, code in ipairs(LANGUAGES) do
                if code == saved.Language then
                    next = index % #LANGUAGES + 1
                end
            end
            saved.Language = LANGUAGES[next]
            LabelOptions(scene)
            Log("language " .. saved.Language)
        end,
        fullScreen = function()
            saved.FullScreen = not saved.FullScreen
            app.fullScreen = saved.FullScreen
            LabelOptions(scene)
            Log("full screen " .. tostring(saved.FullScreen))
        end,
        back = LeaveOptions,
    })
    -- The sliders start where the profile says; setting them notifies,
    -- which is not yet the player's doing.
    screens.options.ready = false
    scene:FindChild("music").value = saved.MusicVolume
    scene:FindChild("effects").value = saved.EffectsVolume
    screens.options.ready = true
    LabelOptions(scene)
    FocusLater(scene:FindChild("music"))
    return scene
end
-- A slider's label lights up while the slider has the focus.
local GOLD, CREAM = V.Color(255, 255, 206, 84), V.Color(255, 232, 236, 255)
function screens.options.Update(delta)
    for _, name in ipairs({ "music", "effects" }) do
        local focused = currentActor:FindChild(name):HasFocus()
        currentActor:FindChild(name .. "Label").textColor = focused and GOLD or CREAM
    end
end
function screens.options.Event(event)
    if event:IsVirtualButtonDown("CANCEL") then
        LeaveOptions()
        return true
    end
end

---------------------------------------------------------------------------
-- The game.
---------------------------------------------------------------------------
local BASKET_Y, CATCH_Y, CATCH_REACH = 540, 512, 76
local game = {}
screens.play = {}

local function Burst(x, y, colour, count)
    local emitter = V.ParticleEmitter:new()
    emitter.position = V.Vector2(x, y)
    emitter.size = V.Vector2(8, 8)
    emitter.number = count * 10
    emitter.life = V.RandomPair(0.9, 0.3)
    emitter.velocity = V.RandomPair(220, 80)
    emitter.zoom = V.RandomPair(0.8, 0.3)
    emitter.gravityAmount = V.RandomPair(300, 0)
    emitter.blendMode = V.BLEND_ADD
    emitter.particlesLinkage = V.PARTICLES_LINKAGE_ROOT
    local spark = V.ParticleTemplate:new()
    spark.texturePath = "spark.png"
    spark.color = colour
    emitter.actors:Add(spark)
    game.field.actors:Insert(0, emitter)
    game.bursts[#game.bursts + 1] = { emitter = emitter, age = 0 }
end

local function UpdateBursts(delta)
    for index = #game.bursts, 1, -1 do
        local burst = game.bursts[index]
        burst.age = burst.age + delta
        if burst.age > 100 then
            burst.emitter.number = 0
        end
        if burst.age > 1600 then
            burst.emitter:Kill()
            table.remove(game.bursts, index)
        end
    end
end

local function ShowScore()
    game.scoreText.text = Say("Score", game.score)
end

local function ShowBanner(key, milliseconds)
    game.banner.text = Say(key)
    game.bannerTime = milliseconds
end

local KINDS = { "swing", "drift", "loop", "straight" }
local function Spawn()
    local bomb = game.elapsed > 9000 and math.random() < math.min(0.45, 0.2 + game.elapsed / 120000)
    if bomb and not game.warned then
        game.warned = true
        ShowBanner("Avoid", 2000)
    end
    local template = game.templates:FindChild(KINDS[math.random(#KINDS)])
    local faller = template:CloneRecursive()
    local x
    if game.spawned < 3 then
        -- The first stars fall where the basket starts: the player sees
        -- what to do before having to chase anything.
        x = 400
    else
        x = math.random(90, 710)
    end
    local mirror = math.random() < 0.5 and -1 or 1
    faller.position = V.Vector2(x, 0)
    faller.scale = V.Vector2(mirror, 1)
    local item = faller:FindChild("item")
    if bomb then
        item.texturePath = "bomb.png"
    end
    game.field.actors:Add(faller)
    local path = faller:FindChild("path")
    game.fallers[#game.fallers + 1] = {
        actor = faller, item = item, gear = faller:FindChild("gear"), bomb = bomb, mirror = mirror,
        length = path:CalcLength(), travelled = 0, spin = math.random(-120, 120), lastY = -100,
    }
    game.spawned = game.spawned + 1
end

local function Lose()
    game.over = true
    if game.autopilot then
        game.overTime = 2500
        MusicVolume(0.4, 0.5)
        Log(string.format("game over %d (attract mode; script memory %d KiB, sound memory %d KiB)",
                          game.score, collectgarbage("count"), sound:GetMemoryUsage() / 1024))
        return
    end
    local best = game.score > saved.HighScore
    if best then
        saved.HighScore = game.score
    end
    Save()
    MusicVolume(0.2, 0.5)
    PlayEffect(EFFECTS, "sounds/gameover.ogg")
    Log("game over " .. game.score)
    local dialog = LoadControls("art/GameOver.scene", {
        menu = function() Switch("menu") end,
    })
    dialog:FindChild("title").text = Say("GameOver")
    dialog:FindChild("final").text = Say("Final", game.score)
    dialog:FindChild("record").text = best and Say("NewBest") or ""
    dialog:FindChild("menu").text = Say("MainMenu")
    dialog:PlayAnimation("loop")
    ShowDialog(dialog)
    FocusLater(dialog:FindChild("menu"))
end

local function UpdateFallers(delta)
    local basket = game.basket.position
    for index = #game.fallers, 1, -1 do
        local faller = game.fallers[index]
        faller.travelled = faller.travelled + game.speed * delta / 1000
        faller.gear.splineOffset = faller.travelled / faller.length
        local item = faller.item
        item.rotation = item.rotation + faller.spin * delta / 1000
        -- The gear put the item on its path in the faller's space.
        local local_ = item.position
        local x = faller.actor.position.x + local_.x * faller.mirror
        local y = local_.y
        local caught = faller.lastY < CATCH_Y and y >= CATCH_Y and math.abs(x - basket.x) < CATCH_REACH
        faller.lastY = y
        if caught then
            if faller.bomb then
                game.lives = game.lives - 1
                game.shake = 400
                PlayEffect(EFFECTS, "sounds/bomb.ogg")
                Burst(x, y, V.Color(255, 255, 90, 60), 60)
                game.hearts[game.lives + 1].visible = false
                Log("bomb, lives " .. game.lives)
            else
                game.score = game.score + 1
                PlayEffect(EFFECTS, "sounds/catch.ogg")
                Burst(x, y, V.Color(255, 255, 214, 110), 40)
                ShowScore()
                Log("score " .. game.score)
            end
        end
        if caught or faller.travelled >= faller.length then
            faller.actor:Kill()
            table.remove(game.fallers, index)
        end
    end
    if game.lives <= 0 and not game.over then
        Lose()
    end
end

-- How far left (-1) or right (1) the keys or the pad's stick ask to go.
local function Steering()
    local steering = 0
    if keyboard:IsButtonPressed("LEFT_ARROW") or keyboard:IsButtonPressed("A") then
        steering = steering - 1
    end
    if keyboard:IsButtonPressed("RIGHT_ARROW") or keyboard:IsButtonPressed("D") then
        steering = steering + 1
    end
    local pad = input:FindDevice("GAMEPAD", 0)
    if pad then
        steering = steering + pad:GetAxisValue("LEFT_X")
        if pad:IsButtonPressed("DPAD_LEFT") then
            steering = steering - 1
        end
        if pad:IsButtonPressed("DPAD_RIGHT") then
            steering = steering + 1
        end
    end
    return math.max(-1, math.min(1, steering))
end

local function MoveBasket(delta)
    local position = game.basket.position
    local step = 460 * delta / 1000
    local steering = Steering()
    local moved = steering ~= 0
    position.x = position.x + steering * step
    if game.autopilot then
        game.pointerTarget = nil
        local lowest = -1000
        for _, faller in ipairs(game.fallers) do
            local y = faller.item.position.y
            if not faller.bomb and y > lowest and y < CATCH_Y then
                lowest = y
                game.pointerTarget = faller.actor.position.x + faller.item.position.x * faller.mirror
            end
        end
    elseif moved then
        game.pointerTarget = nil
    elseif game.pointerTarget then
        local gap = game.pointerTarget - position.x
        position.x = position.x + math.max(-step * 1.5, math.min(step * 1.5, gap))
    end
    position.x = math.max(64, math.min(736, position.x))
    -- A little sway while moving makes the basket feel light.
    local sway = (position.x - game.basket.position.x) / math.max(step, 1)
    game.basket.rotation = game.basket.rotation * 0.8 + sway * 2
    game.basket.position = position
end

function screens.play.Enter(autopilot)
    game = {
        autopilot = autopilot,
        score = 0, lives = 3, elapsed = 0, spawned = 0, nextSpawn = 600, speed = 170,
        fallers = {}, bursts = {}, shake = 0, bannerTime = 0, over = false,
    }
    local scene = V.CreateSceneFromFile("art/Play.scene")
    game.root = scene
    game.field = scene:FindChild("field")
    game.templates = scene:FindChild("templates")
    game.basket = scene:FindChild("basket")
    game.banner = scene:FindChild("banner")
    game.help = scene:FindChild("help")
    game.scoreText = scene:FindChild("score")
    game.hearts = { scene:FindChild("life1"), scene:FindChild("life2"), scene:FindChild("life3") }
    game.help.text = Say("PlayHint")
    ShowScore()
    ShowBanner("Catch", 2500)
    MusicVolume(1, 1)
    Log(autopilot and "playing (attract mode)" or "playing")
    return scene
end

local function Pause()
    game.paused = LoadControls("art/Pause.scene", {
        resume = function() screens.play.Resume() end,
        menu = function()
            if game.score > saved.HighScore then
                saved.HighScore = game.score
                Save()
            end
            Switch("menu")
        end,
    })
    game.paused:FindChild("title").text = Say("Paused")
    game.paused:FindChild("resume").text = Say("Resume")
    game.paused:FindChild("menu").text = Say("MainMenu")
    ShowDialog(game.paused)
    FocusLater(game.paused:FindChild("resume"))
    sound:PauseGroup(EFFECTS, 0.1)
    MusicVolume(0.35, 0.4)
    Log("paused")
end

function screens.play.Resume()
    CloseDialog()
    game.paused = nil
    sound:ResumeGroup(EFFECTS, 0.1)
    MusicVolume(1, 0.4)
    Log("resumed")
end

function screens.play.Update(delta)
    if game.overTime then
        game.overTime = game.overTime - delta
        if game.overTime <= 0 then
            Switch("menu")
        end
        return
    end
    if game.paused or game.over then
        return
    end
    game.elapsed = game.elapsed + delta
    game.speed = math.min(360, 170 + game.elapsed / 400)
    game.nextSpawn = game.nextSpawn - delta
    if game.nextSpawn <= 0 then
        Spawn()
        game.nextSpawn = math.max(450, 1300 - game.elapsed / 60)
    end
    MoveBasket(delta)
    UpdateFallers(delta)
    UpdateBursts(delta)
    if game.bannerTime > 0 then
        game.bannerTime = game.bannerTime - delta
        local alpha = math.floor(math.max(0, math.min(255, game.bannerTime / 2)))
        game.banner.textColor = V.Color(alpha, 255, 206, 84)
        game.help.textColor = V.Color(alpha, 232, 236, 255)
        game.banner.scale = V.Vector2(1 + 0.05 * math.sin(game.elapsed / 120), 1 + 0.05 * math.sin(game.elapsed / 120))
    end
    if game.shake > 0 then
        game.shake = game.shake - delta
        local amount = math.max(0, game.shake) / 40
        game.root.position = V.Vector2((math.random() * 2 - 1) * amount, (math.random() * 2 - 1) * amount)
    else
        game.root.position = V.Vector2(0, 0)
    end
end

function screens.play.Event(event)
    if game.autopilot then
        if event:IsType(V.INPUT_BUTTON_DOWN) and event.deviceType ~= "VIRTUAL" then
            Switch("menu")
            return true
        end
        return
    end
    if game.over then
        return
    end
    if game.paused then
        if event:IsVirtualButtonDown("CANCEL") then
            screens.play.Resume()
            return true
        end
        return
    end
    if event:IsVirtualButtonDown("CANCEL") then
        Pause()
        return true
    end
    if event:IsVirtualAnyOf2AxesChange("X", "Y") then
        game.pointerTarget = player.cursorPos.x
    end
end

---------------------------------------------------------------------------
-- The frame.
---------------------------------------------------------------------------
local listener = V.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

function listener:OnUpdate(delta)
    if pendingFocus then
        if pendingFocus:WantFocus() then
            pendingFocus:SetFocus()
            pendingFocus = nil
        end
    end
    local screen = current
    if screen.Event then
        for index = 0, input:GetEventCount() - 1 do
            if screen.Event(input:GetEvent(index)) or current ~= screen then
                break
            end
        end
    end
    if current == screen and screen.Update then
        screen.Update(delta)
    end
end

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
math.randomseed(os.time())
Switch("intro")
app:MainLoop()
Save()
-- The saved object is the game's; its class goes with the script state.
save:delete()
Log("bye")
