#include "support/TestMonitor.h"

#include "config/SettingsFile.h"
#include "config/SettingsStore.h"

#include <QDir>
#include <QTest>

TestMonitor::TestMonitor(const QDateTime& now)
    : clock(now)
{
    QDir().mkpath(DefaultLogPath());
    AppSettingsStore().Update([](AppSettings& settings) {
        settings.TXTLog = true;
        settings.CSVLog = false;
    });
}

bool TestMonitor::Settle(int timeoutMs)
{
    return QTest::qWaitFor([this] { return controller.LiveThreads() == 0; }, timeoutMs);
}

MonitoredItem CheckItem(
    const QString& host, int methodCode, const QString& methodText, int intervalMs, int active)
{
    MonitoredItem item;
    item.Description = item.Host = host;
    item.MethodText = methodText;
    item.MethodCode = methodCode;
    item.Active = active;
    item.IntervalMs = item.CountdownMs = intervalMs;
    return item;
}
