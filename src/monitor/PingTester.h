#pragma once

#include "common/CancelFlag.h"
#include "monitor/CheckFields.h"

#include <array>
#include <optional>

// Sends one ICMP echo to the check's CheckHost with the TTL, Timeout and RequestSize
// settings as they stand, and fills the check's label, result, reason and outcome: an OK
// text with the round-trip time, "Failure" with the status text, or "Error" when the name
// does not resolve or no ICMP socket can be opened.
void PingOnce(CheckFields& check, const CancelFlag& cancel);

// The 4 data bytes of an echo request: RequestSize as a little-endian 32-bit number.
std::array<quint8, 4> EchoRequestData(int requestSize);

// "OK (n ms)" below a second, whole seconds rounded down from there.
QString EchoResultText(int roundTripMs);

// The reason text of an echo status; nothing for a status the program has no text for.
std::optional<QString> IcmpStatusText(int status);
