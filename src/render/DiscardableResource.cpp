/*
 * Keeps a process-wide list of live resources: construction appends, destruction erases, and
 * DiscardAll calls Discard on a snapshot of that list.
 */
#include "render/DiscardableResource.hpp"

#include <algorithm>
#include <vector>

namespace Velk
{

namespace
{

std::vector<DiscardableResource*>& LiveResources()
{
    // A function-local static is built on first use, so a resource constructed during static
    // initialization still finds the list.
    static std::vector<DiscardableResource*> resources;
    return resources;
}

} // namespace

DiscardableResource::DiscardableResource()
{
    LiveResources().push_back(this);
}

DiscardableResource::~DiscardableResource()
{
    auto& resources = LiveResources();
    resources.erase(std::remove(resources.begin(), resources.end(), this), resources.end());
}

void DiscardableResource::DiscardAll()
{
    // A copy: a resource may go away while the others discard.
    const std::vector<DiscardableResource*> resources = LiveResources();
    for (DiscardableResource* resource : resources)
        resource->Discard();
}

} // namespace Velk
