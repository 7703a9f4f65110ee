#include "platform/SocketLayer.h"

#include <sys/socket.h>
#include <unistd.h>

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

bool IsDescriptorShortage(long error)
{
    return error == EMFILE || error == ENFILE;
}

int DescriptorShortage()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    const int error = errno;
    return IsDescriptorShortage(error) ? error : 0;
}
