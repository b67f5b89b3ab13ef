/*
 * Holds the registry in use in one process-wide pointer, null until SetCurrent sets it.
 */
#include "scene/CursorRegistry.hpp"

namespace Velk
{

namespace
{
CursorRegistry* currentRegistry = nullptr;
}

CursorRegistry* CursorRegistry::GetCurrent()
{
    return currentRegistry;
}

void CursorRegistry::SetCurrent(CursorRegistry* registry)
{
    currentRegistry = registry;
}

} // namespace Velk
