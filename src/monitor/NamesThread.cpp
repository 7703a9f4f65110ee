#include "monitor/NamesThread.h"

#include "monitor/MonitorRuntime.h"
#include "monitor/NameLookup.h"

void TNamesThread::Start(
    const std::shared_ptr<MonitorRuntime>& runtime, const QString& host, ItemId item)
{
    runtime->Launch([lookup = TNamesThread(runtime, host, item)]() mutable { lookup.Execute(); });
}

TNamesThread::TNamesThread(
    std::shared_ptr<MonitorRuntime> runtime, const QString& host, ItemId item)
    : m_runtime(std::move(runtime))
    , LookupHost(host)
    , LookupItem(item)
{
}

void TNamesThread::Execute()
{
    LookupName = LookUpName(LookupHost);
    m_runtime->HandOver(
        [this](MonitorOwner& owner) { owner.ApplyLookupName(LookupItem, LookupName); });
}
