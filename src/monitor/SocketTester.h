#pragma once

#include "common/CancelFlag.h"
#include "monitor/CheckFields.h"

// The TCP and UDP checks: a connect to the dotted IPv4 address in CheckHost, at the port
// that field 2 of the item's MethodText names. A TCP connect proves that something listens
// there; a UDP connect only sets the socket's peer, so it succeeds whenever the local
// system accepts the address and port. A pending TCP connect gives up when cancel is set.
void TestTcp(CheckFields& fields, const QString& methodText, const CancelFlag& cancel);
void TestUdp(CheckFields& fields, const QString& methodText);
