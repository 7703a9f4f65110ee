#include "support/FakeModem.h"

#include <deque>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

FakeModem::FakeModem(bool answers, int refusedMessage, std::chrono::milliseconds reportDelay)
    : m_answers(answers)
    , m_refusedMessage(refusedMessage)
    , m_reportDelay(reportDelay)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        qFatal("FakeModem: no pseudo-terminal");
    m_devicePath = QString::fromLocal8Bit(ptsname(m_master));
    // Holding the device open keeps the line from hanging up between the program's opens
    // and closes.
    m_device = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    m_thread = std::thread([this] { Serve(); });
}

FakeModem::~FakeModem()
{
    Unplug();
    if (m_device >= 0)
        ::close(m_device);
}

void FakeModem::Unplug()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

QByteArray FakeModem::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int FakeModem::UnreadByProgram() const
{
    int count = 0;
    return ::ioctl(m_device, FIONREAD, &count) == 0 ? count : -1;
}

void FakeModem::Serve()
{
    using Clock = std::chrono::steady_clock;
    QByteArray pending;
    int reports = 0;
    int messages = 0;
    // Final answers not yet due, oldest first.
    std::deque<std::pair<Clock::time_point, QByteArray>> late;
    while (!m_stop) {
        while (!late.empty() && late.front().first <= Clock::now()) {
            Answer(late.front().second);
            late.pop_front();
        }
        pollfd fd { m_master, POLLIN, 0 };
        if (poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN))
            continue;
        char buffer[512];
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_received.append(buffer, count);
        }
        pending.append(buffer, count);
        qsizetype end;
        while ((end = pending.indexOf("\r\n")) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 2);
            if (!m_answers)
                continue;
            if (line.startsWith("AT+CMGS=")) {
                Answer("\r\n> ");
                continue;
            }
            if (!line.endsWith('\x1a'))
                continue;
            const QByteArray report = ++messages == m_refusedMessage
                ? QByteArray("\r\n+CMS ERROR: 500\r\n")
                : "\r\n+CMGS: " + QByteArray::number(++reports) + "\r\n\r\nOK\r\n";
            late.emplace_back(Clock::now() + m_reportDelay, report);
        }
    }
}

void FakeModem::Answer(const QByteArray& bytes)
{
    if (::write(m_master, bytes.constData(), size_t(bytes.size())) != bytes.size())
        qWarning("FakeModem: answer not written");
}
