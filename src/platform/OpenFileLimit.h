#pragma once

#include <cstdint>

// The process's open-file limits (RLIMIT_NOFILE).
struct OpenFileLimits {
    std::uint64_t Soft = 0;
    std::uint64_t Hard = 0;
};

OpenFileLimits CurrentOpenFileLimits();

// Raises the soft open-file limit to the hard one, so that a burst of connections cannot
// leave the checks and the journal without descriptors while the system would grant more.
// Gives back the limits in force afterwards; a refusal leaves the old ones.
OpenFileLimits RaiseOpenFileLimit();
