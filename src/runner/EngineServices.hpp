// The engine-wide services, created in one fixed order before the game runs
// and destroyed at exit in the reverse order.
#pragma once

namespace Velk
{

void CreateEngineServices();

// The last step after the game's main function returned: the application's
// terminate flag is set (the application is made when the script never
// made it), so that its window no longer handles messages itself while the
// process ends.
void FinishEngineRun();

} // namespace Velk
