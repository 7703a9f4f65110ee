#include "platform/ProcessPriority.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <iterator>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int NormalPriority = 2;

std::atomic<int> g_priority { NormalPriority };

// 0 names the calling thread.
bool SetScheduling(pid_t thread, const ThreadScheduling& scheduling)
{
    sched_param parameters {};
    if (::sched_getscheduler(thread) != scheduling.Policy
        && ::sched_setscheduler(thread, scheduling.Policy, &parameters) != 0)
        return false;
    return ::setpriority(PRIO_PROCESS, id_t(thread), scheduling.Nice) == 0;
}

} // namespace

std::optional<ThreadScheduling> SchedulingOfPriority(int priority)
{
    static constexpr ThreadScheduling levels[] = {
        { SCHED_OTHER, -10 },
        { SCHED_OTHER, -5 },
        { SCHED_OTHER, 0 },
        { SCHED_BATCH, 0 },
    };
    if (priority < 0 || priority >= int(std::size(levels)))
        return std::nullopt;
    return levels[priority];
}

void ApplyPriority(int priority)
{
    const std::optional<ThreadScheduling> scheduling = SchedulingOfPriority(priority);
    if (!scheduling)
        return;
    g_priority = priority;
    const pid_t windowThread = ::gettid();
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const pid_t thread = pid_t(task.toInt());
        if (thread == windowThread)
            SetScheduling(thread, { SCHED_OTHER, scheduling->Nice });
        else
            SetScheduling(thread, *scheduling);
    }
}

bool ApplyPriorityToCurrentThread()
{
    return SetScheduling(0, *SchedulingOfPriority(g_priority));
}

ThreadScheduling ThreadSchedulingOf(pid_t thread)
{
    // -1 is a valid nice value, so errno tells a failed read.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(thread));
    return { ::sched_getscheduler(thread), errno == 0 ? nice : 0 };
}
