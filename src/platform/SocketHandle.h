#pragma once

#include <sys/socket.h>
#include <unistd.h>

// Owns a socket descriptor (or -1) and closes it going out of scope; a connected socket is
// shut down first, so the peer sees the end at once.
class SocketHandle {
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {
    }
    ~SocketHandle()
    {
        if (m_fd < 0)
            return;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd;
};
