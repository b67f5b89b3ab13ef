-- The value types, number helpers and constants that scripts get from the
-- engine from the start.

-- Random streams.
Velk.SetRand(1, 0)
assert(Velk.Rand() == 41)
Velk.SetRand(5, 3)
local a = Velk.Rand(10, 3)
Velk.SetRand(5, 3)
assert(Velk.Rand(10, 11) == a, "stream 11 is stream 3")
assert(Velk.Rand(0, 2) == 0)
assert(type(Velk.Random()) == "number")

-- Numbers.
assert(Velk.Round(-2.5) == -2 and Velk.Trunc(-2.5) == -2 and Velk.Mod(-7, 3) == -1)
assert(Velk.Floor(1.5) == 1 and Velk.Ceil(1.5) == 2 and Velk.FMod(7, 4) == 3)
assert(math.abs(Velk.ATan(1, 1) - math.pi / 4) < 1e-12 and Velk.ATan(0) == 0)
assert(Velk.Pow(2, 10) == 1024 and Velk.Sqrt(16) == 4)
assert(math.abs(Velk.RadiansToDegrees(math.pi) - 180) < 1e-9)
assert(Velk.EpsilonEqual(1, 1.0005) and not Velk.EpsilonEqual(1, 1.01))
assert(Velk.EpsilonEqual(1, 1.2, 0.5))
assert(Velk.EpsilonEqual(Velk.Vector2(1, 1), Velk.Vector2(1.0001, 0.9999)))
assert(Velk.GetCurrentPlatform() == Velk.PLATFORM_LINUX)
local now, format = Velk.GetCurrentDateTime("%Y")
assert(format == "%Y" and tonumber(now) >= 2024, now)
assert(Velk.Trim("  padded  ") == "padded")
assert(Velk.GetMsecCount() > 0)

-- Vectors.
local v = Velk.Vector2(3, 4)
assert(v:CalcLength() == 5)
local w = v + Velk.Vector2(1, 1)
assert(w.x == 4 and w.y == 5)
assert((v - Velk.Vector2(1, 1)) == Velk.Vector2(2, 3))
assert(v[".sub"](v) == Velk.Vector2(-3, -4), "unary minus")
assert(v * 2 == Velk.Vector2(6, 8) and v * Velk.Vector2(2, 3) == Velk.Vector2(6, 12))
assert(v / 2 == Velk.Vector2(1.5, 2) and v / Velk.Vector2(3, 4) == Velk.Vector2(1, 1))
v:Normalize()
assert(math.abs(v.x - 0.6) < 1e-6)
local zero = Velk.Vector2()
zero:Normalize()
assert(zero.x == 0 and zero.y == 0)
assert(Velk.DotProduct(Velk.Vector2(1, 2), Velk.Vector2(3, 4)) == 11)
assert(Velk.CrossProduct(Velk.Vector2(1, 2), Velk.Vector2(3, 4)) == -2)

local i = Velk.IntVector2(7, -2) + Velk.IntVector2(1, 1)
assert(i == Velk.IntVector2(8, -1))
assert(i - Velk.IntVector2(8, -1) == Velk.IntVector2:new(0, 0))

-- Colours: 0xAARRGGBB, modulation, scaling.
local c = Velk.Color(0x80FF4020)
assert(c.a == 0x80 and c.r == 0xFF and c.g == 0x40 and c.b == 0x20)
assert(c * Velk.Color(0xFFFFFFFF) == c)
local m = Velk.Color(0xFF808080) * Velk.Color(0xFF808080)
assert(m.r == 64 and m.a == 255, m.r)
local bright = Velk.Color(0xFF808080) * 4
assert(bright.r == 255 and bright.a == 255)

-- Boxes.
local box = Velk.Aabb2()
assert(box:IsEmpty())
box:IncludePoint(Velk.Vector2(1, 2))
box:IncludePoint(5, 7)
assert(not box:IsEmpty() and box.width == 4 and box.height == 5)
assert(box.size == Velk.Vector2(4, 5))
assert(box.mins == Velk.Vector2(1, 2) and box.maxs == Velk.Vector2(5, 7))

-- Matrices come from the engine; their operations are bound.
local pair = Velk.RandomPair(1, 0.5)
assert(pair.median == 1 and pair.variation == 0.5)

-- String vectors.
local list = Velk.StringVector:new_local()
list:push_back("a")
list:push_back("b")
assert(list:size() == 2 and list[1] == "b")
list[0] = "z"
assert(list[0] == "z")
list:resize(3)
assert(list[2] == "")

-- Constants.
local constants = {
    [Velk] = {
        BLEND_DEFAULT = 0, BLEND_SILHOUETTE = 7, PROFILE_OK = 0, PROFILE_UNKNOWN = 7,
        PLATFORM_WIN32 = 1, PLATFORM_LINUX = 3, PLATFORM_IPHONE = 8,
        PROPERTY_READONLY = 1, PROPERTY_OBSOLETE = 2, MARKER_DESTROY = 3,
        HIT_TEST_SKIP = 2, ANCHOR_CENTER_V = 32, EMITTER_AREA = 3,
        PARTICLES_LINKAGE_PARENT = 1, EMISSION_OUTER = 2, INPUT_AXIS_CHANGE = 5,
        SOUND_GROUP_SFX_SUB_5 = 13, SOUND_GROUP_UI_SUB_1 = 16, SOUND_GROUP_MAX = 17,
        FIND_FILE_DIRECTORY = 3, VAR_TYPE_STRING = 3,
    },
    [_G] = { ALIGN_VERTICAL_NONE = -1, ALIGN_HORIZONTAL_RIGHT = 2 },
    [Velk.iPhone] = { doFaceDown = 6, voPortraitUpsideDown = 3 },
}
for scope, values in pairs(constants) do
    for name, value in pairs(values) do
        assert(scope[name] == value, name)
    end
end

-- Handheld stubs.
assert(Velk.iPhone.GetDeviceOrientation() == Velk.iPhone.doUnknown)
assert(Velk.iPhone.GetViewportOrientation() == 0)
Velk.iPhone.SetViewportOrientation(2)
assert(Velk.iPhone.GetViewportOrientation() == 2)
assert(Velk.iPhone.IsPad() == false)
Velk.iPhone.SetStatusBarOrientation(1)
Velk.iPhone.ShowActivityIndicator()
Velk.iPhone.HideActivityIndicator()
Velk.iPhone.ShowGenericAlert("Title", "Body")

-- Wrong argument types are script errors, not crashes.
local ok, message = pcall(Velk.Sqrt, "four")
assert(not ok and message:find("Sqrt"), message)

Print("script api ok")
