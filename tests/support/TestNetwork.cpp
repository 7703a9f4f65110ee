#include "support/TestNetwork.h"

#include "platform/HostLookup.h"
#include "platform/IcmpEcho.h"

#include <QCoreApplication>
#include <QProcess>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> networksMade { 0 };

bool RunIp(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ip.start(QStringLiteral("ip"), arguments);
    ip.write(input);
    ip.closeWriteChannel();
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit
        && ip.exitCode() == 0;
}

} // namespace

bool RunIpBatch(const QString& inside, const QStringList& commands)
{
    QStringList arguments;
    if (!inside.isEmpty())
        arguments << QStringLiteral("-n") << inside;
    arguments << QStringLiteral("-batch") << QStringLiteral("-");
    return RunIp(arguments, commands.join(u'\n').toUtf8() + '\n');
}

TestNetwork::TestNetwork()
{
    const QString stem
        = QStringLiteral("orvt%1n%2").arg(QCoreApplication::applicationPid()).arg(++networksMade);
    m_client = stem + u'c';
    m_router = stem + u'r';
    if (::geteuid() != 0)
        m_skipReason = QStringLiteral("needs root to make network namespaces");
    else if (!SetUp())
        m_skipReason = QStringLiteral("could not set up the test network namespaces");
}

TestNetwork::~TestNetwork()
{
    RunIpBatch(
        {}, { QStringLiteral("netns del ") + m_client, QStringLiteral("netns del ") + m_router });
}

bool TestNetwork::SetUp()
{
    const QString clientLink = m_client + u'l';
    const QString routerLink = m_router + u'l';
    return RunIpBatch({},
               { "netns add " + m_client, "netns add " + m_router,
                   "link add " + clientLink + " netns " + m_client + " type veth peer name "
                       + routerLink + " netns " + m_router })
        && RunIpBatch(m_client,
            { "addr add 10.200.0.1/24 dev " + clientLink, "link set lo up",
                "link set " + clientLink + " up",
                QStringLiteral("route add 10.201.0.0/16 via ") + RouterAddress,
                "route add unreachable 10.202.1.0/24" })
        && RunIpBatch(m_router,
            { "addr add 10.200.0.2/24 dev " + routerLink, "link set lo up",
                "link set " + routerLink + " up", "route add unreachable 10.201.1.0/24",
                "route add prohibit 10.201.2.0/24", "route add blackhole 10.201.3.0/24",
                "route add blackhole 10.201.128.0/17",
                "route add 10.201.4.0/24 dev " + routerLink })
        // Every report counts, however many a test asks for in a row.
        && RunIpBatch({},
            { "netns exec " + m_router
                + " sysctl -qw net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0" });
}

bool TestNetwork::SetClientSysctl(const QString& key, const QString& value) const
{
    return RunIp({ QStringLiteral("netns"), QStringLiteral("exec"), m_client,
        QStringLiteral("sysctl"), QStringLiteral("-qw"), key + u'=' + value });
}

QString TestNetwork::ClientPath() const
{
    return QStringLiteral("/run/netns/") + m_client;
}

ClientScope::ClientScope(const TestNetwork& network)
    : ClientScope(network.SkipReason().isEmpty() ? network.ClientPath() : QString())
{
}

ClientScope::ClientScope(const QString& namespacePath)
{
    if (namespacePath.isEmpty())
        return;
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int client = ::open(namespacePath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    m_inside = m_home >= 0 && client >= 0 && ::setns(client, CLONE_NEWNET) == 0;
    if (client >= 0)
        ::close(client);
}

ClientScope::~ClientScope()
{
    if (m_inside && ::setns(m_home, CLONE_NEWNET) != 0)
        qFatal("ClientScope: cannot return to the test's own network namespace");
    if (m_home >= 0)
        ::close(m_home);
}

QString EchoUnavailableReason()
{
    EchoRequest request;
    request.Address = 0x7f000001;
    const EchoReply reply = SendIcmpEcho(request, CancelFlag());
    if (reply.Kind != EchoSocketKind::None)
        return {};
    return QStringLiteral("no ICMP socket can be opened: ") + SystemErrorText(reply.SocketError);
}
