#include "monitor/MainThread.h"
#include "support/LoopbackPort.h"
#include "support/TestHttpServer.h"
#include "support/TestMonitor.h"
#include "support/ThreadCount.h"

#include <QTest>

class TestScanThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manyConnectAndHttpChecksOnFewThreads();
};

// Hundreds of TCP, UDP and HTTP checks at once all end in their pass with the outcome of
// their own item, while the threads stay few: the checks wait on the engines' threads.
void TestScanThread::manyConnectAndHttpChecksOnFewThreads()
{
    TestHttpServer http;
    QVERIFY(http.IsListening());
    LoopbackPort listening(4096);
    LoopbackPort closed(std::nullopt);
    QVERIFY(listening.Port() != 0 && closed.Port() != 0);

    TestMonitor m(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    constexpr int PerKind = 100;
    for (int i = 0; i < PerKind; ++i) {
        m.hosts.Append(CheckItem(QStringLiteral("127.0.0.1"), CheckMethodTcp,
            QStringLiteral("TCP ") + listening.PortText()));
        m.hosts.Append(CheckItem(QStringLiteral("127.0.0.1"), CheckMethodTcp,
            QStringLiteral("TCP ") + closed.PortText()));
        m.hosts.Append(
            CheckItem(QStringLiteral("127.0.0.1"), CheckMethodUdp, QStringLiteral("UDP 9")));
        m.hosts.Append(CheckItem(http.Url(i % 2 ? QStringLiteral("/status/200")
                                           : QStringLiteral("/status/503")),
            CheckMethodHttp, QStringLiteral("HTTP")));
    }

    ThreadGrowth threads;
    m.controller.Run();
    QVERIFY(m.Settle(TickMs));
    threads.Stop();

    for (int row = 0; row < m.hosts.Count(); ++row) {
        const MonitoredItem item = m.Item(row);
        const bool fails = row % 4 == 1 || (row % 4 == 3 && (row / 4) % 2 == 0);
        QVERIFY2(item.OkCount + item.FailureCount == 1, qPrintable(item.MethodText));
        QCOMPARE(item.FailureCount, fails ? 1u : 0u);
    }
    QVERIFY2(m.Item(3).Result.startsWith(QStringLiteral("Fail 503")), qPrintable(m.Item(3).Result));
    QVERIFY2(m.Item(7).Result.startsWith(QStringLiteral("OK 200")), qPrintable(m.Item(7).Result));
    // The pass, the connect and HTTP engines, and libcurl's resolver threads for the
    // transfers running at once, not one per check.
    QVERIFY2(
        threads.Added() <= 24, qPrintable(QStringLiteral("%1 threads more").arg(threads.Added())));
}

QTEST_GUILESS_MAIN(TestScanThread)
#include "tst_ScanThread.moc"
