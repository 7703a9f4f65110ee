#include "support/HeldSweepEchoes.h"

#include <QCoreApplication>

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
    std::thread answering([&held, &result] {
        for (int row = 0; row < held.count; ++row)
            held.report(row, result);
    });
    answering.join();
    // The answers were handed over before the join; what reached the sweep's thread is
    // served here, so a result that should have been dropped shows at once.
    QCoreApplication::processEvents();
}
