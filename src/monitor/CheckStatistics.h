#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The monitor's own figures for the metrics page: how many checks ran, how long they took
// (as a histogram) and how many run now. Updated by the check workers without a lock and
// read by the report server at any time.
class CheckStatistics {
public:
    // Upper bounds of the duration buckets, in seconds; a last bucket takes everything.
    static constexpr std::array<double, 11> BucketBounds { 0.005, 0.01, 0.025, 0.05, 0.1,
        0.25, 0.5, 1, 2.5, 5, 10 };

    struct Figures {
        std::uint64_t ChecksDone = 0;
        std::int64_t RunningChecks = 0;
        // Cumulative counts: BucketCounts[i] checks took at most BucketBounds[i].
        std::array<std::uint64_t, BucketBounds.size()> BucketCounts {};
        double DurationSumSeconds = 0;
    };

    void CheckStarted() { m_running.fetch_add(1, std::memory_order_relaxed); }
    void CheckFinished(double seconds);
    // A check that ends without an outcome (its item deleted, the monitor shutting down).
    void CheckAbandoned() { m_running.fetch_sub(1, std::memory_order_relaxed); }

    Figures Read() const;

private:
    std::atomic<std::int64_t> m_running { 0 };
    std::atomic<std::uint64_t> m_done { 0 };
    std::atomic<std::uint64_t> m_sumMicroseconds { 0 };
    std::array<std::atomic<std::uint64_t>, BucketBounds.size()> m_buckets {};
};

// The process's one set of figures.
CheckStatistics& MonitorCheckStatistics();
