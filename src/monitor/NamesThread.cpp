#include "monitor/NamesThread.h"

#include "monitor/LookupPool.h"
#include "monitor/MonitorRuntime.h"
#include "monitor/NameLookup.h"

void TNamesThread::Start(
    const std::shared_ptr<MonitorRuntime>& runtime, const QString& host, ItemId item)
{
    if (!runtime->BeginWork())
        return;
    const bool queued = runtime->Lookups().Submit(
        [runtime, host, item] {
            const QString name = LookUpName(host);
            runtime->PostToOwnerAndEndWork(
                [item, name](MonitorOwner& owner) { owner.ApplyLookupName(item, name); });
        },
        [runtime] { runtime->EndWork(); });
    if (!queued)
        runtime->EndWork();
}
