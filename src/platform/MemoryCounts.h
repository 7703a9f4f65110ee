#pragma once

#include <QString>

// Memory of the machine and of the program's own address space, in bytes. Counts the
// kernel does not report read as 0.
struct MemoryCounts {
    quint64 TotalPhysical = 0;
    quint64 AvailablePhysical = 0;
    quint64 TotalSwap = 0;
    quint64 AvailableSwap = 0;
    // The address space the process may use: its RLIMIT_AS when one is set, else the
    // size of the user part of the address space; and what its mappings leave of it.
    quint64 TotalVirtual = 0;
    quint64 AvailableVirtual = 0;
};

// Reads /proc/meminfo and the process's own /proc/self/status under root.
MemoryCounts ReadMemoryCounts(const QString& root);

// The used share of physical memory in whole percent; 0 when the total is unknown.
int MemoryLoadPercent(const MemoryCounts& counts);
