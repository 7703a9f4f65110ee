#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr int WatchedSignals[] = { SIGTERM, SIGHUP, SIGINT };

// [0] is written by the handler, [1] read by the watcher.
int g_signalSockets[2] = { -1, -1 };
bool g_watched = false;

void WriteSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const char number = char(signalNumber);
    // Nothing can be done from a handler when the write fails; a full socket already holds
    // a request to end.
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &number, 1);
    errno = savedErrno;
}

bool SetHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

void RestoreDefaults()
{
    for (const int signalNumber : WatchedSignals)
        SetHandler(signalNumber, SIG_DFL);
}

} // namespace

bool TerminationSignals::CatchEarly()
{
    if (g_signalSockets[0] != -1)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0)
        return false;
    for (const int signalNumber : WatchedSignals) {
        if (!SetHandler(signalNumber, WriteSignalNumber)) {
            RestoreDefaults();
            ::close(g_signalSockets[0]);
            ::close(g_signalSockets[1]);
            g_signalSockets[0] = g_signalSockets[1] = -1;
            return false;
        }
    }
    return true;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_watched || !CatchEarly())
        return;
    g_watched = true;
    m_notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    RestoreDefaults();
    delete m_notifier;
    g_watched = false;
    ::close(g_signalSockets[0]);
    ::close(g_signalSockets[1]);
    g_signalSockets[0] = g_signalSockets[1] = -1;
}

void TerminationSignals::ReadSignal()
{
    char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(g_signalSockets[1], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT TerminationRequested(int(numbers[i]));
    }
}
