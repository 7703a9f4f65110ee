#include "report/CpuSpeedSampler.h"

#include "platform/CpuInfo.h"
#include "platform/SystemFiles.h"

#include <algorithm>

namespace {

// The first measurement is shorter than the period, so that the first page waits little.
constexpr std::chrono::milliseconds FirstPeriod { 250 };

} // namespace

CpuSpeedSampler::CpuSpeedSampler(std::chrono::milliseconds period)
    : m_period(period)
{
}

CpuSpeedSampler::~CpuSpeedSampler()
{
    {
        const std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

double CpuSpeedSampler::Megahertz()
{
    if (!ReadCycleCounter())
        return ReadCpuMaxFrequencyMHz(RunningSystemRoot).value_or(0.0);
    std::unique_lock lock(m_lock);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Sample(); });
    m_wake.wait(lock, [this] { return m_figure.has_value() || m_stop; });
    return m_figure.value_or(0.0);
}

void CpuSpeedSampler::Sample()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_lock);
    auto wait = std::min(FirstPeriod, m_period);
    Clock::time_point before = Clock::now();
    quint64 counted = ReadCycleCounter().value_or(0);
    while (!m_wake.wait_for(lock, wait, [this] { return m_stop; })) {
        const Clock::time_point now = Clock::now();
        const quint64 count = ReadCycleCounter().value_or(0);
        const double microseconds = std::chrono::duration<double, std::micro>(now - before).count();
        if (microseconds > 0)
            m_figure = double(count - counted) / microseconds;
        before = now;
        counted = count;
        wait = m_period;
        m_wake.notify_all();
    }
}
