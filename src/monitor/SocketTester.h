#pragma once

#include "common/CancelFlag.h"
#include "monitor/CheckFields.h"

#include <functional>

class ConnectEngine;

// The TCP and UDP checks: a connect to the dotted IPv4 address in CheckHost, at the port
// that field 2 of the item's MethodText names. A TCP connect proves that something listens
// there; a UDP connect only sets the socket's peer, so it succeeds whenever the local
// system accepts the address and port. A pending TCP connect gives up when cancel is set.
void TestTcp(CheckFields& fields, const QString& methodText, const CancelFlag& cancel);
void TestUdp(CheckFields& fields, const QString& methodText);

// The same checks carried by the connect engine, so that no thread waits for them: fills
// the fields as TestTcp and TestUdp do and hands them to done, at once or later on the
// engine's thread; abandoned is set, and the fields are incomplete, when the engine
// stopped first. type is SOCK_STREAM for TCP, SOCK_DGRAM for UDP.
void StartSocketTest(ConnectEngine& engine, const CheckFields& fields, const QString& methodText,
    int type, std::function<void(const CheckFields& fields, bool abandoned)> done);
