#include "monitor/EchoEngine.h"
#include "monitor/LookupPool.h"
#include "platform/SocketLayer.h"
#include "support/HeldSweepEchoes.h"
#include "support/TestNetwork.h"
#include "tools/RangeSweep.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

const QRegularExpression OkText(QStringLiteral("^OK \\(\\d+ ms\\)$"));
const RangePingResult Ok { QStringLiteral("OK (1 ms)"), true };

// A sweep over an echo engine and look-up pool of its own, as the program's dialog has
// over the monitor's, with its results and settling recorded.
struct EngineSweep {
    EchoEngine engine;
    LookupPool lookups;
    EngineSweepEchoes echoes { engine, lookups };
    RangeSweep sweep { echoes };
    QSignalSpy answered { &sweep, &RangeSweep::Answered };
    QSignalSpy settled { &sweep, &RangeSweep::Settled };

    // Each row's result, once every row has one.
    QList<RangePingResult> Results() const
    {
        QList<RangePingResult> results(answered.size());
        for (const QList<QVariant>& signal : answered)
            results[signal.at(0).toInt()] = signal.at(1).value<RangePingResult>();
        return results;
    }
};

} // namespace

class TestRangeSweep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("single address") << "10.0.0.5-5" << true << QStringList { "10.0.0.5" };
        QTest::newRow("end below start") << "10.0.0.9-5" << true << QStringList {};
        QTest::newRow("three") << "192.168.1.253-255" << true
                               << QStringList { "192.168.1.253", "192.168.1.254", "192.168.1.255" };
        QTest::newRow("prefix kept as typed")
            << "010.00.7.0-1" << true << QStringList { "010.00.7.0", "010.00.7.1" };
        QTest::newRow("end above 255") << "10.0.0.1-256" << false << QStringList {};
        QTest::newRow("missing fields") << "10.0.0" << false << QStringList {};
        QTest::newRow("letter in a byte") << "10.0.x.1-5" << false << QStringList {};
        QTest::newRow("no end") << "10.0.0.1" << false << QStringList {};
        QTest::newRow("byte above 255") << "10.300.0.1-2" << false << QStringList {};
        QTest::newRow("negative") << "10.0.0.-1-2" << false << QStringList {};
        QTest::newRow("empty") << "" << false << QStringList {};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<QStringList> addresses = ParseAddressRange(text);
        QCOMPARE(addresses.has_value(), valid);
        if (valid)
            QTEST(*addresses, "addresses");
    }

    void defaultRange()
    {
        const std::optional<QStringList> addresses = ParseAddressRange("127.0.0.1-255");
        QVERIFY(addresses);
        QCOMPARE(addresses->size(), 255);
        QCOMPARE(addresses->first(), QStringLiteral("127.0.0.1"));
        QCOMPARE(addresses->last(), QStringLiteral("127.0.0.255"));
    }

    // Every loopback address answers; each result arrives once, on this thread.
    void loopbackSweep()
    {
        SKIP_WITHOUT_ECHO();
        EngineSweep s;
        const QStringList addresses = *ParseAddressRange("127.0.0.1-100");
        s.sweep.Start(addresses);
        QVERIFY(s.settled.wait(10000));
        QCOMPARE(s.answered.size(), addresses.size());
        QSet<int> rows;
        for (const QList<QVariant>& signal : s.answered)
            rows.insert(signal.at(0).toInt());
        QCOMPARE(rows.size(), addresses.size());
        for (const RangePingResult& result : s.Results()) {
            QVERIFY2(OkText.match(result.Text).hasMatch(), qPrintable(result.Text));
            QVERIFY(result.Answered);
        }
    }

    // One sweep over addresses that each end their own way, behind a router: every row
    // gets the verdict of its own address, whatever order they end in.
    void pingResults()
    {
        ENTER_TEST_NETWORK();
        SKIP_WITHOUT_ECHO();
        EngineSweep s;
        const QStringList addresses { TestNetwork::RouterBlackhole, TestNetwork::RouterAddress,
            TestNetwork::RouterUnreachable, "orvane-sweep.invalid" };
        const QStringList texts { "Failure", "OK", "Failure", "Error" };
        s.sweep.Start(addresses);
        QVERIFY(s.settled.wait(10000));
        QCOMPARE(s.answered.size(), addresses.size());
        const QList<RangePingResult> results = s.Results();
        for (int row = 0; row < addresses.size(); ++row) {
            QVERIFY2(results[row].Text.startsWith(texts[row]),
                qPrintable(addresses[row] + ": " + results[row].Text));
            QCOMPARE(results[row].Answered, texts[row] == "OK");
        }
    }

    void socketLayerFailureIsError()
    {
        EngineSweep s;
        RecordSocketLayerStart(EACCES);
        s.sweep.Start({ "127.0.0.1", "127.0.0.2" });
        RecordSocketLayerStart(0);
        QVERIFY(s.settled.wait(10000));
        QCOMPARE(s.answered.size(), 2);
        for (const RangePingResult& result : s.Results()) {
            QCOMPARE(result.Text, QStringLiteral("Error"));
            QVERIFY(!result.Answered);
        }
    }

    // Cancelling drops the results of echoes still in flight: none arrives, even after
    // they all ended.
    void cancelDropsEchoesInFlight()
    {
        SKIP_WITHOUT_ECHO();
        EngineSweep s;
        s.sweep.Start(*ParseAddressRange("127.0.0.1-50"));
        s.sweep.Cancel();
        // A fresh sweep on the same engine settles after the first one's echoes ended.
        RangeSweep later(s.echoes);
        QSignalSpy settled(&later, &RangeSweep::Settled);
        later.Start(*ParseAddressRange("127.0.0.1-50"));
        QVERIFY(settled.wait(10000));
        QCOMPARE(s.answered.size(), 0);
    }

    void heldResults_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("arrive in order") << false;
        QTest::newRow("after a cancel reach nobody") << true;
    }

    void heldResults()
    {
        QFETCH(bool, cancelled);
        HeldSweepEchoes echoes;
        RangeSweep sweep(echoes);
        QSignalSpy answered(&sweep, &RangeSweep::Answered);
        QSignalSpy settled(&sweep, &RangeSweep::Settled);
        sweep.Start({ "10.0.0.1", "10.0.0.2" });
        if (cancelled)
            sweep.Cancel();
        QCOMPARE(echoes.Cancelled(0), cancelled);
        echoes.AnswerAll(0, Ok);
        if (!cancelled)
            QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(answered.size(), cancelled ? 0 : 2);
        QCOMPARE(settled.size(), cancelled ? 0 : 1);
        for (int i = 0; i < answered.size(); ++i)
            QCOMPARE(answered.at(i).at(0).toInt(), i);
    }
};

QTEST_GUILESS_MAIN(TestRangeSweep)
#include "tst_RangeSweep.moc"
