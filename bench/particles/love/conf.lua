-- The particles benchmark in LOVE 11: a plain 1280 x 720 window without
-- vsync, and none of the modules the scene does not use.
function love.conf(t)
    t.identity = "velkbox-particles-bench"
    t.version = "11.4"
    t.window.title = "particles bench"
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.window.msaa = 0
    t.window.resizable = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
