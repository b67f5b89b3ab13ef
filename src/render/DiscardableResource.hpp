// Device resources that do not survive the loss of the device: each one
// registers itself while it lives, and DiscardAll lets every one of them drop
// what it holds on the device, to be made again on next use.
//
// A GL context is not lost the way some devices are, so nothing calls
// DiscardAll in normal running; the path stays so that a backend whose
// device can be lost has it.
#pragma once

namespace Velk
{

class DiscardableResource
{
public:
    DiscardableResource();
    virtual ~DiscardableResource();
    DiscardableResource(const DiscardableResource&) = delete;
    DiscardableResource& operator=(const DiscardableResource&) = delete;

    // Drops the device object; the resource makes it again when needed.
    virtual void Discard() = 0;

    // Every live resource drops its device object. Main thread only.
    static void DiscardAll();
};

} // namespace Velk
