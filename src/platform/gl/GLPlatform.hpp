// The OpenGL platform: the renderer and the device textures.
#pragma once

namespace Velk::GL
{

// Installs the renderer and the texture classes into the rendering
// interfaces; the runner calls it at start-up, before the application
// creates its renderer.
void InstallPlatform();

} // namespace Velk::GL
