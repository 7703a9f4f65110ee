#include "notify/MailAddresses.h"
#include "notify/MailSender.h"
#include "support/SmtpPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Login = QStringLiteral("monitor");
const QString Password = QStringLiteral("s3cret pass");

QStringList Strings(const QJsonValue& value)
{
    QStringList strings;
    for (const QJsonValue& item : value.toArray())
        strings.append(item.toString());
    return strings;
}

// Login attempts as "mechanism accepted|refused".
QStringList LoginAttempts(const SmtpPeer& peer)
{
    QStringList attempts;
    for (const QJsonObject& record : peer.Records()) {
        if (record.value(QStringLiteral("event")) == QStringLiteral("auth")) {
            attempts.append(record.value(QStringLiteral("mechanism")).toString()
                + (record.value(QStringLiteral("accepted")).toBool() ? QStringLiteral(" accepted")
                                                                     : QStringLiteral(" refused")));
        }
    }
    return attempts;
}

} // namespace

class TestMailSender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void splitServer_data();
    void splitServer();
    void splitAddresses_data();
    void splitAddresses();
    void exchange_data();
    void exchange();
    void message_data();
    void message();

private:
    QTemporaryDir m_certificates;
    QString m_trusted;
    QString m_untrusted;
};

void TestMailSender::initTestCase()
{
    QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("other")));
    m_trusted = SmtpPeer::MakeCertificate(m_certificates.filePath(QStringLiteral("server")));
    m_untrusted = SmtpPeer::MakeCertificate(m_certificates.filePath(QStringLiteral("other")));
    QVERIFY2(!m_trusted.isEmpty() && !m_untrusted.isEmpty(), "openssl made no certificate");
}

void TestMailSender::splitServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("no port") << "mail.test"
                             << "mail.test" << 25;
    QTest::newRow("port after a colon") << "mail.test:2525"
                                        << "mail.test" << 2525;
    QTest::newRow("nothing after the colon") << "mail.test:"
                                             << "mail.test" << 25;
    QTest::newRow("blanks") << " 127.0.0.1 : 587 "
                            << "127.0.0.1" << 587;
    QTest::newRow("empty") << ""
                           << "" << 0;
    QTest::newRow("port only") << ":25"
                               << "" << 0;
    QTest::newRow("port not a number") << "mail.test:smtp"
                                       << "" << 0;
    QTest::newRow("port too large") << "mail.test:65536"
                                    << "" << 0;
}

void TestMailSender::splitServer()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);

    const std::optional<MailServerAddress> address = SplitMailServer(server);
    QCOMPARE(address.has_value(), !host.isEmpty());
    if (address) {
        QCOMPARE(address->Host, host);
        QCOMPARE(address->Port, port);
    } else {
        // A server setting that names no server fails the send without any attempt.
        QVERIFY(
            !SendMailMessage({ server, {}, {}, {} }, { {}, QStringLiteral("a@test"), {}, {}, {} }));
    }
}

void TestMailSender::splitAddresses_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("bare") << "ops@test" << QStringList { "ops@test" };
    QTest::newRow("display names")
        << "Ops Desk <ops@test>, <night@test>" << QStringList { "ops@test", "night@test" };
    QTest::newRow("comma inside quotes")
        << "\"Doe, Jane\" <jane@test>,bob@test" << QStringList { "jane@test", "bob@test" };
    QTest::newRow("empty pieces") << " , ops@test ," << QStringList { "ops@test" };
    QTest::newRow("empty") << "" << QStringList {};
}

void TestMailSender::splitAddresses()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, addresses);
    QCOMPARE(SplitMailAddresses(entry), addresses);
}

void TestMailSender::exchange_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QStringList>("mechanisms");
    QTest::addColumn<bool>("requireLogin");
    QTest::addColumn<bool>("refuseEhlo");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QString>("loggedInAs");
    QTest::addColumn<QStringList>("recipients");

    const QStringList all { "CRAM-MD5", "PLAIN", "LOGIN" };
    const QStringList one { "ops@test" };

    QTest::newRow("no TLS, no login offered")
        << false << QStringList {} << false << false << Password << true << "ops@test" << true
        << QStringList {} << "" << one;
    QTest::newRow("CRAM-MD5 first")
        << true << all << false << false << Password << true << "ops@test" << true
        << QStringList { "CRAM-MD5 accepted" } << Login << one;
    QTest::newRow("PLAIN before LOGIN")
        << true << QStringList { "LOGIN", "PLAIN" } << false << false << Password << true
        << "ops@test" << true << QStringList { "PLAIN accepted" } << Login << one;
    QTest::newRow("LOGIN alone") << true << QStringList { "LOGIN" } << false << false << Password
                                 << true << "ops@test" << true << QStringList { "LOGIN accepted" }
                                 << Login << one;
    QTest::newRow("refused login, sent without")
        << true << QStringList { "PLAIN" } << false << false << "wrong" << true << "ops@test"
        << true << QStringList { "PLAIN refused" } << "" << one;
    QTest::newRow("refused login, server insists")
        << true << QStringList { "PLAIN" } << true << false << "wrong" << true << "ops@test"
        << false << QStringList { "PLAIN refused" } << "" << QStringList {};
    QTest::newRow("certificate not trusted")
        << true << all << false << false << Password << false << "ops@test" << false
        << QStringList {} << "" << QStringList {};
    QTest::newRow("EHLO refused, HELO") << true << all << false << true << Password << true
                                        << "ops@test" << true << QStringList {} << "" << one;
    QTest::newRow("two addresses")
        << false << QStringList {} << false << false << QString() << true
        << "\"Doe, Jane\" <jane@test>, bob@test" << true << QStringList {} << ""
        << QStringList { "jane@test", "bob@test" };
    QTest::newRow("first address refused")
        << false << QStringList {} << false << false << QString() << true
        << "refused@test, bob@test" << false << QStringList {} << "" << QStringList {};
}

void TestMailSender::exchange()
{
    QFETCH(bool, tls);
    QFETCH(QStringList, mechanisms);
    QFETCH(bool, requireLogin);
    QFETCH(bool, refuseEhlo);
    QFETCH(QString, password);
    QFETCH(bool, trusted);
    QFETCH(QString, to);
    QFETCH(bool, sent);
    QFETCH(QStringList, attempts);
    QFETCH(QString, loggedInAs);
    QFETCH(QStringList, recipients);

    SmtpPeerOptions options;
    options.CertificateFolder = tls ? QFileInfo(m_trusted).path() : QString();
    options.Login = Login;
    options.Password = Password;
    options.Mechanisms = mechanisms;
    options.RequireLogin = requireLogin;
    options.RefuseEhlo = refuseEhlo;
    options.RefusedRecipients = { QStringLiteral("refused@test") };
    const SmtpPeer peer(options);
    QVERIFY2(!peer.Server().isEmpty(), qPrintable(peer.ErrorText()));

    const SmtpAccount account { peer.Server(), password.isEmpty() ? QString() : Login, password,
        trusted ? m_trusted : m_untrusted };
    const MailMessage message { QStringLiteral("Subject"), to, QStringLiteral("Monitor <mon@test>"),
        QStringLiteral("Body"), {} };
    QCOMPARE(SendMailMessage(account, message), sent);

    QCOMPARE(LoginAttempts(peer), attempts);
    const QList<QJsonObject> messages = peer.Messages();
    QCOMPARE(messages.size(), sent ? 1 : 0);
    if (sent) {
        const QJsonObject& received = messages.constFirst();
        QCOMPARE(received.value(QStringLiteral("tls")).toBool(), tls && !refuseEhlo);
        QCOMPARE(received.value(QStringLiteral("login")).toString(), loggedInAs);
        QCOMPARE(
            received.value(QStringLiteral("mail_from")).toString(), QStringLiteral("mon@test"));
        QCOMPARE(Strings(received.value(QStringLiteral("rcpt_tos"))), recipients);
        QCOMPARE(received.value(QStringLiteral("to")).toString(), to);
    }
}

void TestMailSender::message_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");

    QTest::newRow("text") << "Failure: web, HTTP"
                          << "Сервер web недоступен = 503; " + QString(80, u'x') << ""
                          << "text/plain"
                          << "Message text";
    QTest::newRow("empty text gives the HTML part")
        << "Ошибка проверки узла web.test, причина: нет ответа за 1000 мс"
        << ""
        << "<p>x</p>"
        << "text/html"
        << "HTML text";
}

void TestMailSender::message()
{
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, type);
    QFETCH(QString, description);

    const SmtpPeer peer;
    QVERIFY2(!peer.Server().isEmpty(), qPrintable(peer.ErrorText()));
    QVERIFY(SendMailMessage({ peer.Server(), {}, {}, {} },
        { subject, QStringLiteral("ops@test"), QStringLiteral("mon@test"), text, html }));

    const QList<QJsonObject> messages = peer.Messages();
    QCOMPARE(messages.size(), 1);
    const QJsonObject& received = messages.constFirst();
    QCOMPARE(received.value(QStringLiteral("subject")).toString(), subject);
    QCOMPARE(received.value(QStringLiteral("from")).toString(), QStringLiteral("mon@test"));
    QVERIFY(received.value(QStringLiteral("dated")).toBool());

    const QJsonArray parts = received.value(QStringLiteral("parts")).toArray();
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0][QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(parts[1][QStringLiteral("type")].toString(), QStringLiteral("multipart/alternative"));
    QCOMPARE(
        parts[1][QStringLiteral("description")].toString(), QStringLiteral("Multipart message"));
    const QJsonValue body = parts[2];
    QCOMPARE(body[QStringLiteral("type")].toString(), type);
    QCOMPARE(body[QStringLiteral("description")].toString(), description);
    QCOMPARE(body[QStringLiteral("disposition")].toString(), QStringLiteral("inline"));
    QCOMPARE(body[QStringLiteral("encoding")].toString(), QStringLiteral("quoted-printable"));
    QCOMPARE(body[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    QCOMPARE(body[QStringLiteral("text")].toString(), text.isEmpty() ? html : text);
}

QTEST_GUILESS_MAIN(TestMailSender)
#include "tst_MailSender.moc"
