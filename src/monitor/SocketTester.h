#pragma once

#include "monitor/CheckFields.h"

#include <stop_token>

// The TCP and UDP checks: a connect to the dotted IPv4 address in CheckHost, at the port
// that field 2 of the item's MethodText names. A TCP connect proves that something listens
// there; a UDP connect only sets the socket's peer, so it succeeds whenever the local
// system accepts the address and port.
void TestTcp(CheckFields& fields, const QString& methodText, std::stop_token stop = {});
void TestUdp(CheckFields& fields, const QString& methodText);
