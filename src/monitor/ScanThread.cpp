#include "monitor/ScanThread.h"

#include "common/DateTimeText.h"
#include "config/SettingsStore.h"
#include "monitor/HostList.h"
#include "monitor/HttpTester.h"
#include "monitor/MonitorRuntime.h"
#include "monitor/PingTester.h"
#include "monitor/SocketTester.h"

#include <optional>

void TScanThread::Start(
    const std::shared_ptr<MonitorRuntime>& runtime, const QString& host, ItemId item)
{
    runtime->Launch([worker = TScanThread(runtime, host, item)]() mutable { worker.Execute(); });
}

TScanThread::TScanThread(std::shared_ptr<MonitorRuntime> runtime, const QString& host, ItemId item)
    : m_runtime(std::move(runtime))
{
    m_check.CheckHost = host;
    m_check.CheckItem = item;
}

void TScanThread::Execute()
{
    if (!RunCheck())
        return;
    if (!m_runtime->HandOver([this](MonitorOwner& owner) { owner.ApplyOutcome(m_check); }))
        return;
    if (!AppSettingsStore().Current().SendEmail)
        return;
    // The window decides what goes out; the mail servers are talked to from here, so no
    // server and nothing the user opens meanwhile holds the window or the other checks.
    std::function<void()> sending;
    if (m_runtime->HandOver([&](MonitorOwner& owner) { sending = owner.PrepareEmailStep(m_check); })
        && sending)
        sending();
}

bool TScanThread::RunCheck()
{
    std::optional<MonitoredItem> item;
    m_runtime->WithHosts([&](HostList& hosts) { item = hosts.ItemById(m_check.CheckItem); });
    if (!item)
        return false;
    switch (item->MethodCode) {
    case CheckMethodPing:
        return PingWithRetries();
    case CheckMethodHttp:
        TestHttp(m_check, m_runtime->Cancel());
        break;
    case CheckMethodTcp:
        TestTcp(m_check, item->MethodText, m_runtime->Cancel());
        break;
    case CheckMethodUdp:
        TestUdp(m_check, item->MethodText);
        break;
    default:
        return true;
    }
    return !m_runtime->Cancel().IsCancelled();
}

bool TScanThread::PingWithRetries()
{
    const int retries = AppSettingsStore().Current().Retries;
    for (int attempt = 1; attempt <= retries; ++attempt) {
        const QString progress = SendingResultPrefix + QString::number(attempt);
        if (!UpdateItem([&](MonitoredItem& item) { item.Result = progress; }))
            return false;
        PingOnce(m_check, m_runtime->Cancel());
        if (m_runtime->Cancel().IsCancelled())
            return false;
        if (m_check.CheckOutcome == OutcomeOK)
            break;
    }
    if (!m_runtime->Running) {
        // A check made by hand while monitoring is not running shows its own result at
        // once, even when outcome processing then drops it because monitoring was stopped.
        const std::optional<QDateTime> now = m_runtime->Now();
        return now && UpdateItem([&](MonitoredItem& item) {
            item.Result = m_check.CheckResult;
            item.LastCheck = DateTimeText(*now);
        });
    }
    return true;
}

bool TScanThread::UpdateItem(const std::function<void(MonitoredItem&)>& change) const
{
    bool exists = false;
    m_runtime->WithHosts(
        [&](HostList& hosts) { exists = hosts.Update(m_check.CheckItem, change); });
    return exists;
}
