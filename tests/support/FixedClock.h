#pragma once

#include "monitor/MonitorClock.h"

#include <mutex>

// A clock that says what the test set, read safely from check threads.
class FixedClock final : public MonitorClock {
public:
    explicit FixedClock(const QDateTime& now)
        : m_now(now)
    {
    }

    QDateTime Now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    void Set(const QDateTime& now)
    {
        std::lock_guard lock(m_mutex);
        m_now = now;
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};
