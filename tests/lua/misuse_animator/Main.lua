-- An animator applied to an object of another class: the engine's report,
-- not a write through the wrong type.
local image = Velk.Image:new()
image.rotation = 45
local animator = image.animators:Create("Rotation")
animator:Capture(image, 0)
local marker = Velk.Marker:new()
animator:Apply(marker, 0)
Print("never")
