#include "platform/MemoryCounts.h"

#include "platform/SystemFiles.h"

#include <sys/resource.h>

#include <algorithm>

namespace {

// A "Key: <number> kB" line of /proc/meminfo or /proc/self/status, in bytes.
quint64 KilobyteField(const QByteArray& text, const char* key)
{
    const QString value = ColonField(text, QLatin1String(key)).value_or(QString());
    return value.section(u' ', 0, 0).toULongLong() * 1024;
}

// The user part of the address space when no limit is set: 47 address bits on x86-64
// and 48 on 64-bit ARM with the usual kernel configuration; 3 GiB for 32-bit kernels.
constexpr quint64 UserAddressSpace()
{
#if defined(__x86_64__)
    return quint64(1) << 47;
#elif defined(__aarch64__)
    return quint64(1) << 48;
#else
    return sizeof(void*) == 8 ? quint64(1) << 47 : quint64(3) << 30;
#endif
}

quint64 AddressSpaceLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::min<quint64>(limit.rlim_cur, UserAddressSpace());
    return UserAddressSpace();
}

} // namespace

MemoryCounts ReadMemoryCounts(const QString& root)
{
    const QByteArray meminfo
        = ReadSystemFile(root, QStringLiteral("proc/meminfo")).value_or(QByteArray());
    const QByteArray status
        = ReadSystemFile(root, QStringLiteral("proc/self/status")).value_or(QByteArray());

    MemoryCounts counts;
    counts.TotalPhysical = KilobyteField(meminfo, "MemTotal");
    // Kernels before 3.14 do not estimate the available memory; free memory is the
    // nearest they offer.
    counts.AvailablePhysical = ColonField(meminfo, QStringLiteral("MemAvailable"))
        ? KilobyteField(meminfo, "MemAvailable")
        : KilobyteField(meminfo, "MemFree");
    counts.TotalSwap = KilobyteField(meminfo, "SwapTotal");
    counts.AvailableSwap = KilobyteField(meminfo, "SwapFree");
    counts.TotalVirtual = AddressSpaceLimit();
    const quint64 used = KilobyteField(status, "VmSize");
    counts.AvailableVirtual = counts.TotalVirtual > used ? counts.TotalVirtual - used : 0;
    return counts;
}

int MemoryLoadPercent(const MemoryCounts& counts)
{
    if (counts.TotalPhysical == 0)
        return 0;
    const quint64 available = std::min(counts.AvailablePhysical, counts.TotalPhysical);
    return int((counts.TotalPhysical - available) * 100 / counts.TotalPhysical);
}
