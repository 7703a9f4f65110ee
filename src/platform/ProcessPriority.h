#pragma once

#include <optional>

// The Priority setting: 0 highest ("realtime"), 1 high, 2 normal, 3 idle; any other value
// changes nothing.
//
// Linux lets a thread lower its own priority but never raise it again without privilege
// (CAP_SYS_NICE, or an RLIMIT_NICE that desktops leave at 0): a thread once idle stays
// idle. So a change of level must work from threads made after it:
// - Idle is the SCHED_IDLE class, which runs only when the processor has nothing else to
//   do; Normal is SCHED_OTHER at nice 0; High and Highest are nice -5 and -10, granted only
//   with privilege, and quietly refused (the thread stays at Normal) without it. The
//   highest level is not a real-time class: a real-time GUI process that spins can starve
//   the whole machine.
// - Every thread that does the monitoring work (scheduler passes, checks, look-ups) takes
//   the level in force as it starts (ApplyPriorityToCurrentThread); these threads are made
//   anew for every pass, so every change reaches them whichever way it goes.
// - The threads already running (the window's thread above all) take the level too, but
//   never below Normal: a window thread at idle could never come back, and it must answer
//   the user whatever the level.
struct ThreadScheduling {
    int Policy = 0; // SCHED_OTHER or SCHED_IDLE
    int Nice = 0;

    bool operator==(const ThreadScheduling&) const = default;
};

// The scheduling a Priority setting stands for; nothing for a value outside 0 to 3.
std::optional<ThreadScheduling> SchedulingOfPriority(int priority);

// Puts the setting in force (see above).
void ApplyPriority(int priority);

// Gives the calling thread the level in force; false when the system refused it.
bool ApplyPriorityToCurrentThread();

// The calling thread's scheduling as the system has it.
ThreadScheduling CurrentThreadScheduling();
