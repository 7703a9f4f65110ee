#include "support/HeldSweepEchoes.h"

#include <QTest>

#include <atomic>
#include <thread>

void HeldSweepEchoes::PingAll(
    const QStringList& addresses, std::shared_ptr<const CancelFlag> cancel, Report report)
{
    m_sweeps.push_back({ int(addresses.size()), std::move(cancel), std::move(report) });
}

bool HeldSweepEchoes::Cancelled(int sweep) const
{
    return m_sweeps.at(size_t(sweep)).cancel->IsCancelled();
}

void HeldSweepEchoes::AnswerAll(int sweep, const RangePingResult& result)
{
    const Sweep& held = m_sweeps.at(size_t(sweep));
    std::atomic<bool> done { false };
    std::thread answering([&held, &result, &done] {
        for (int row = 0; row < held.count; ++row)
            held.report(row, result);
        done = true;
    });
    // A hand-over nobody takes would keep the answering thread forever.
    if (!QTest::qWaitFor([&done] { return done.load(); }, 10000))
        qFatal("the sweep's answers were neither taken nor dropped");
    answering.join();
}
