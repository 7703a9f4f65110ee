#pragma once

#include <QDateTime>

// Where the monitor reads "now" for the texts it stamps (LastCheck, event times), so that
// a test can hold the time still. Read from any thread.
class MonitorClock {
public:
    virtual ~MonitorClock() = default;
    virtual QDateTime Now() const = 0;
};

// The local wall clock.
const MonitorClock& SystemClock();
