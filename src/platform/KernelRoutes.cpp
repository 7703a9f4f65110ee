#include "platform/KernelRoutes.h"

#include "platform/SystemFiles.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace {

constexpr quint32 LoopbackNetwork = 0x7f000000;
constexpr quint32 LoopbackMask = 0xff000000;

// The table prints each address as the 32-bit word it is stored in, in network byte order.
std::optional<quint32> AddressField(const QByteArray& field)
{
    bool ok = false;
    const quint32 stored = field.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return ntohl(stored);
}

bool InForce(const KernelRoute& route)
{
    return (route.Flags & KernelRoute::Up) && !(route.Flags & KernelRoute::Reject);
}

} // namespace

QList<KernelRoute> ParseKernelRoutes(const QByteArray& text)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    QList<KernelRoute> routes;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8)
            continue;
        const std::optional<quint32> destination = AddressField(fields[1]);
        const std::optional<quint32> gateway = AddressField(fields[2]);
        const std::optional<quint32> mask = AddressField(fields[7]);
        bool flagsOk = false;
        bool metricOk = false;
        const unsigned flags = fields[3].toUInt(&flagsOk, 16);
        const int metric = fields[6].toInt(&metricOk, 10);
        if (!destination || !gateway || !mask || !flagsOk || !metricOk)
            continue;
        routes.append(
            { QString::fromLocal8Bit(fields[0]), *destination, *gateway, *mask, flags, metric });
    }
    return routes;
}

QList<KernelRoute> ReadKernelRoutes(const QString& root)
{
    // The thread's own view: a thread may sit in another network namespace than the
    // process's first thread, which /proc/net follows.
    return ParseKernelRoutes(
        ReadSystemFile(root, QStringLiteral("proc/thread-self/net/route")).value_or(QByteArray()));
}

std::optional<KernelRoute> DefaultRoute(const QList<KernelRoute>& routes)
{
    std::optional<KernelRoute> best;
    for (const KernelRoute& route : routes) {
        if (route.IsDefault() && InForce(route) && (!best || route.Metric < best->Metric))
            best = route;
    }
    return best;
}

bool RoutesThroughDefaultGateway(const QList<KernelRoute>& routes, quint32 address)
{
    if ((address & LoopbackMask) == LoopbackNetwork)
        return false;
    const KernelRoute* best = nullptr;
    for (const KernelRoute& route : routes) {
        if (!(route.Flags & KernelRoute::Up) || (address & route.Mask) != route.Destination)
            continue;
        const int length = std::popcount(route.Mask);
        const int bestLength = best ? std::popcount(best->Mask) : -1;
        if (length > bestLength || (length == bestLength && route.Metric < best->Metric))
            best = &route;
    }
    const std::optional<KernelRoute> standard = DefaultRoute(routes);
    if (!best)
        return !standard;
    if (best->Flags & KernelRoute::Reject)
        return false;
    if (best->IsDefault())
        return true;
    return standard && (standard->Flags & KernelRoute::ViaGateway)
        && (best->Flags & KernelRoute::ViaGateway) && best->Gateway == standard->Gateway;
}

bool InterfaceLinkUp(const QString& name)
{
    const QByteArray local = name.toLocal8Bit();
    if (local.isEmpty() || local.size() >= IFNAMSIZ)
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request {};
    std::memcpy(request.ifr_name, local.constData(), size_t(local.size()));
    const bool known = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    ::close(fd);
    // IFF_RUNNING follows the link's operational state, which needs a carrier.
    return known && (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING);
}
