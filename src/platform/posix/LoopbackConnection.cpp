/*
 * Connect opens a non-blocking loopback TCP socket, waits for the connection with poll and hands
 * the descriptor to a LoopbackConnection, which closes it when destroyed. Send loops until every
 * byte is written, waiting on POLLOUT whenever the socket's buffer is full. Receive waits on
 * POLLIN once and then reads whatever has arrived. WaitFor does all the polling in this file.
 */
#include "platform/posix/LoopbackConnection.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Velk::Posix
{

namespace
{

// How long a send waits for a peer that has stopped reading.
constexpr int kSendTimeoutMilliseconds = 5000;

// True when the socket became ready for `events` within the timeout.
bool WaitFor(int socket, short events, int timeoutMilliseconds)
{
    pollfd entry{socket, events, 0};
    for (;;)
    {
        // A signal that interrupts poll makes it start again. A timeout (0) or any other error
        // (negative) counts as not ready.
        int ready = ::poll(&entry, 1, timeoutMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

} // namespace

LoopbackConnection::LoopbackConnection(int socket) : socket(socket) {}

LoopbackConnection::~LoopbackConnection()
{
    ::close(socket);
}

bool LoopbackConnection::Send(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE
        // in the process.
        ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0)
        {
            if (errno == EINTR)
                continue;
            // When the buffer is full, the send waits up to five seconds for room. A peer that
            // reads nothing for that long ends the send with false.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                WaitFor(socket, POLLOUT, kSendTimeoutMilliseconds))
                continue;
            return false;
        }
        // A partial send moves the pointer on: if 4 of 10 bytes go out, the next round sends the
        // remaining 6.
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

int LoopbackConnection::Receive(void* buffer, size_t size, uint32_t timeoutMilliseconds)
{
    if (!WaitFor(socket, POLLIN, static_cast<int>(timeoutMilliseconds)))
        return 0;
    for (;;)
    {
        ssize_t received = ::recv(socket, buffer, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // Zero from recv means the peer closed, which is reported as -1 like an error. A return of
        // 0 is kept to mean that nothing arrived in time.
        return received > 0 ? static_cast<int>(received) : -1;
    }
}

std::unique_ptr<Velk::LoopbackConnection> LoopbackConnection::Connect(uint16_t port,
                                                                      uint32_t timeoutMilliseconds)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A connect that completes at once skips the wait. One still in progress succeeds only if the
    // socket becomes writable in time and SO_ERROR then shows no failure; any other connect error
    // closes the socket.
    if (result != 0 && errno == EINPROGRESS &&
        WaitFor(fd, POLLOUT, static_cast<int>(timeoutMilliseconds)))
    {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            result = 0;
    }
    if (result != 0)
    {
        ::close(fd);
        return nullptr;
    }
    // Requests and answers are small and wait on each other.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return std::make_unique<LoopbackConnection>(fd);
}

} // namespace Velk::Posix
