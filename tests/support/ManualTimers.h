#pragma once

#include "notify/ChannelTimer.h"

#include <QMap>
#include <QString>

// Channel timers that a test fires by hand: each remembers whether it runs and with which
// interval, found by the role its channel gave it.
class ManualTimers {
public:
    class Timer final : public ChannelTimer {
    public:
        void Start(int intervalMs) override
        {
            active = true;
            interval = intervalMs;
        }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }

        bool active = false;
        int interval = 0;
    };

    ChannelTimerFactory Factory()
    {
        return [this](QStringView role) {
            auto timer = std::make_unique<Timer>();
            m_timers.insert(role.toString(), timer.get());
            return timer;
        };
    }

    Timer& Get(const QString& role) { return *m_timers.value(role); }

    // Fires the timer as its interval ran out; false when it was not running.
    bool Fire(const QString& role)
    {
        Timer& timer = Get(role);
        if (!timer.active)
            return false;
        timer.active = false;
        if (timer.OnTimeout)
            timer.OnTimeout();
        return true;
    }

private:
    QMap<QString, Timer*> m_timers;
};
