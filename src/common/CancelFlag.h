#pragma once

#include <atomic>

// A request to give up, set by an owner that is going away and polled by work that blocks
// (echo waits, connects, downloads), so that no such work keeps its thread long after
// nobody wants the answer.
class CancelFlag {
public:
    // How long blocking work may wait between two looks at the flag.
    static constexpr int PollIntervalMs = 50;

    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled { false };
};
