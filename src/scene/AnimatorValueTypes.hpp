// The value types the key animators animate, gathered from their
// subsystems, and the two that are declared here ahead of their classes:
// the actions of movie and audio actors. Those classes take them as their
// nested type (`using Action = MovieAction;` in Velk::Movie), so that a
// property of type Movie::Action is animated by the animator of
// MovieAction, whose archive name is "Velk::TypedAnimator<Velk::Movie::Action>".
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

// What a movie actor's timeline tells it to do (Movie::PLAY, PAUSE, STOP).
enum MovieAction
{
    MOVIE_ACTION_PLAY = 0,
    MOVIE_ACTION_PAUSE = 1,
    MOVIE_ACTION_STOP = 2,
};

// What an audio actor's timeline tells it to do (Audio::PLAY, STOP).
enum AudioAction
{
    AUDIO_ACTION_PLAY = 0,
    AUDIO_ACTION_STOP = 1,
};

// The sound group an audio actor plays in.
using SoundGroupType = SoundGroup;

} // namespace Velk
