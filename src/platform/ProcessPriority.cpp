#include "platform/ProcessPriority.h"

#include <QDir>

#include <iterator>

#include <sys/resource.h>

std::optional<int> NiceValueOfPriority(int priority)
{
    static constexpr int niceValues[] = { -20, -10, 0, 19 };
    if (priority < 0 || priority >= int(std::size(niceValues)))
        return std::nullopt;
    return niceValues[priority];
}

void ApplyPriority(int priority)
{
    const std::optional<int> nice = NiceValueOfPriority(priority);
    if (!nice)
        return;
    // Linux keeps a nice value per thread; setting it on each task covers the process.
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks)
        setpriority(PRIO_PROCESS, id_t(task.toUInt()), *nice);
}
