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
        RangeSweep sweep(PooledSweepEchoes());
        QSignalSpy answered(&sweep, &RangeSweep::Answered);
        QSignalSpy settled(&sweep, &RangeSweep::Settled);
        const QStringList addresses = *ParseAddressRange("127.0.0.1-100");
        sweep.Start(addresses);
        QVERIFY(settled.wait(10000));
        QCOMPARE(answered.size(), addresses.size());
        QSet<int> rows;
        for (const QList<QVariant>& signal : answered) {
            rows.insert(signal.at(0).toInt());
            const auto result = signal.at(1).value<RangePingResult>();
            QVERIFY2(OkText.match(result.Text).hasMatch(), qPrintable(result.Text));
            QVERIFY(result.Answered);
        }
        QCOMPARE(rows.size(), addresses.size());
    }

    void pingResults_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer") << TestNetwork::RouterBlackhole << "Failure";
        QTest::newRow("unreachable") << TestNetwork::RouterUnreachable << "Failure";
        QTest::newRow("name that does not resolve") << "orvane-sweep.invalid"
                                                    << "Error";
    }

    void pingResults()
    {
        ENTER_TEST_NETWORK();
        QFETCH(QString, address);
        const RangePingResult result = PingRangeAddress(address, CancelFlag());
        QTEST(result.Text, "text");
        QVERIFY(!result.Answered);
    }

    void socketLayerFailureIsError()
    {
        RecordSocketLayerStart(EACCES);
        const RangePingResult result = PingRangeAddress("127.0.0.1", CancelFlag());
        RecordSocketLayerStart(0);
        QCOMPARE(result.Text, QStringLiteral("Error"));
        QVERIFY(!result.Answered);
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
        QCOMPARE(answered.size(), cancelled ? 0 : 2);
        QCOMPARE(settled.size(), cancelled ? 0 : 1);
        for (int i = 0; i < answered.size(); ++i)
            QCOMPARE(answered.at(i).at(0).toInt(), i);
    }
};

QTEST_GUILESS_MAIN(TestRangeSweep)
#include "tst_RangeSweep.moc"
