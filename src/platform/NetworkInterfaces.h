#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

inline const QString DefaultSysNetRoot = QStringLiteral("/sys/class/net");

// One network interface with its traffic so far. The kernel keeps the byte counters in 64
// bits, so they do not wrap after 4 GiB.
struct NetworkInterface {
    QString Name;
    QByteArray HardwareAddress; // as long as the interface's address length; may be empty
    quint64 ReceivedBytes = 0;
    quint64 SentBytes = 0;

    bool operator==(const NetworkInterface&) const = default;
};

// The interfaces under sysNetRoot (/sys/class/net: one folder per interface with ifindex,
// addr_len, address and statistics/rx_bytes, tx_bytes), in the order of their interface
// index. Nothing when the folder cannot be read.
std::optional<QList<NetworkInterface>> ReadNetworkInterfaces(const QString& sysNetRoot);
