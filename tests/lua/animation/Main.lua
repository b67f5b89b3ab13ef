-- The animation classes as a game sees them before any scene is loaded:
-- the fifteen key animators known by their archive names, their key
-- queries, and timeline markers.
local registry = Velk.ClassRegistry:GetInstance()

local names = {
    "Velk::TypedAnimator<float>",
    "Velk::TypedAnimator<Velk::Vector2>",
    "Velk::TypedAnimator<Velk::Color>",
    "Velk::TypedAnimator<bool>",
    "Velk::TypedAnimator<unsigned int>",
    "Velk::TypedAnimator<std::basic_string<char,std::char_traits<char>,std::allocator<char>>>",
    "Velk::TypedAnimator<Velk::RandomPair>",
    "Velk::TypedAnimator<Velk::BlendMode>",
    "Velk::TypedAnimator<Velk::Movie::Action>",
    "Velk::TypedAnimator<Velk::Audio::Action>",
    "Velk::TypedAnimator<Velk::EmitterShape>",
    "Velk::TypedAnimator<Velk::EmissionType>",
    "Velk::TypedAnimator<HorizontalAlignment>",
    "Velk::TypedAnimator<VerticalAlignment>",
    "Velk::TypedAnimator<Velk::SoundGroupType>",
}
for _, name in ipairs(names) do
    local info = registry:FindClass(name)
    assert(info ~= nil, name)
    assert(info.baseClassInfo.className == "Velk::Animator", name)
    local animator = info:CreateInstance()
    assert(tolua.type(animator) == "Velk::Animator", name)
    assert(animator:GetKeyCount() == 0 and animator:GetLastFrameNumber() == 0, name)
    assert(animator:FindKey(0, -1) == false and animator:FindEffectiveKey(0, -1) == false, name)
    local clone = animator:Clone()
    assert(tolua.type(clone) == "Velk::Animator" and not rawequal(clone, animator), name)
end

-- Markers: values, their easing parameters (a copy to change and give
-- back) and clones.
local marker = Velk.Marker:new_local()
assert(marker.className == "Velk::Marker" and marker:IsKindOf("Velk::Object"))
assert(marker.command == Velk.MARKER_PLAY and marker.frame == 0 and marker.name == "")
marker.name = "loop"
marker.frame = 40
marker.command = Velk.MARKER_GOTO
marker.otherMarkerName = "start"
marker.easeInterpolation = true
local ease = marker.easeParameters
assert(ease.scale == 0.5)
ease.t1 = 0.75
marker.easeParameters = ease
local copy = marker:Clone()
assert(copy.name == "loop" and copy.frame == 40 and copy.command == Velk.MARKER_GOTO)
assert(copy.otherMarkerName == "start" and copy.easeInterpolation == true)
assert(copy.easeParameters.t1 == 0.75)
copy:delete()

Print("animation ok")
