#include "monitor/HttpTester.h"

#include "support/PrivateNetwork.h"
#include "support/TestHttpServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestHttpTester : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A request that missed its proxy would ask the system's DNS servers for a name; in a
        // namespace of our own nothing can leave the machine.
        m_privateNetwork = EnterPrivateNetworkOrWarn("the proxy case");
        // Requests go straight to the loopback servers, whatever the environment says.
        qputenv("no_proxy", "*");
        QVERIFY(m_folder.isValid());
        const QString certificate = m_folder.filePath("server.pem");
        const QString key = m_folder.filePath("server.key");
        // A self-signed certificate for 127.0.0.1, which acts as its own CA once trusted.
        const int made = QProcess::execute("openssl",
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1" });
        QCOMPARE(made, 0);
        m_certificate = certificate;
        m_http = std::make_unique<TestHttpServer>();
        m_https = std::make_unique<TestHttpServer>(certificate, key);
        QVERIFY(m_http->IsListening());
        QVERIFY(m_https->IsListening());
    }

    void cleanup() { SetHttpsExtraCaFile({}); }

    void Checks_data()
    {
        const QString inMs = QStringLiteral(" \\(\\d+ ms\\)$");
        const QString anyError = QStringLiteral(".+");
        const QString http = m_http->Url({});
        const QString withoutScheme = http.mid(QStringLiteral("http://").size());

        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("checkHost"); // CheckHost afterwards
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<QString>("result"); // a pattern
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason"); // a pattern

        const auto row = [](const char* name, const QString& host, const QString& result,
                             int outcome, const QString& reason) {
            QTest::newRow(name) << host << host << QString() << false << result << outcome
                                << reason;
        };
        row("200", http + "/status/200", "^OK 200" + inMs, OutcomeOK,
            "^HTTP/1\\.1 200 Success: OK$");
        row("301 to a 200", http + "/moved", "^OK 200" + inMs, OutcomeOK,
            "^HTTP/1\\.1 200 Success: OK$");
        row("404", http + "/status/404", "^Error 404" + inMs, OutcomeError,
            "^HTTP/1\\.1 404 Client Error: Not Found$");
        row("429 is not listed", http + "/status/429", "^$", OutcomeNone, "^$");
        row("503", http + "/status/503", "^Fail 503" + inMs, OutcomeFailure,
            "^HTTP/1\\.1 503 Server Error: Service Unavailable$");
        row("508 is not listed", http + "/status/508", "^$", OutcomeNone, "^$");
        row("slow answer", http + "/slow", "^OK 200 \\(\\d+ s\\)$", OutcomeOK, "^HTTP/1\\.1 200 ");
        row("body not downloaded", http + "/endless", "^OK 200 ", OutcomeOK, "^HTTP/1\\.1 200 ");
        row("body never sent", http + "/silent-body", "^OK 200" + inMs, OutcomeOK,
            "^HTTP/1\\.1 200 ");
        row("scheme in capitals kept", "HTTP" + http.mid(4) + "/status/200", "^OK 200", OutcomeOK,
            "^HTTP/1\\.1 200 ");
        row("refused", "http://127.0.0.1:1/", "^Error$", OutcomeError, anyError);
        row("not a web address", "file:///etc/hostname", "^Error$", OutcomeError, anyError);
        row("certificate not trusted", m_https->Url("/status/200"), "^Error$", OutcomeError,
            "certificate");

        QTest::newRow("no scheme")
            << withoutScheme + "/status/404" << http + "/status/404" << QString() << false
            << "^Error 404" + inMs << int(OutcomeError) << "^HTTP/1\\.1 404 ";
        QTest::newRow("certificate trusted")
            << m_https->Url("/status/200") << m_https->Url("/status/200") << QString() << true
            << "^OK 200" + inMs << int(OutcomeOK) << "^HTTP/1\\.1 200 Success: OK$";
        // The proxy answers for a name that does not exist, so only it can have answered.
        QTest::newRow("proxy from the environment")
            << "http://orvane-test.invalid/status/201"
            << "http://orvane-test.invalid/status/201" << http << false << "^OK 201" + inMs
            << int(OutcomeOK) << "^HTTP/1\\.1 201 Success: Created$";
    }
    void Checks()
    {
        QFETCH(QString, host);
        QFETCH(QString, checkHost);
        QFETCH(QString, proxy);
        QFETCH(bool, trustTestCa);
        QFETCH(QString, result);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        if (!proxy.isEmpty() && !m_privateNetwork)
            QSKIP("needs a private network namespace (root)");
        if (trustTestCa)
            SetHttpsExtraCaFile(m_certificate);
        if (!proxy.isEmpty()) {
            qputenv("http_proxy", proxy.toLatin1());
            qunsetenv("no_proxy");
        }

        CheckFields fields;
        fields.CheckHost = host;
        TestHttp(fields, CancelFlag());
        qunsetenv("http_proxy");
        qputenv("no_proxy", "*");

        QCOMPARE(fields.CheckMethodLabel, QStringLiteral("HTTP"));
        QCOMPARE(fields.CheckHost, checkHost);
        QVERIFY2(QRegularExpression(result).match(fields.CheckResult).hasMatch(),
            qPrintable(fields.CheckResult));
        QVERIFY2(QRegularExpression(reason).match(fields.CheckReason).hasMatch(),
            qPrintable(fields.CheckReason));
        QCOMPARE(fields.CheckOutcome, outcome);
    }

    // A transfer gives up once checks are cancelled, instead of waiting for the answer.
    void CancelEndsTransfer()
    {
        CancelFlag cancel;
        cancel.Cancel();
        CheckFields fields;
        fields.CheckHost = m_http->Url("/slow");
        TestHttp(fields, cancel);
        QCOMPARE(fields.CheckResult, QStringLiteral("Error"));
        QCOMPARE(fields.CheckOutcome, int(OutcomeError));
    }

    void RequestAsksForFreshCopy()
    {
        CheckFields fields;
        fields.CheckHost = m_http->Url("/status/200");
        TestHttp(fields, CancelFlag());
        const QByteArray head = m_http->LastRequestHead();
        QVERIFY2(head.startsWith("GET /status/200 HTTP/1.1\r\n"), head.constData());
        for (const char* header : { "\r\nUser-Agent: InetURL:/1.1", "\r\nCache-Control: no-cache",
                 "\r\nPragma: no-cache" })
            QVERIFY2(head.contains(header), header);
    }

private:
    bool m_privateNetwork = false;
    QTemporaryDir m_folder;
    QString m_certificate;
    std::unique_ptr<TestHttpServer> m_http;
    std::unique_ptr<TestHttpServer> m_https;
};

QTEST_GUILESS_MAIN(TestHttpTester)
#include "tst_HttpTester.moc"
