#pragma once

#include <QtGlobal>

// Ends a process at once (SIGKILL): 0 on success, otherwise the system's error number
// (EPERM for another user's process, ESRCH for one that has gone). Ids below 1 name no
// single process but a group or every process we may signal, so they give ESRCH.
int TerminateProcessById(qint64 processId);
