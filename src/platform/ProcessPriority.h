#pragma once

#include <optional>

// The Priority setting: 0 highest ("realtime"), 1 high, 2 normal, 3 idle; any other value
// changes nothing. On Linux the levels are nice values applied to every thread of the
// process (threads made later inherit them from the window's thread). The highest level
// is the strongest nice value, not a real-time scheduling class: a real-time GUI process
// that spins can starve the whole machine. Raising the priority needs CAP_SYS_NICE; without
// it the request is refused quietly and the priority stays as it was.
void ApplyPriority(int priority);

// The nice value a Priority setting stands for; nothing for a value outside 0 to 3.
std::optional<int> NiceValueOfPriority(int priority);
