#include "monitor/MonitorClock.h"

namespace {

class LocalClock final : public MonitorClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const MonitorClock& SystemClock()
{
    static const LocalClock clock;
    return clock;
}
