#include "platform/ProcessPriority.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <iterator>

#include <sched.h>
#include <sys/resource.h>

namespace {

constexpr int NormalPriority = 2;

std::atomic<int> g_priority { NormalPriority };

// Linux keeps the class and the nice value per thread; 0 names the calling thread.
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
        { SCHED_IDLE, 0 },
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
    const ThreadScheduling running
        = scheduling->Policy == SCHED_IDLE ? *SchedulingOfPriority(NormalPriority) : *scheduling;
    const QStringList tasks
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const pid_t thread = pid_t(task.toInt());
        // A monitoring thread already at idle keeps that class until it ends; only the
        // threads that can come back are moved.
        if (::sched_getscheduler(thread) != SCHED_IDLE)
            SetScheduling(thread, running);
    }
}

bool ApplyPriorityToCurrentThread()
{
    return SetScheduling(0, *SchedulingOfPriority(g_priority));
}

ThreadScheduling CurrentThreadScheduling()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    return { ::sched_getscheduler(0), errno == 0 ? nice : 0 };
}
