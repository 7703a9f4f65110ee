#include "config/SettingsStore.h"
#include "monitor/PingTester.h"
#include "platform/HostLookup.h"
#include "platform/IcmpEcho.h"
#include "support/TestHome.h"
#include "support/TestNetwork.h"

#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netdb.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

CheckFields Ping(const QString& host)
{
    CheckFields check;
    check.CheckHost = host;
    PingOnce(check, CancelFlag());
    return check;
}

void SetEchoSettings(int ttl, int timeoutMs)
{
    AppSettingsStore().Update([&](AppSettings& settings) {
        settings.TTL = ttl;
        settings.Timeout = timeoutMs;
    });
}

// Takes CAP_NET_RAW out of the calling thread's effective set (capabilities are per
// thread), as for a user who may not open raw sockets.
bool DropRawSocketCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(CAP_NET_RAW)].effective &= ~CAP_TO_MASK(CAP_NET_RAW);
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

class TestPingTester : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void resultText_data();
    void resultText();
    void requestData_data();
    void requestData();
    void loopbackAnswers_data();
    void loopbackAnswers();
    void unresolvedNameIsError();
    void networkReports_data();
    void networkReports();
    void noSocketIsError();

private:
    std::unique_ptr<TestHome> m_home;
};

void TestPingTester::resultText_data()
{
    QTest::addColumn<int>("roundTripMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("no time") << 0 << "OK (0 ms)";
    QTest::newRow("just under a second") << 999 << "OK (999 ms)";
    QTest::newRow("one second") << 1000 << "OK (1 s)";
    QTest::newRow("seconds round down") << 2999 << "OK (2 s)";
}

void TestPingTester::resultText()
{
    QFETCH(int, roundTripMs);
    QTEST(EchoResultText(roundTripMs), "text");
}

void TestPingTester::requestData_data()
{
    QTest::addColumn<int>("requestSize");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("default") << 32 << QByteArray("\x20\x00\x00\x00", 4);
    QTest::newRow("64") << 64 << QByteArray("\x40\x00\x00\x00", 4);
    QTest::newRow("little-endian") << 0x01020304 << QByteArray("\x04\x03\x02\x01", 4);
}

// The 4 data bytes hold RequestSize, and the echo brings them back unchanged.
void TestPingTester::requestData()
{
    SKIP_WITHOUT_ECHO();
    QFETCH(int, requestSize);
    QFETCH(QByteArray, data);
    const auto bytes = EchoRequestData(requestSize);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), data);

    EchoRequest request;
    request.Address = 0x7f000001;
    request.Data = bytes;
    const EchoReply reply = SendIcmpEcho(request, CancelFlag());
    QCOMPARE(reply.Status, int(IpSuccess));
    QCOMPARE(reply.Data, data);
}

void TestPingTester::loopbackAnswers_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("127.0.0.1") << "127.0.0.1";
    QTest::newRow("another loopback address") << "127.3.2.1";
    QTest::newRow("name") << "localhost";
}

void TestPingTester::loopbackAnswers()
{
    SKIP_WITHOUT_ECHO();
    QFETCH(QString, host);
    const CheckFields check = Ping(host);
    QCOMPARE(check.CheckOutcome, int(OutcomeOK));
    QCOMPARE(check.CheckMethodLabel, QStringLiteral("Ping"));
    QVERIFY2(QRegularExpression(QStringLiteral("^OK \\(\\d+ ms\\)$"))
                 .match(check.CheckResult)
                 .hasMatch(),
        qPrintable(check.CheckResult));
    QCOMPARE(check.CheckReason, QStringLiteral("Status success"));
}

void TestPingTester::unresolvedNameIsError()
{
    const CheckFields check = Ping(QStringLiteral("orvane-check.invalid"));
    QCOMPARE(check.CheckOutcome, int(OutcomeError));
    QCOMPARE(check.CheckResult, QStringLiteral("Error"));
    QCOMPARE(check.CheckMethodLabel, QStringLiteral("Ping"));
    // The resolver's own words: no such name, or no name server to ask.
    const QStringList resolverTexts { QString::fromLocal8Bit(gai_strerror(EAI_NONAME)),
        QString::fromLocal8Bit(gai_strerror(EAI_AGAIN)) };
    QVERIFY2(resolverTexts.contains(check.CheckReason), qPrintable(check.CheckReason));
}

void TestPingTester::networkReports_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    const struct {
        const char* name;
        const char* host;
        int ttl;
        int outcome;
        const char* reason;
    } cases[] = {
        { "answer across the link", TestNetwork::RouterAddress, 128, OutcomeOK, "Status success" },
        { "router: host unreachable", TestNetwork::RouterUnreachable, 128, OutcomeFailure,
            "Destination host unreachable" },
        { "router: prohibited", TestNetwork::RouterProhibited, 128, OutcomeFailure,
            "Destination host unreachable" },
        { "router: no route", TestNetwork::RouterHasNoRoute, 128, OutcomeFailure,
            "Destination network unreachable" },
        { "router: blackhole", TestNetwork::RouterBlackhole, 128, OutcomeFailure,
            "Request timeout" },
        { "TTL low byte 1 runs out", TestNetwork::BeyondRouter, 257, OutcomeFailure,
            "Time to live (TTL) expired in transit" },
        { "own route unreachable", TestNetwork::ClientUnreachable, 128, OutcomeFailure,
            "Destination host unreachable" },
        { "own route missing", TestNetwork::ClientHasNoRoute, 128, OutcomeFailure,
            "Destination network unreachable" },
    };
    for (const bool datagram : { false, true }) {
        for (const auto& row : cases) {
            QTest::addRow("%s, %s", datagram ? "datagram" : "raw", row.name)
                << datagram << row.host << row.ttl << row.outcome << row.reason;
        }
    }
}

// What the network reports about an echo, through either kind of socket.
void TestPingTester::networkReports()
{
    QFETCH(bool, datagram);
    QFETCH(QString, host);
    QFETCH(int, ttl);
    // A network of its own for every case: a router answers a burst of unreachable
    // routes per peer and then only one a second.
    ENTER_TEST_NETWORK();
    const QString group = QString::number(::getgid());
    QVERIFY(testNetwork.SetClientSysctl(QStringLiteral("net.ipv4.ping_group_range"),
        datagram ? group + u' ' + group : QStringLiteral("1 0")));

    EchoRequest probe;
    probe.Address = ntohl(inet_addr(TestNetwork::RouterAddress));
    QCOMPARE(SendIcmpEcho(probe, CancelFlag()).Kind,
        datagram ? EchoSocketKind::Datagram : EchoSocketKind::Raw);

    SetEchoSettings(ttl, 300);
    const CheckFields check = Ping(host);
    QTEST(check.CheckOutcome, "outcome");
    QTEST(check.CheckReason, "reason");
    if (check.CheckOutcome != OutcomeOK)
        QCOMPARE(check.CheckResult, QStringLiteral("Failure"));
}

// Without ping sockets for the group and without the right to raw sockets, a check is an
// Error with the system's reason, not a crash.
void TestPingTester::noSocketIsError()
{
    ENTER_TEST_NETWORK();

    bool dropped = false;
    CheckFields check;
    std::thread unprivileged([&] {
        dropped = DropRawSocketCapability();
        if (dropped)
            check = Ping(QStringLiteral("127.0.0.1"));
    });
    unprivileged.join();
    QVERIFY(dropped);
    QCOMPARE(check.CheckOutcome, int(OutcomeError));
    QCOMPARE(check.CheckResult, QStringLiteral("Error"));
    QCOMPARE(check.CheckReason, QStringLiteral("Operation not permitted"));
}

QTEST_GUILESS_MAIN(TestPingTester)
#include "tst_PingTester.moc"
