#include "support/UplinkNetwork.h"

UplinkNetwork::UplinkNetwork()
    : NetworkNamespaces("orvu", QStringLiteral("cgf"))
{
    Make("uplink test namespaces", [this] { return SetUp(); });
}

bool UplinkNetwork::SetUp() const
{
    const QString client = Name(u'c');
    const QString gateway = Name(u'g');
    const QString far = Name(u'f');
    const QString clientLink = ClientLink();
    const QString gatewayLink = gateway + u'l';
    const QString gatewayFarLink = gateway + u'f';
    const QString farLink = far + u'l';
    return RunIpBatch({},
               { VethPair(client, clientLink, gateway, gatewayLink),
                   VethPair(gateway, gatewayFarLink, far, farLink) })
        && RunIpBatch(client,
            LinkEndUp(clientLink, { QStringLiteral("10.210.0.1/24") })
                << QStringLiteral("route add default via ") + GatewayAddress)
        && RunIpBatch(gateway,
            LinkEndUp(gatewayLink, { QStringLiteral("10.210.0.2/24") })
                + LinkEndUp(gatewayFarLink, { QStringLiteral("10.211.0.1/24") }))
        && RunIpBatch(far,
            LinkEndUp(farLink, { QStringLiteral("10.211.0.2/24"), QStringLiteral("10.211.0.3/24") })
                << QStringLiteral("route add default via 10.211.0.1"))
        && Forward(u'g');
}

bool UplinkNetwork::SetGatewayLinkUp(bool up) const
{
    return RunIpBatch(
        Name(u'g'), { QStringLiteral("link set ") + Name(u'g') + u'l' + (up ? " up" : " down") });
}
