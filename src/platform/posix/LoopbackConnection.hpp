// Loopback TCP connections over POSIX sockets: a non-blocking connect that
// gives up after its timeout (nothing listening on the loopback address is
// refused at once), sends that give up on a peer that stops reading, and
// reads that wait with poll.
#pragma once

#include "core/LoopbackConnection.hpp"

namespace Velk::Posix
{

class LoopbackConnection : public Velk::LoopbackConnection
{
public:
    explicit LoopbackConnection(int socket);
    ~LoopbackConnection() override;

    bool Send(const void* data, size_t size) override;
    int Receive(void* buffer, size_t size, uint32_t timeoutMilliseconds) override;

    static std::unique_ptr<Velk::LoopbackConnection> Connect(uint16_t port,
                                                             uint32_t timeoutMilliseconds);

private:
    int socket;
};

} // namespace Velk::Posix
