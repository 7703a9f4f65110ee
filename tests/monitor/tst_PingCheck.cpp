#include "config/SettingsStore.h"
#include "monitor/MainThread.h"
#include "support/TestMonitor.h"
#include "support/TestNetwork.h"
#include "support/ThreadCount.h"

#include <QTest>

#include <netdb.h>

class TestPingCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fewHundredItemsInOnePass();
};

// A few hundred Ping items, a fifth of them silent, one a name and one a name nobody
// knows: every item is checked and applied before the next tick would come, and no thread
// waits per check.
void TestPingCheck::fewHundredItemsInOnePass()
{
    ENTER_TEST_NETWORK();
    TestMonitor m(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    AppSettingsStore().Update([](AppSettings& settings) {
        settings.Retries = 4;
        settings.Timeout = 1000;
    });
    constexpr int Answering = 240;
    constexpr int Silent = 60;
    for (int i = 0; i < Answering; ++i)
        m.hosts.Append(PingItem(QStringLiteral("127.1.%1.%2").arg(i / 200).arg(i % 200 + 1)));
    for (int i = 0; i < Silent; ++i)
        m.hosts.Append(PingItem(QStringLiteral("10.201.3.%1").arg(i + 1)));
    m.hosts.Append(PingItem(QStringLiteral("localhost")));
    m.hosts.Append(PingItem(QStringLiteral("orvane-check.invalid")));

    ThreadGrowth threads;
    m.controller.Run();
    QVERIFY(m.Settle(TickMs));
    threads.Stop();
    QVERIFY(!m.controller.FirstPassPending());

    for (int row = 0; row < Answering + Silent + 1; ++row) {
        const MonitoredItem item = m.Item(row);
        const bool answers = row < Answering || row == Answering + Silent;
        QVERIFY2(item.OkCount == (answers ? 1u : 0u), qPrintable(item.Host));
        QVERIFY2(item.FailureCount == (answers ? 0u : 1u), qPrintable(item.Host));
        QCOMPARE(item.Result.startsWith(QStringLiteral("OK (")), answers);
        if (!answers)
            QCOMPARE(item.Result, QStringLiteral("Failure"));
    }
    const MonitoredItem unknown = m.Item(Answering + Silent + 1);
    QCOMPARE(unknown.ErrorCount, 1u);
    QCOMPARE(unknown.Result, QStringLiteral("Error"));
    QCOMPARE(m.events.Count(), Silent + 1);
    // The pass, the engine and a few look-up threads, not one per check.
    QVERIFY2(
        threads.Added() <= 6, qPrintable(QStringLiteral("%1 threads more").arg(threads.Added())));
}

QTEST_GUILESS_MAIN(TestPingCheck)
#include "tst_PingCheck.moc"
