#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The processor's clock for the report page, measured in the background: a thread reads
// the cycle counter once a period and keeps the count of the last period over its length.
// A page then costs nothing for it, where measuring on the spot would hold every request
// for half a second. The thread starts with the first question; the first answer waits
// for one short measurement. On processors without a counter for programs, the frequency
// the kernel reports is given at once.
class CpuSpeedSampler {
public:
    explicit CpuSpeedSampler(std::chrono::milliseconds period = std::chrono::seconds(1));
    ~CpuSpeedSampler();

    CpuSpeedSampler(const CpuSpeedSampler&) = delete;
    CpuSpeedSampler& operator=(const CpuSpeedSampler&) = delete;

    // MHz over the last completed period; any thread.
    double Megahertz();

private:
    void Sample();

    const std::chrono::milliseconds m_period;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::optional<double> m_figure;
    std::thread m_thread;
};
