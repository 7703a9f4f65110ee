#pragma once

#include "support/TestNetwork.h"

// Three network namespaces that a test makes for itself and removes again (root only): a
// client whose uplink is a gateway, and a far network behind that gateway.
//
//   client 10.210.0.1/24 <-> gateway 10.210.0.2/24 | 10.211.0.1/24 <-> far 10.211.0.2-3/24
//   client: default via the gateway; gateway: forwarding; far: default via the gateway
//
// Nothing but the gateway answers on 10.210.0.0/24, the client's attached network.
class UplinkNetwork : public NetworkNamespaces {
public:
    static constexpr char ClientAddress[] = "10.210.0.1";
    static constexpr char GatewayAddress[] = "10.210.0.2";
    static constexpr char AttachedSilent[] = "10.210.0.9";
    static constexpr char FarHost[] = "10.211.0.2";
    static constexpr char OtherFarHost[] = "10.211.0.3";

    UplinkNetwork();

    // The client's end of its link to the gateway.
    QString ClientLink() const { return Name(u'c') + u'l'; }
    // Takes the gateway's end of the link toward the client down, or up again.
    bool SetGatewayLinkUp(bool up) const;

private:
    bool SetUp() const;
};
