#include "monitor/CheckStatistics.h"

#include <algorithm>
#include <cmath>

void CheckStatistics::CheckFinished(double seconds)
{
    seconds = std::max(0.0, seconds);
    // Only the first bucket that holds it is counted; Read() makes the counts cumulative.
    const auto bound = std::lower_bound(BucketBounds.begin(), BucketBounds.end(), seconds);
    if (bound != BucketBounds.end())
        m_buckets[std::size_t(bound - BucketBounds.begin())].fetch_add(1, std::memory_order_relaxed);
    m_sumMicroseconds.fetch_add(std::uint64_t(std::llround(seconds * 1e6)), std::memory_order_relaxed);
    m_done.fetch_add(1, std::memory_order_relaxed);
    m_running.fetch_sub(1, std::memory_order_relaxed);
}

CheckStatistics::Figures CheckStatistics::Read() const
{
    Figures figures;
    figures.ChecksDone = m_done.load(std::memory_order_relaxed);
    figures.RunningChecks = std::max<std::int64_t>(0, m_running.load(std::memory_order_relaxed));
    figures.DurationSumSeconds = double(m_sumMicroseconds.load(std::memory_order_relaxed)) / 1e6;
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < BucketBounds.size(); ++i) {
        cumulative += m_buckets[i].load(std::memory_order_relaxed);
        // A check finishing during the read may show in its bucket before the count.
        figures.BucketCounts[i] = std::min(cumulative, figures.ChecksDone);
    }
    return figures;
}

CheckStatistics& MonitorCheckStatistics()
{
    static CheckStatistics statistics;
    return statistics;
}
