#pragma once

#include <optional>

#include <sys/types.h>

// The Priority setting: 0 highest ("realtime"), 1 high, 2 normal, 3 idle; any other value
// changes nothing.
//
// Linux keeps the scheduling class and the nice value per thread, and lets a thread lower
// its priority but never raise it again without privilege (CAP_SYS_NICE, or an RLIMIT_NICE
// that desktops leave at 0). The monitor's threads live long (the check engines, the
// look-up and mail pools), so every level must be one that any other level can be reached
// from without privilege:
// - Normal is SCHED_OTHER at nice 0. High and Highest are nice -5 and -10, granted only
//   with privilege and quietly refused without it (the threads stay at Normal). The
//   highest level is not a real-time class: a real-time GUI process that spins can starve
//   the whole machine.
// - Idle is the SCHED_IDLE class, which runs the threads only on an otherwise idle
//   processor, where the kernel lets them leave it again: with CAP_SYS_NICE, or with an
//   RLIMIT_NICE of 20 (which allows nice 0). Without either, SCHED_IDLE would be a one-way
//   street, so Idle is the SCHED_BATCH class at nice 0 there: the threads give way to
//   interactive work and are never preferred when they wake. Positive nice values cannot
//   be taken back either, so no level uses them.
// - The window's thread takes the nice value of the level but never the batch class: it
//   must answer the user at once whatever the level. Every other thread takes the whole
//   level, the running ones at once and the ones made later as they start
//   (ApplyPriorityToCurrentThread).
struct ThreadScheduling {
    int Policy = 0; // SCHED_OTHER, SCHED_BATCH or SCHED_IDLE
    int Nice = 0;

    bool operator==(const ThreadScheduling&) const = default;
};

// The scheduling a Priority setting stands for, for the calling thread (Idle depends on
// what it may undo, see above); nothing for a value outside 0 to 3.
std::optional<ThreadScheduling> SchedulingOfPriority(int priority);

// Puts the setting in force (see above); called on the window's thread.
void ApplyPriority(int priority);

// Gives the calling thread, one that does monitoring work, the level in force; false when
// the system refused it.
bool ApplyPriorityToCurrentThread();

// A thread's scheduling as the system has it (0: the calling thread).
ThreadScheduling ThreadSchedulingOf(pid_t thread = 0);
