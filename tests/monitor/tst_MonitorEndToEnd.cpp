#include "common/DateTimeText.h"

#include "support/LoopbackPort.h"
#include "support/PrivateNetwork.h"
#include "support/TestHttpServer.h"
#include "support/TestMonitor.h"
#include "support/TestNetwork.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QDateTime CheckTime(QDate(2024, 3, 5), QTime(10, 20, 30));

MonitoredItem Item(const QString& host, int methodCode, const QString& methodText)
{
    MonitoredItem item;
    item.Description = QStringLiteral("as typed");
    item.Host = host;
    item.MethodCode = methodCode;
    item.MethodText = methodText;
    item.Active = 1;
    item.IntervalMs = item.CountdownMs = 15000;
    return item;
}

} // namespace

// Items of every check method, monitored headless against peers on loopback, from Run to
// the item's fields and the events list, and the names that later passes look up.
class TestMonitorEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Name look-ups of hosts outside the hosts file would ask the system's DNS servers;
        // in a namespace of our own they fail at once without leaving the machine. The
        // peers are made after it, inside.
        if (const std::optional<QString> why = EnterPrivateNetwork())
            QSKIP(qPrintable(*why));
        m_http = std::make_unique<TestHttpServer>();
        m_closed = std::make_unique<LoopbackPort>(std::nullopt);
        QVERIFY(m_http->IsListening());
        QVERIFY(m_closed->Port() != 0);
    }

    void cleanupTestCase()
    {
        m_http.reset();
        m_closed.reset();
    }

    void CheckMethods_data()
    {
        const QString open = QString::number(m_http->Port());
        const QString closed = m_closed->PortText();
        const QString inMs = QStringLiteral(" \\(\\d+ ms\\)$");

        QTest::addColumn<MonitoredItem>("item");
        QTest::addColumn<QString>("result"); // a pattern
        QTest::addColumn<int>("stateIcon");
        QTest::addColumn<QString>("event"); // the events row's message; none for OK

        QTest::newRow("ping") << Item("127.0.0.1", CheckMethodPing, "Ping") << "^OK" + inMs
                              << int(OutcomeOK) << QString();
        QTest::newRow("http 200") << Item(m_http->Url("/status/200"), CheckMethodHttp, "HTTP")
                                  << "^OK 200" + inMs << int(OutcomeOK) << QString();
        QTest::newRow("http 404") << Item(m_http->Url("/status/404"), CheckMethodHttp, "HTTP")
                                  << "^Error 404" + inMs << int(OutcomeError)
                                  << "HTTP/1.1 404 Client Error: Not Found";
        QTest::newRow("http 503") << Item(m_http->Url("/status/503"), CheckMethodHttp, "HTTP")
                                  << "^Fail 503" + inMs << int(OutcomeFailure)
                                  << "HTTP/1.1 503 Server Error: Service Unavailable";
        QTest::newRow("tcp listening") << Item("127.0.0.1", CheckMethodTcp, "TCP " + open)
                                       << "^OK" + inMs << int(OutcomeOK) << QString();
        QTest::newRow("tcp closed")
            << Item("127.0.0.1", CheckMethodTcp, "TCP " + closed) << "^Failure$"
            << int(OutcomeFailure) << QString::fromLocal8Bit(std::strerror(ECONNREFUSED));
        QTest::newRow("udp") << Item("127.0.0.1", CheckMethodUdp, "UDP " + closed) << "^OK" + inMs
                             << int(OutcomeOK) << QString();
    }
    void CheckMethods()
    {
        QFETCH(MonitoredItem, item);
        QFETCH(QString, result);
        QFETCH(int, stateIcon);
        QFETCH(QString, event);
        if (item.MethodCode == CheckMethodPing && !EchoUnavailableReason().isEmpty())
            QSKIP(qPrintable(EchoUnavailableReason()));

        TestMonitor m(CheckTime);
        m.hosts.Append(item);
        m.controller.Run();
        QVERIFY(m.Settle());

        const MonitoredItem checked = m.Item(0);
        QVERIFY2(QRegularExpression(result).match(checked.Result).hasMatch(),
            qPrintable(checked.Result));
        QCOMPARE(checked.StateIcon, stateIcon);
        QCOMPARE(checked.LastCheck, DateTimeText(CheckTime));
        QCOMPARE(m.events.Count(), event.isEmpty() ? 0 : 1);
        if (!event.isEmpty())
            QCOMPARE(m.events.Rows().at(0).Message, event);
    }

    // The first pass after Run finds no item with a state and looks up no names; the next
    // one shows the names of the items that ask for them.
    void NamesFollowPasses()
    {
        const QString open = QString::number(m_http->Port());
        TestMonitor m(CheckTime);
        const auto add = [&](MonitoredItem item, int resolveName, int active = 1) {
            item.ResolveName = resolveName;
            item.Active = active;
            return m.hosts.Append(item);
        };
        const ItemId address = add(Item("127.0.0.1", CheckMethodTcp, "TCP " + open), 1);
        const ItemId unnamed = add(Item("127.0.0.5", CheckMethodUdp, "UDP 9"), 1);
        const ItemId url = add(Item(m_http->Url("/status/200"), CheckMethodHttp, "HTTP"), 1);
        const ItemId notAsked = add(Item("127.0.0.1", CheckMethodTcp, "TCP " + open), 0);
        const ItemId frozen = add(Item("127.0.0.1", CheckMethodTcp, "TCP " + open), 1, 0);
        const auto description = [&](ItemId id) { return m.hosts.ItemById(id)->Description; };

        m.controller.Run();
        QVERIFY(m.Settle());
        for (const ItemId id : { address, unnamed, url, notAsked, frozen })
            QCOMPARE(description(id), QStringLiteral("as typed"));

        m.controller.Refresh();
        QVERIFY(m.Settle());
        QCOMPARE(description(address), QStringLiteral("localhost"));
        QCOMPARE(description(unnamed), QStringLiteral("127.0.0.5"));
        QCOMPARE(description(url), NotAvailableText);
        QCOMPARE(description(notAsked), QStringLiteral("as typed"));
        QCOMPARE(description(frozen), QStringLiteral("as typed"));
    }

private:
    std::unique_ptr<TestHttpServer> m_http;
    std::unique_ptr<LoopbackPort> m_closed;
};

QTEST_GUILESS_MAIN(TestMonitorEndToEnd)
#include "tst_MonitorEndToEnd.moc"
