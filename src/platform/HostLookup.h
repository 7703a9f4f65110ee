#pragma once

#include <QString>

#include <optional>

// The IPv4 address of a host name or dotted address, as the system's resolver gives it.
struct Ipv4Lookup {
    // The first address found, in host byte order; nothing when the look-up failed.
    std::optional<quint32> Address;
    // The resolver's own message when it failed ("Name or service not known").
    QString Error;
};

Ipv4Lookup LookUpIpv4(const QString& host);

// The system's message text for an errno value.
QString SystemErrorText(int error);
