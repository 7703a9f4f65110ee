#include "support/LoopbackPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackPort::LoopbackPort(std::optional<int> backlog)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0
        && (!backlog || ::listen(m_fd, *backlog) == 0))
        m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
