// The value types the key animators animate, gathered from their
// subsystems. The actions of movie and audio actors are nested in their
// classes; their animators are defined with them (media/Movie.hpp,
// media/Audio.hpp).
#pragma once

#include "core/Color.hpp"
#include "core/RandomPair.hpp"
#include "core/Vector2.hpp"
#include "graphics/GraphicConstants.hpp"
#include "render/BlendMode.hpp"
#include "sound/SoundGroup.hpp"

#include <string>

namespace Velk
{

// The sound group an audio actor plays in.
using SoundGroupType = SoundGroup;

} // namespace Velk
