#pragma once

#include "tools/RangeSweep.h"

#include <vector>

// Sweep echoes that answer only when the test says, from a thread of their own as the
// echo engine would. Every sweep started is kept, so a test can answer an old one late.
class HeldSweepEchoes final : public SweepEchoes {
public:
    void PingAll(const QStringList& addresses, std::shared_ptr<const CancelFlag> cancel,
        Report report) override;

    int Sweeps() const { return int(m_sweeps.size()); }
    bool Cancelled(int sweep) const;
    // Answers every address of the sweep with the result, then serves this thread's
    // events once; answers the sweep took may need more of its event loop (QTRY_*).
    void AnswerAll(int sweep, const RangePingResult& result);

private:
    struct Sweep {
        int count = 0;
        std::shared_ptr<const CancelFlag> cancel;
        Report report;
    };
    std::vector<Sweep> m_sweeps;
};
