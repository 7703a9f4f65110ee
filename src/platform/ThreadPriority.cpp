#include "platform/ThreadPriority.h"

#include <sys/resource.h>

#include <cerrno>

void LowerCurrentThreadPriority(int steps)
{
    // On Linux PRIO_PROCESS with 0 names the calling thread alone. -1 is a valid nice
    // value, so errno tells a failed read.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, 0, nice + steps);
}
