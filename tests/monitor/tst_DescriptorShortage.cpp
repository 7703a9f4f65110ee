#include "monitor/HttpTester.h"
#include "monitor/PingTester.h"
#include "monitor/SocketTester.h"
#include "platform/HostLookup.h"

#include <QTcpServer>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Takes every descriptor the process may still open, under a low soft limit, and gives
// them back (and the limit) at the end.
class DescriptorsTaken {
public:
    DescriptorsTaken()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                m_error = errno;
                break;
            }
            m_taken.push_back(fd);
        }
    }
    ~DescriptorsTaken()
    {
        for (const int fd : m_taken)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }

    int Error() const { return m_error; }

private:
    rlimit m_saved {};
    std::vector<int> m_taken;
    int m_error = 0;
};

} // namespace

// A check that finds no descriptor is an Error that says so, never a Failure of the host
// nor a misleading reason such as a name that does not resolve.
class TestDescriptorShortage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkSaysWhy_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("TCP") << "TCP";
        QTest::newRow("UDP") << "UDP";
        QTest::newRow("HTTP") << "HTTP";
        QTest::newRow("Ping") << "Ping";
    }

    void checkSaysWhy()
    {
        QFETCH(QString, method);
        QTcpServer server; // the host answers: only the descriptor is missing
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString port = QString::number(server.serverPort());
        CheckFields fields;
        fields.CheckHost = method == QLatin1String("HTTP")
            ? QStringLiteral("http://127.0.0.1:%1/").arg(port)
            : QStringLiteral("127.0.0.1");
        const CancelFlag cancel;
        {
            const DescriptorsTaken taken;
            QCOMPARE(taken.Error(), EMFILE);
            if (method == QLatin1String("TCP"))
                TestTcp(fields, QStringLiteral("TCP ") + port, cancel);
            else if (method == QLatin1String("UDP"))
                TestUdp(fields, QStringLiteral("UDP ") + port);
            else if (method == QLatin1String("HTTP"))
                TestHttp(fields, cancel);
            else
                PingOnce(fields, cancel);
        }
        QCOMPARE(fields.CheckOutcome, int(OutcomeError));
        QCOMPARE(fields.CheckResult, QStringLiteral("Error"));
        QCOMPARE(fields.CheckReason, SystemErrorText(EMFILE));
    }
};

QTEST_GUILESS_MAIN(TestDescriptorShortage)
#include "tst_DescriptorShortage.moc"
