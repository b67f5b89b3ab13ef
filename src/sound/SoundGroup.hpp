// The fixed tree of sound groups; every group's volume and pause state
// applies to the groups under it.
#pragma once

namespace Velk
{

enum SoundGroup
{
    SOUND_GROUP_MASTER = 0,
    SOUND_GROUP_MUSIC = 1,
    SOUND_GROUP_MUSIC_SUB_0 = 2,
    SOUND_GROUP_MUSIC_SUB_1 = 3,
    SOUND_GROUP_AMBIENT = 4,
    SOUND_GROUP_AMBIENT_SUB_0 = 5,
    SOUND_GROUP_AMBIENT_SUB_1 = 6,
    SOUND_GROUP_SFX = 7,
    SOUND_GROUP_SFX_SUB_0 = 8,
    SOUND_GROUP_SFX_SUB_1 = 9,
    SOUND_GROUP_SFX_SUB_2 = 10,
    SOUND_GROUP_SFX_SUB_3 = 11,
    SOUND_GROUP_SFX_SUB_4 = 12,
    SOUND_GROUP_SFX_SUB_5 = 13,
    SOUND_GROUP_UI = 14,
    SOUND_GROUP_UI_SUB_0 = 15,
    SOUND_GROUP_UI_SUB_1 = 16,
    SOUND_GROUP_MAX = 17,
};

} // namespace Velk
