// Scene files name the graphic kinds; no code needs to. Programs that link
// the library are linked with this symbol marked undefined, which keeps every
// kind (and so its registration) in them (see CMakeLists.txt).
#include "graphics/Graphic.hpp"
#include "graphics/Image.hpp"
#include "graphics/NineGrid.hpp"
#include "graphics/Particles.hpp"
#include "graphics/PointObject.hpp"
#include "graphics/Spline.hpp"
#include "graphics/Sticker.hpp"
#include "graphics/Visual.hpp"

extern "C" Velk::ClassInfo* const velk_graphics_classes[] = {
    &Velk::Graphic::GetStaticClassInfo(),          &Velk::Image::GetStaticClassInfo(),
    &Velk::NineGrid::GetStaticClassInfo(),         &Velk::ParticleEmitter::GetStaticClassInfo(),
    &Velk::ParticleTemplate::GetStaticClassInfo(), &Velk::ParticlesMagnet::GetStaticClassInfo(),
    &Velk::Sticker::GetStaticClassInfo(),          &Velk::Visual::GetStaticClassInfo(),
    &Velk::PointObject::GetStaticClassInfo(),      &Velk::SplinePoint::GetStaticClassInfo(),
    &Velk::MeshPoint::GetStaticClassInfo(),        &Velk::Spline::GetStaticClassInfo(),
};
