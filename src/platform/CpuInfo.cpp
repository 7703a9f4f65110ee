#include "platform/CpuInfo.h"

#include "platform/SystemFiles.h"

#include <sys/utsname.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

std::optional<CpuInfo> ReadCpuInfo(const QString& root)
{
    const std::optional<QByteArray> text = ReadSystemFile(root, QStringLiteral("proc/cpuinfo"));
    if (!text)
        return std::nullopt;
    // Blocks for further processors follow the first one after a blank line.
    const qsizetype end = text->indexOf("\n\n");
    const QByteArray first = end < 0 ? *text : text->left(end);
    const auto field = [&first](const char* key) {
        return ColonField(first, QLatin1String(key)).value_or(QString());
    };
    return CpuInfo { field("model name"), field("cpu family"), field("model"), field("stepping") };
}

QString MachineArchitecture()
{
    utsname names {};
    if (uname(&names) != 0)
        return {};
    return QString::fromUtf8(names.machine);
}

std::optional<quint64> ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return std::nullopt;
#endif
}

std::optional<double> ReadCpuMaxFrequencyMHz(const QString& root)
{
    const std::optional<QByteArray> text = ReadSystemFile(
        root, QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    bool ok = false;
    const qulonglong kiloHertz = text ? text->trimmed().toULongLong(&ok) : 0;
    if (!ok || kiloHertz == 0)
        return std::nullopt;
    return kiloHertz / 1000.0;
}
