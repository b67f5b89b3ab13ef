-- The sound benchmark's peer in LOVE 11: audio only, no window.
function love.conf(t)
    t.identity = "velkbox-sound-bench"
    t.version = "11.4"
    t.window = false
    t.modules.graphics = false
    t.modules.window = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
    t.modules.font = false
    t.modules.image = false
end
