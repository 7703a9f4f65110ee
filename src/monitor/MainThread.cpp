#include "monitor/MainThread.h"

#include "monitor/EchoEngine.h"
#include "monitor/HostList.h"
#include "monitor/MonitorRuntime.h"
#include "monitor/NamesThread.h"
#include "monitor/ScanThread.h"
#include "monitor/UplinkProbe.h"

#include <QScopeGuard>

#include <optional>

bool AdvanceCountdown(MonitoredItem& item, bool firstPass)
{
    bool due = firstPass;
    if (!firstPass && item.CountdownMs <= 0) {
        item.CountdownMs = item.IntervalMs;
        due = true;
    }
    item.CountdownMs -= TickMs;
    return due;
}

bool TMainThread::Start(
    const std::shared_ptr<MonitorRuntime>& runtime, quint64 runEpoch, bool probeUplink)
{
    return runtime->Launch(
        [pass = TMainThread(runtime, runEpoch, probeUplink)]() mutable { pass.Execute(); });
}

TMainThread::TMainThread(
    std::shared_ptr<MonitorRuntime> runtime, quint64 runEpoch, bool probeUplink)
    : m_runtime(std::move(runtime))
    , m_runEpoch(runEpoch)
    , m_probeUplink(probeUplink)
{
}

void TMainThread::Execute()
{
    // The end of the pass re-arms the tick, so it is handed over even when the walk fails:
    // otherwise monitoring would silently stop for good.
    const auto endPass = qScopeGuard([this] {
        m_runtime->HandOver([epoch = m_runEpoch](MonitorOwner& owner) { owner.EndPass(epoch); });
    });
    // The owner waits for this verdict before it lets failing checks alarm, so it comes
    // first, and comes whatever the walk below does.
    if (m_probeUplink)
        StartUplinkProbe(m_runtime);
    // Name look-ups for the active items that have a state start right after the checks.
    for (const MonitoredItem& item : StartChecks())
        TNamesThread::Start(m_runtime, item.Host, item.Id);
}

QList<MonitoredItem> TMainThread::StartChecks()
{
    QList<ItemId> ids;
    QList<MonitoredItem> lookups;
    const EchoEngine::ThreadChannelMemo channelMemo;
    if (!m_runtime->WithHosts([&](HostList& hosts) { ids = hosts.Ids(); }))
        return lookups;
    for (const ItemId id : std::as_const(ids)) {
        if (m_runtime->Cancel().IsCancelled())
            return {};
        std::optional<QString> checkHost;
        m_runtime->WithHosts([&](HostList& hosts) {
            hosts.Update(id, [&](MonitoredItem& item) {
                // Whether an item has a state is taken before this pass's checks can
                // change it, so a first pass after Run looks up no names. Only items that
                // show their name are looked up: for the others the answer would be
                // dropped, after a thread and a DNS query per item and pass.
                if (item.IsActive() && item.StateIcon != OutcomeNone && item.ResolveName == 1)
                    lookups.append(item);
                if (!item.IsActive()) {
                    item.Result = FreezeResultText;
                    item.StateIcon = FrozenStateIcon;
                } else if (AdvanceCountdown(item, m_runtime->FirstPassPending)) {
                    checkHost = item.Host;
                }
            });
        });
        if (checkHost)
            TScanThread::Start(m_runtime, *checkHost, id);
    }
    return lookups;
}
