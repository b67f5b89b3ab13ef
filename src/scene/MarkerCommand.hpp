// What a timeline marker does when the timeline reaches it.
#pragma once

namespace Velk
{

enum MarkerCommand
{
    MARKER_PLAY = 0,
    MARKER_STOP = 1,
    MARKER_GOTO = 2,
    MARKER_DESTROY = 3,
};

} // namespace Velk
