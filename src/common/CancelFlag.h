#pragma once

#include <atomic>

// A request to give up, set by an owner that is going away and watched by work that
// blocks (echo waits, connects, downloads), so that no such work keeps its thread long
// after nobody wants the answer. Work that waits on descriptors adds WakeFd() to its poll
// and wakes the moment the flag is set; other work looks at IsCancelled() at least every
// PollIntervalMs.
class CancelFlag {
public:
    static constexpr int PollIntervalMs = 50;

    CancelFlag();
    ~CancelFlag();

    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;

    void Cancel();
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // Becomes readable once the flag is set; -1 when the system gave no descriptor, in
    // which case waits are cut into slices of PollIntervalMs.
    int WakeFd() const { return m_wakeFd; }

private:
    std::atomic<bool> m_cancelled { false };
    int m_wakeFd;
};
