#include "tools/IPHelper.h"

#include "common/DateTimeText.h"

#include <QDateTime>
#include <QHostAddress>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

// One row of a connection listing.
struct TConnInfo {
    int State = TcpStateUnknown;
    QString LocalAddress;
    int LocalPort = 0;
    QString RemoteAddress; // empty for UDP
    int RemotePort = 0; // 0 when the remote address is 0.0.0.0, and for UDP
    qint64 ProcessId = 0; // 0 when no owner is known
    QString ModulePath; // the owner's executable; empty when none is found
    QDateTime CreationTime; // never known on this system: invalid
};

constexpr std::array<std::pair<int, const char*>, 52> WellKnownPorts { {
    { 1, "tcpmux" },
    { 7, "echo" },
    { 9, "discard" },
    { 13, "daytime" },
    { 17, "qotd" },
    { 18, "msp" },
    { 19, "chargen" },
    { 20, "ftp-data" },
    { 21, "ftp" },
    { 22, "ssh" },
    { 23, "telnet" },
    { 25, "smtp" },
    { 33, "dsp" },
    { 37, "time" },
    { 42, "nameserver" },
    { 43, "nicname" },
    { 53, "domain" },
    { 67, "bootps" },
    { 68, "bootpc" },
    { 69, "tftp" },
    { 70, "gopher" },
    { 79, "finger" },
    { 80, "www-http" },
    { 88, "kerberos" },
    { 92, "npp" },
    { 93, "dcp" },
    { 107, "rtelnet" },
    { 109, "pop2" },
    { 110, "pop3" },
    { 113, "auth" },
    { 118, "sqlserv" },
    { 119, "nntp" },
    { 123, "ntp" },
    { 135, "epmap" },
    { 137, "netbios-ns" },
    { 138, "netbios-dgm" },
    { 139, "netbios-ssn" },
    { 143, "imap" },
    { 150, "sql-net" },
    { 156, "sqlsrv" },
    { 161, "snmp" },
    { 162, "snmptrap" },
    { 170, "print-srv" },
    { 194, "irc" },
    { 389, "ldap" },
    { 443, "https" },
    { 445, "microsoft-ds" },
    { 513, "login" },
    { 514, "shell" },
    { 515, "printer" },
    { 636, "ldaps" },
    { 1080, "socks" },
} };

constexpr std::array<const char*, 12> TcpStateNames {
    "CLOSED",
    "LISTENING",
    "SYN_SENT",
    "SYN_RCVD",
    "ESTABLISHED",
    "FIN_WAIT1",
    "FIN_WAIT2",
    "CLOSE_WAIT",
    "CLOSING",
    "LAST_ACK",
    "TIME_WAIT",
    "DELETE_TCB",
};

// Four decimal bytes, first byte first.
QString DottedAddress(quint32 networkOrder)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &networkOrder, sizeof bytes);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

quint32 HostOrder(quint32 networkOrder)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &networkOrder, sizeof bytes);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

// IPv6 in the bracketed form that keeps the address apart from a port.
QString BracketedAddress(const std::array<quint8, 16>& address)
{
    return u'[' + QHostAddress(address.data()).toString() + u']';
}

QString LocalAddressText(const KernelSocket& socket)
{
    return socket.Ipv6 ? BracketedAddress(socket.LocalAddress6)
                       : DottedAddress(socket.LocalAddress);
}

QString RemoteAddressText(const KernelSocket& socket)
{
    return socket.Ipv6 ? BracketedAddress(socket.RemoteAddress6)
                       : DottedAddress(socket.RemoteAddress);
}

bool RemoteIsUnspecified(const KernelSocket& socket)
{
    return socket.Ipv6 ? socket.RemoteAddress6 == std::array<quint8, 16> {}
                       : socket.RemoteAddress == 0;
}

QString CreationTimeText(const QDateTime& time)
{
    return time.isValid() ? DateTimeText(time) : QString();
}

int TcpStateCodeOf(int kernelState)
{
    switch (kernelState) {
    case KernelTcpEstablished:
        return TcpStateEstablished;
    case KernelTcpSynSent:
        return TcpStateSynSent;
    case KernelTcpSynRecv:
    case KernelTcpNewSynRecv:
        return TcpStateSynRcvd;
    case KernelTcpFinWait1:
        return TcpStateFinWait1;
    case KernelTcpFinWait2:
        return TcpStateFinWait2;
    case KernelTcpTimeWait:
        return TcpStateTimeWait;
    case KernelTcpClose:
        return TcpStateClosed;
    case KernelTcpCloseWait:
        return TcpStateCloseWait;
    case KernelTcpLastAck:
        return TcpStateLastAck;
    case KernelTcpListen:
        return TcpStateListening;
    case KernelTcpClosing:
        return TcpStateClosing;
    default:
        return TcpStateUnknown;
    }
}

QString PathField(const QString& path)
{
    QString field = path;
    return field.replace(u'%', QLatin1String("%25")).replace(u'|', QLatin1String("%7C"));
}

QString TcpLine(const TConnInfo& row)
{
    return QStringList { QStringLiteral("TCP"), row.LocalAddress, PortLabel(row.LocalPort),
        row.RemoteAddress, PortLabel(row.RemotePort), TcpStateName(row.State),
        QString::number(row.ProcessId), PathField(row.ModulePath),
        CreationTimeText(row.CreationTime) }
        .join(u'|');
}

QString UdpLine(const TConnInfo& row)
{
    return QStringList { QStringLiteral("UDP"), row.LocalAddress, PortLabel(row.LocalPort),
        QString::number(row.ProcessId), PathField(row.ModulePath),
        CreationTimeText(row.CreationTime) }
        .join(u'|');
}

// The kernel's IPv4 table and then its IPv6 one, each sorted by local address and port,
// then remote address and port. A missing IPv6 table (IPv6 switched off) adds nothing.
KernelSocketTable SortedTable(const QString& procRoot, const QString& protocol)
{
    KernelSocketTable table = ReadKernelSockets(procRoot, protocol);
    std::stable_sort(table.Sockets.begin(), table.Sockets.end(),
        [](const KernelSocket& a, const KernelSocket& b) {
            return std::make_tuple(HostOrder(a.LocalAddress), a.LocalPort,
                       HostOrder(a.RemoteAddress), a.RemotePort)
                < std::make_tuple(HostOrder(b.LocalAddress), b.LocalPort,
                    HostOrder(b.RemoteAddress), b.RemotePort);
        });
    KernelSocketTable ipv6 = ReadKernelSockets(procRoot, protocol + u'6');
    std::stable_sort(
        ipv6.Sockets.begin(), ipv6.Sockets.end(), [](const KernelSocket& a, const KernelSocket& b) {
            return std::tie(a.LocalAddress6, a.LocalPort, a.RemoteAddress6, a.RemotePort)
                < std::tie(b.LocalAddress6, b.LocalPort, b.RemoteAddress6, b.RemotePort);
        });
    table.Sockets.append(ipv6.Sockets);
    return table;
}

void AddInodes(QSet<quint64>& inodes, const KernelSocketTable& table)
{
    for (const KernelSocket& socket : table.Sockets) {
        if (socket.Inode != 0)
            inodes.insert(socket.Inode);
    }
}

// The owners of both tables' sockets, found in one walk of the processes, and their
// executables, each read once.
class SocketOwnership {
public:
    SocketOwnership(const QString& procRoot, const QSet<quint64>& inodes)
        : m_procRoot(procRoot)
        , m_owners(SocketOwners(procRoot, inodes))
    {
    }

    void Apply(const KernelSocket& socket, TConnInfo& row)
    {
        row.ProcessId = socket.Inode == 0 ? 0 : m_owners.value(socket.Inode, 0);
        if (row.ProcessId == 0)
            return;
        auto known = m_executables.find(row.ProcessId);
        if (known == m_executables.end())
            known
                = m_executables.insert(row.ProcessId, ProcessExecutable(m_procRoot, row.ProcessId));
        row.ModulePath = *known;
    }

private:
    const QString m_procRoot;
    const QHash<quint64, qint64> m_owners;
    QHash<qint64, QString> m_executables;
};

// One line per socket; when there is none, the system's message for the table's error.
void WriteLines(
    QStringList& lines, const KernelSocketTable& table, bool tcp, SocketOwnership& ownership)
{
    lines.clear();
    for (const KernelSocket& socket : table.Sockets) {
        TConnInfo row;
        row.State = tcp ? TcpStateCodeOf(socket.State) : UdpStateCode;
        row.LocalAddress = LocalAddressText(socket);
        row.LocalPort = socket.LocalPort;
        if (tcp) {
            row.RemoteAddress = RemoteAddressText(socket);
            row.RemotePort = RemoteIsUnspecified(socket) ? 0 : socket.RemotePort;
        }
        ownership.Apply(socket, row);
        lines.append(tcp ? TcpLine(row) : UdpLine(row));
    }
    if (lines.isEmpty())
        lines.append(QString::fromLocal8Bit(std::strerror(table.Error)));
}

} // namespace

QString ListingPath(const QString& field)
{
    QString path;
    path.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QStringView code = QStringView(field).mid(i, 3);
        if (code == QLatin1String("%25") || code == QLatin1String("%7C")) {
            path += code == QLatin1String("%25") ? u'%' : u'|';
            i += 2;
        } else {
            path += field.at(i);
        }
    }
    return path;
}

QString PortLabel(int port)
{
    for (const auto& [number, service] : WellKnownPorts) {
        if (number == port)
            return QStringLiteral("%1 (%2)").arg(port).arg(QLatin1String(service));
    }
    return QString::number(port);
}

QString TcpStateName(int state)
{
    if (state < TcpStateClosed || state > TcpStateDeleteTcb)
        return {};
    return QLatin1String(TcpStateNames[std::size_t(state - TcpStateClosed)]);
}

void ListConnections(QStringList* tcpLines, QStringList* udpLines, const QString& procRoot)
{
    const KernelSocketTable tcp
        = tcpLines ? SortedTable(procRoot, QStringLiteral("tcp")) : KernelSocketTable();
    const KernelSocketTable udp
        = udpLines ? SortedTable(procRoot, QStringLiteral("udp")) : KernelSocketTable();
    QSet<quint64> inodes;
    AddInodes(inodes, tcp);
    AddInodes(inodes, udp);
    SocketOwnership ownership(procRoot, inodes);
    if (tcpLines)
        WriteLines(*tcpLines, tcp, true, ownership);
    if (udpLines)
        WriteLines(*udpLines, udp, false, ownership);
}

void ListTcpConnections(QStringList& lines, const QString& procRoot)
{
    ListConnections(&lines, nullptr, procRoot);
}

void ListUdpEndpoints(QStringList& lines, const QString& procRoot)
{
    ListConnections(nullptr, &lines, procRoot);
}
