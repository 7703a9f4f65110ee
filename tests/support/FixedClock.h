#pragma once

#include "monitor/MonitorClock.h"

#include <QMutex>

// A clock that says what the test set, read safely from check threads.
class FixedClock final : public MonitorClock {
public:
    explicit FixedClock(const QDateTime& now)
        : m_now(now)
    {
    }

    QDateTime Now() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }

    void Set(const QDateTime& now)
    {
        QMutexLocker lock(&m_mutex);
        m_now = now;
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};
