#include "platform/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

Ipv4Lookup LookUpIpv4(const QString& host)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found);
    if (status != 0) {
        // EAI_SYSTEM leaves its detail in errno; the others carry their own text.
        return { std::nullopt,
            status == EAI_SYSTEM ? SystemErrorText(errno)
                                 : QString::fromLocal8Bit(gai_strerror(status)) };
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const quint32 ipv4 = ntohl(address->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return { ipv4, {} };
}

QString SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}
