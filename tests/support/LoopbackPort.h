#pragma once

#include <QString>

#include <optional>

// A TCP socket on a free port of 127.0.0.1: listening with the given backlog, or, with
// none, only bound, so that a connect to it is refused. It belongs to the network
// namespace of the thread that made it.
class LoopbackPort {
public:
    explicit LoopbackPort(std::optional<int> backlog);
    ~LoopbackPort();

    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    // 0 when the port could not be had.
    quint16 Port() const { return m_port; }
    QString PortText() const { return QString::number(m_port); }

private:
    int m_fd;
    quint16 m_port = 0;
};
