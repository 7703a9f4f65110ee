#include "notify/ChannelTimer.h"

#include <QTimer>

namespace {

class QtChannelTimer final : public ChannelTimer {
public:
    QtChannelTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (OnTimeout)
                OnTimeout();
        });
    }

    void Start(int intervalMs) override { m_timer.start(intervalMs); }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

ChannelTimerFactory QtChannelTimers()
{
    return [](QStringView) { return std::make_unique<QtChannelTimer>(); };
}
