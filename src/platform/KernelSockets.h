#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>

// The kernel's IPv4 and IPv6 socket tables as /proc shows them. Every reader takes the root of the
// proc tree, so a test can hand it a made-up one.

inline const QString DefaultProcRoot = QStringLiteral("/proc");

// One row of /proc/net/tcp, udp, tcp6 or udp6.
struct KernelSocket {
    quint32 LocalAddress = 0; // IPv4: network byte order, as the kernel keeps it
    quint16 LocalPort = 0;
    quint32 RemoteAddress = 0; // IPv4: network byte order
    quint16 RemotePort = 0;
    // IPv6 rows: the addresses in network byte order; the IPv4 fields stay 0.
    bool Ipv6 = false;
    std::array<quint8, 16> LocalAddress6 {};
    std::array<quint8, 16> RemoteAddress6 {};
    int State = 0; // the kernel's TCP state number (for UDP: 7 unconnected, 1 connected)
    quint64 Inode = 0; // 0 for sockets no process holds (TIME_WAIT)
};

// The kernel's TCP state numbers.
enum KernelTcpState : int {
    KernelTcpEstablished = 1,
    KernelTcpSynSent,
    KernelTcpSynRecv,
    KernelTcpFinWait1,
    KernelTcpFinWait2,
    KernelTcpTimeWait,
    KernelTcpClose,
    KernelTcpCloseWait,
    KernelTcpLastAck,
    KernelTcpListen,
    KernelTcpClosing,
    KernelTcpNewSynRecv,
};

struct KernelSocketTable {
    QList<KernelSocket> Sockets;
    int Error = 0; // errno when the table could not be read
};

// procRoot/net/<protocol> ("tcp", "udp", "tcp6" or "udp6"), in the kernel's order.
KernelSocketTable ReadKernelSockets(const QString& procRoot, const QString& protocol);

// Which process holds each of the wanted sockets, from the descriptor links
// procRoot/<pid>/fd/* that read "socket:[inode]". A socket shared by several processes
// goes to the lowest process id. Processes whose descriptors we may not read are passed
// over. The processes are visited in rising id order, and the walk ends once every wanted
// socket has its owner.
QHash<quint64, qint64> SocketOwners(const QString& procRoot, const QSet<quint64>& wanted);

// The executable of a process (procRoot/<pid>/exe); empty when it cannot be read.
QString ProcessExecutable(const QString& procRoot, qint64 processId);
