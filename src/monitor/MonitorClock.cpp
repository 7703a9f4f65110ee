#include "monitor/MonitorClock.h"

#include "common/DateTimeText.h"

namespace {

class LocalClock final : public MonitorClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 NowMSecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

qint64 SecondOf(qint64 epochMs)
{
    return epochMs >= 0 ? epochMs / 1000 : (epochMs - 999) / 1000;
}

} // namespace

const MonitorClock& SystemClock()
{
    static const LocalClock clock;
    return clock;
}

NowStamper::NowStamper(const MonitorClock& clock)
    : m_clock(clock)
{
}

NowStamper::Stamp NowStamper::Now()
{
    const qint64 epochMs = m_clock.NowMSecsSinceEpoch();
    const QLocale locale;
    if (m_valid && SecondOf(epochMs) == m_second && locale == m_locale)
        return { epochMs, m_text };
    // Instant and text of one reading, so that they agree across a second's turn.
    const QDateTime now = m_clock.Now();
    const Stamp stamp { now.toMSecsSinceEpoch(), DateTimeText(now) };
    m_second = SecondOf(stamp.EpochMs);
    m_locale = locale;
    m_text = stamp.Text;
    m_valid = now.isValid();
    return stamp;
}
