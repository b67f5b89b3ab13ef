// A stream connection to another program on this machine, over the loopback
// address only: the script debugger's line to the editor's adapter. The core
// declares it; the platform (platform/posix) makes the connections. Without
// a platform there is no connection: Connect returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Velk
{

class LoopbackConnection
{
public:
    virtual ~LoopbackConnection() = default;

    // Sends every byte. False when the connection is broken or the peer took
    // nothing for several seconds (a stuck peer must not hang the game).
    virtual bool Send(const void* data, size_t size) = 0;
    // Waits at most timeoutMilliseconds for bytes (0 only looks). Returns the
    // count read, 0 when none came in time, -1 when the peer closed the
    // connection or it broke.
    virtual int Receive(void* buffer, size_t size, uint32_t timeoutMilliseconds) = 0;

    // Connects to 127.0.0.1:port without blocking longer than
    // timeoutMilliseconds. Null when nothing listens there, no answer came in
    // time or no platform is installed.
    static std::unique_ptr<LoopbackConnection> Connect(uint16_t port, uint32_t timeoutMilliseconds);
};

} // namespace Velk
