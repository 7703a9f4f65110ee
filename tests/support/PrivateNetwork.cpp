#include "support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString Failed(const char* step)
{
    return QStringLiteral("%1 failed: %2 (making a private network namespace needs root)")
        .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

std::optional<QString> EnterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return Failed("unshare");
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed("socket");
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    const std::optional<QString> failure = up ? std::nullopt : std::optional(Failed("ioctl"));
    ::close(fd);
    return failure;
}

std::optional<QString> AddPrivateAddress(const char* address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Failed("socket");
    ifreq request {};
    std::strncpy(request.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto* inet = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
    inet->sin_family = AF_INET;
    inet_pton(AF_INET, address, &inet->sin_addr);
    const bool added = ::ioctl(fd, SIOCSIFADDR, &request) == 0;
    const std::optional<QString> failure = added ? std::nullopt : std::optional(Failed("ioctl"));
    ::close(fd);
    return failure;
}

bool EnterPrivateNetworkOrWarn(const char* casesSkippedWithout)
{
    const std::optional<QString> why = EnterPrivateNetwork();
    if (why)
        qWarning("%s will be skipped: %s", casesSkippedWithout, qPrintable(*why));
    return !why;
}
