#include "platform/SocketLayer.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<int> g_startError { 0 };

} // namespace

int StartSocketLayer()
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    const int error = ::sigaction(SIGPIPE, &ignore, nullptr) == 0 ? 0 : errno;
    RecordSocketLayerStart(error);
    return error;
}

int SocketLayerStartError()
{
    return g_startError.load();
}

void RecordSocketLayerStart(int errorCode)
{
    g_startError.store(errorCode);
}
