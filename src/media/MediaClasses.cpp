// Scene files name the media kinds; no code needs to. Programs that link the
// library are linked with this symbol marked undefined, which keeps every
// kind (and so its registration) in them (see CMakeLists.txt).
#include "media/Audio.hpp"
#include "media/Movie.hpp"

extern "C" Velk::ClassInfo* const velk_media_classes[] = {
    &Velk::Audio::GetStaticClassInfo(),
    &Velk::AudioActionAnimator::GetStaticClassInfo(),
    &Velk::Movie::GetStaticClassInfo(),
    &Velk::MovieActionAnimator::GetStaticClassInfo(),
};
