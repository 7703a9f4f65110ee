#include "platform/ProcessControl.h"

#include <cerrno>
#include <csignal>
#include <limits>

int TerminateProcessById(qint64 processId)
{
    if (processId < 1 || processId > std::numeric_limits<pid_t>::max())
        return ESRCH;
    return kill(pid_t(processId), SIGKILL) == 0 ? 0 : errno;
}
