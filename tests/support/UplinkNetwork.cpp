#include "support/UplinkNetwork.h"

#include "support/TestNetwork.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int> networksMade { 0 };

} // namespace

UplinkNetwork::UplinkNetwork()
{
    const QString stem
        = QStringLiteral("orvu%1n%2").arg(QCoreApplication::applicationPid()).arg(++networksMade);
    m_client = stem + u'c';
    m_gateway = stem + u'g';
    m_far = stem + u'f';
    if (::geteuid() != 0)
        m_skipReason = QStringLiteral("needs root to make network namespaces");
    else if (!SetUp())
        m_skipReason = QStringLiteral("could not set up the uplink test namespaces");
}

UplinkNetwork::~UplinkNetwork()
{
    RunIpBatch({}, { "netns del " + m_client, "netns del " + m_gateway, "netns del " + m_far });
}

bool UplinkNetwork::SetUp()
{
    const QString clientLink = ClientLink();
    const QString gatewayLink = m_gateway + u'l';
    const QString gatewayFarLink = m_gateway + u'f';
    const QString farLink = m_far + u'l';
    return RunIpBatch({},
               { "netns add " + m_client, "netns add " + m_gateway, "netns add " + m_far,
                   "link add " + clientLink + " netns " + m_client + " type veth peer name "
                       + gatewayLink + " netns " + m_gateway,
                   "link add " + gatewayFarLink + " netns " + m_gateway + " type veth peer name "
                       + farLink + " netns " + m_far })
        && RunIpBatch(m_client,
            { "addr add 10.210.0.1/24 dev " + clientLink, "link set lo up",
                "link set " + clientLink + " up",
                QStringLiteral("route add default via ") + GatewayAddress })
        && RunIpBatch(m_gateway,
            { "addr add 10.210.0.2/24 dev " + gatewayLink,
                "addr add 10.211.0.1/24 dev " + gatewayFarLink, "link set lo up",
                "link set " + gatewayLink + " up", "link set " + gatewayFarLink + " up" })
        && RunIpBatch(m_far,
            { "addr add 10.211.0.2/24 dev " + farLink, "addr add 10.211.0.3/24 dev " + farLink,
                "link set lo up", "link set " + farLink + " up",
                "route add default via 10.211.0.1" })
        && RunIpBatch({},
            { "netns exec " + m_gateway
                + " sysctl -qw net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0" });
}

QString UplinkNetwork::ClientPath() const
{
    return QStringLiteral("/run/netns/") + m_client;
}

bool UplinkNetwork::SetGatewayLinkUp(bool up) const
{
    return RunIpBatch(
        m_gateway, { QStringLiteral("link set ") + m_gateway + u'l' + (up ? " up" : " down") });
}
