#include "notify/SilentMode.h"

#include "monitor/MonitorClock.h"

bool InSilentWindow(const QTime& at, const QTime& to, const QTime& now)
{
    if (at < to)
        return at <= now && now <= to;
    return now > at || now < to;
}

SilentMode::SilentMode(ChannelFlags& flags, const SettingsStore& settings,
    const MonitorClock& clock, QObject* parent)
    : QObject(parent)
    , m_flags(flags)
    , m_settings(settings)
    , m_clock(clock)
{
    SilentTimer.setInterval(1000);
    connect(&SilentTimer, &QTimer::timeout, this, &SilentMode::Recompute);
}

void SilentMode::SetSilentMode(bool on)
{
    m_flags.SilentNow = on;
    if (on)
        SilentTimer.start();
    else
        SilentTimer.stop();
}

void SilentMode::Recompute()
{
    const AppSettings settings = m_settings.Current();
    m_flags.SilentNow
        = InSilentWindow(settings.SilentAt, settings.SilentTo, m_clock.Now().time());
}
