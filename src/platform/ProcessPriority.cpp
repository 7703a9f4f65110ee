#include "platform/ProcessPriority.h"

#include <QDir>

#include <atomic>
#include <cerrno>
#include <iterator>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

bool HasNiceCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

// The kernel counts a SCHED_IDLE thread as nice 20 and lets it back to a normal class at
// nice 0 only if RLIMIT_NICE allows raising it that far (20 - 0) or with CAP_SYS_NICE.
bool CanLeaveIdleClass()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NICE, &limit) == 0
        && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 20))
        return true;
    return HasNiceCapability();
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
    if (levels[priority].Policy == SCHED_IDLE && !CanLeaveIdleClass())
        return ThreadScheduling { SCHED_BATCH, 0 };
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
