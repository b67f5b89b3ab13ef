// The engine-wide services, created in one fixed order before the game runs
// and destroyed at exit in the reverse order.
#pragma once

namespace Velk
{

void CreateEngineServices();

} // namespace Velk
