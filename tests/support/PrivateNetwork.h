#pragma once

#include <QString>

#include <optional>

// Moves the calling thread, and every thread it starts from then on, into a network
// namespace of its own that has only the loopback interface, brought up. Connects and
// look-ups made there cannot leave the machine: the system's DNS servers are out of reach,
// so a name the hosts file does not hold fails at once. The namespace ends with the
// process. Needs root; gives the reason when it cannot be made.
std::optional<QString> EnterPrivateNetwork();

// Inside the private namespace: gives its loopback interface one more IPv4 address, one
// that is not a loopback address, for peers that must look like other machines.
std::optional<QString> AddPrivateAddress(const char* address);

// For a test whose other cases run without the namespace: enters it, or warns that the
// named cases will be skipped. Whether it was entered.
bool EnterPrivateNetworkOrWarn(const char* casesSkippedWithout);
