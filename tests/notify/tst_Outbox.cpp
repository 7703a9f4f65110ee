#include "common/ProgramFolder.h"
#include "config/SettingsStore.h"
#include "journal/Journal.h"
#include "notify/GsmModem.h"
#include "notify/Outbox.h"
#include "notify/OutboxTransports.h"
#include "notify/IcqClient.h"
#include "support/FakeModem.h"
#include "support/FakeOscarServer.h"
#include "support/FileSizeLimit.h"
#include "support/FixedClock.h"
#include "support/JournalReader.h"
#include "support/ManualTimers.h"
#include "support/ScriptedTransport.h"
#include "support/SmsPduReader.h"
#include "support/SmtpPeer.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

const QDateTime Start(QDate(2026, 3, 2), QTime(9, 0));
const QString ChildServerVariable = QStringLiteral("ORV_OUTBOX_CHILD_SERVER");

OutboxTexts Texts()
{
    return { QStringLiteral("web1 down"), QStringLiteral("web1 is down: Request timeout"),
        QStringLiteral("SMS: web1 down"), QStringLiteral("ICQ: web1 down") };
}

quint16 ClosedPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

QList<QString> Recipients(const QList<QJsonObject>& messages)
{
    QList<QString> recipients;
    for (const QJsonObject& message : messages)
        recipients.append(message.value(QStringLiteral("to")).toString());
    return recipients;
}

} // namespace

class TestOutbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failoverOrder_data();
    void failoverOrder();
    void waitsGrowUntilGivenUp();
    void uplinkDownHoldsWithoutAttempts();
    void retryNowAndDiscard();
    void storeSkipsATornTail();
    void fullDiskKeepsMessagesInMemory();
    void busyMailServerGetsTheMessageOnce();
    void serverDownAcrossARestart();
    void killDuringASendLosesNothing();
    void killDuringASendChild();
    void failoverToSms();
    void icqWaitsForASession();

private:
    // A new outbox over the program folder's store, as a start of the program makes it.
    Outbox& Restart();
    // Lets the outbox's queued steps run, also those that steps queue.
    static void Settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    void Step(qint64 ms) { m_clock->Set(m_clock->Now().addMSecs(ms)); }
    // Steps the clock to the outbox's next due step and takes it.
    bool StepToTimer();
    void UseMailServer(const QString& server);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<ManualTimers> m_timers;
    std::unique_ptr<OutboxStore> m_store;
    std::unique_ptr<Outbox> m_outbox;
};

void TestOutbox::init()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(QDir().mkpath(DefaultLogPath()));
    AppSettingsStore().Update([](AppSettings& s) {
        s.TXTLog = true;
        s.CSVLog = false;
        s.MailSuccess = true;
        s.MailFailure = true;
        s.Sender = QStringLiteral("monitor@test");
    });
    m_clock = std::make_unique<FixedClock>(Start);
}

void TestOutbox::cleanup()
{
    m_outbox.reset();
    m_store.reset();
    m_timers.reset();
    m_clock.reset();
    m_home.reset();
}

Outbox& TestOutbox::Restart()
{
    m_outbox.reset();
    m_timers = std::make_unique<ManualTimers>();
    m_store = std::make_unique<OutboxStore>(OutboxStore::DefaultPath());
    m_outbox = std::make_unique<Outbox>(*m_store, *m_clock, m_timers->Factory());
    m_outbox->Resume();
    Settle();
    return *m_outbox;
}

bool TestOutbox::StepToTimer()
{
    Settle();
    ManualTimers::Timer& timer = m_timers->Get(QStringLiteral("outbox"));
    if (!timer.active)
        return false;
    Step(timer.interval);
    m_timers->Fire(QStringLiteral("outbox"));
    Settle();
    return true;
}

void TestOutbox::UseMailServer(const QString& server)
{
    AppSettingsStore().Update([&](AppSettings& s) { s.NotifyServer = server; });
}

void TestOutbox::failoverOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<OutboxChannel>>("order");
    const auto Email = OutboxChannel::Email;
    const auto Sms = OutboxChannel::Sms;
    const auto Icq = OutboxChannel::Icq;
    QTest::newRow("default") << "email,sms,icq" << QList { Email, Sms, Icq };
    QTest::newRow("user's order") << " ICQ, email ,sms" << QList { Icq, Email, Sms };
    QTest::newRow("left out and unknown") << "sms,fax,sms" << QList { Sms, Email, Icq };
    QTest::newRow("empty") << "" << QList { Email, Sms, Icq };
}

void TestOutbox::failoverOrder()
{
    QFETCH(QString, text);
    QFETCH(QList<OutboxChannel>, order);
    QCOMPARE(ParseFailoverOrder(text), order);
}

// A channel that keeps refusing: the waits grow as the table says, then settle at 30 min,
// until the message is a day old and given up, journaled once.
void TestOutbox::waitsGrowUntilGivenUp()
{
    Outbox& outbox = Restart();
    ScriptedTransport mail(true);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    outbox.SetRecipients(OutboxChannel::Email, { QStringLiteral("ops@test") });
    outbox.Enqueue(Texts(), { OutboxChannel::Email, OutboxChannel::Sms });
    Settle();
    QCOMPARE(mail.Sent.size(), 1);

    QList<int> waits;
    while (!outbox.Messages().begin()->second.GivenUp) {
        waits.append(m_timers->Get(QStringLiteral("outbox")).interval);
        QVERIFY(StepToTimer());
    }
    QCOMPARE(waits.mid(0, 7), (QList<int> { 30000, 60000, 120000, 300000, 600000, 1800000, 1800000 }));
    // 18.5 min of growing waits, then one attempt every 30 min until 24 h.
    QCOMPARE(mail.Sent.size(), 6 + 47);
    QCOMPARE(m_clock->Now(), Start.addSecs(24 * 3600));
    QVERIFY(!m_timers->Get(QStringLiteral("outbox")).active);

    const OutboxCounters counters = outbox.Counters();
    QCOMPARE(counters.GivenUp, 1u);
    QCOMPARE(counters.Retried, quint64(mail.Sent.size() - 1));
    QCOMPARE(counters.Waiting[int(OutboxChannel::Email)], 0);
    QCOMPARE(counters.GivenUpWaiting, 1);
    QCOMPARE(ReadJournalTexts(MailerJournal).first(),
        QStringLiteral("Message given up after 24 h and 53 attempts: e-mail to ops@test. Last "
                       "error: refused"));

    // A given-up message stays for the user to see, also after a restart.
    QCOMPARE(Restart().Messages().size(), std::size_t(1));
    QVERIFY(m_outbox->Messages().begin()->second.GivenUp);
}

// While the uplink is down, e-mail waits without spending attempts; SMS goes at once.
void TestOutbox::uplinkDownHoldsWithoutAttempts()
{
    Outbox& outbox = Restart();
    ScriptedTransport mail(true);
    ScriptedTransport sms(false);
    mail.Accepts = sms.Accepts = true;
    outbox.SetTransport(OutboxChannel::Email, &mail);
    outbox.SetTransport(OutboxChannel::Sms, &sms);
    outbox.SetRecipients(OutboxChannel::Email, { QStringLiteral("ops@test") });
    outbox.SetRecipients(OutboxChannel::Sms, { QStringLiteral("70000000000") });
    outbox.SetUplinkUp(false);
    outbox.Enqueue(Texts(), { OutboxChannel::Email, OutboxChannel::Sms });
    Settle();
    QCOMPARE(sms.Sent.size(), 1);
    QCOMPARE(sms.Sent.first().Text(), Texts().Sms);

    Step(30 * 60 * 1000);
    outbox.Pump();
    Settle();
    QVERIFY(mail.Sent.isEmpty());
    QCOMPARE(outbox.Messages().begin()->second.Attempts, 0);
    // SMS already carried the alert: nothing to fail over to.
    QCOMPARE(outbox.Counters().FailedOver, 0u);

    outbox.SetUplinkUp(true);
    Settle();
    QCOMPARE(mail.Sent.size(), 1);
    QCOMPARE(mail.Sent.first().Texts.MailSubject, Texts().MailSubject);
    QVERIFY(outbox.Messages().empty());
    QCOMPARE(outbox.Counters().Sent, 2u);
    QCOMPARE(outbox.Counters().Retried, 0u);
}

void TestOutbox::retryNowAndDiscard()
{
    Outbox& outbox = Restart();
    ScriptedTransport icq(true);
    outbox.SetTransport(OutboxChannel::Icq, &icq);
    outbox.SetRecipients(OutboxChannel::Icq, { QStringLiteral("1002"), QStringLiteral("1003") });
    outbox.Enqueue(Texts(), { OutboxChannel::Icq });
    Settle();
    QCOMPARE(icq.Sent.size(), 2);
    const quint64 first = outbox.Messages().begin()->first;
    const quint64 second = outbox.Messages().rbegin()->first;

    outbox.Discard({ first });
    icq.Accepts = true;
    outbox.RetryNow({ second });
    Settle();
    QCOMPARE(icq.Sent.size(), 3);
    QCOMPARE(icq.Sent.last().Recipient, QStringLiteral("1003"));
    QVERIFY(outbox.Messages().empty());
    // Neither comes back at the next start.
    QVERIFY(Restart().Messages().empty());
}

void TestOutbox::storeSkipsATornTail()
{
    OutboxStore store(OutboxStore::DefaultPath());
    OutboxMessage message;
    message.Id = 7;
    message.Alert = 7;
    message.Channel = OutboxChannel::Sms;
    message.Recipient = QStringLiteral("70000000000");
    message.Texts = Texts();
    message.Attempts = 2;
    message.LastError = QStringLiteral("line\nbreak");
    OutboxStore::Messages live { { 7, message } };
    QVERIFY(store.Record({ message }, {}, live));
    // A write cut short by a kill or a full disk.
    QFile file(store.Path());
    QVERIFY(file.open(QIODevice::Append));
    file.write("{\"put\":{\"id\":8,\"chan");
    file.close();

    OutboxStore reread(store.Path());
    const OutboxStore::Messages loaded = reread.Load();
    QCOMPARE(loaded.size(), std::size_t(1));
    QCOMPARE(loaded.at(7), message);
    // The next change rewrites the log rather than appending after the torn line.
    QVERIFY(reread.Record({}, { 7 }, {}));
    QCOMPARE(QFileInfo(store.Path()).size(), 0);
    QCOMPARE(QFileInfo(store.Path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        QFile::Permissions());
}

// A full disk loses no message: it is sent from memory, and the store catches up once
// there is room again.
void TestOutbox::fullDiskKeepsMessagesInMemory()
{
    Outbox& outbox = Restart();
    ScriptedTransport sms(false);
    outbox.SetTransport(OutboxChannel::Sms, &sms);
    outbox.SetRecipients(OutboxChannel::Sms, { QStringLiteral("70000000000") });
    OutboxTexts texts = Texts();
    texts.MailBody = QString(3000, u'x');
    {
        // Room for the journal's lines, not for the message's.
        const FileSizeLimit full(2048);
        outbox.Enqueue(texts, { OutboxChannel::Sms });
        Settle();
    }
    QCOMPARE(sms.Sent.size(), 1);
    QCOMPARE(outbox.Messages().size(), std::size_t(1));
    QVERIFY(ReadJournalTexts(ActionsJournal)
                .first()
                .startsWith(QStringLiteral("Outbox not written, messages kept in memory: ")));

    StepToTimer();
    QCOMPARE(sms.Sent.size(), 2);
    QCOMPARE(Restart().Messages().size(), std::size_t(1));
    QCOMPARE(m_outbox->Messages().begin()->second.Attempts, 2);
}

// A mail server that is busy three times, then takes the message: delivered once.
void TestOutbox::busyMailServerGetsTheMessageOnce()
{
    SmtpPeerOptions options;
    options.RefuseFirst = 3;
    const SmtpPeer peer(options);
    QVERIFY2(!peer.Server().isEmpty(), qPrintable(peer.ErrorText()));
    UseMailServer(peer.Server());
    Outbox& outbox = Restart();
    MailOutboxTransport mail(AppSettingsStore(), &outbox);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    outbox.SetRecipients(OutboxChannel::Email, { QStringLiteral("ops@test") });
    outbox.Enqueue(Texts(), { OutboxChannel::Email });

    for (int attempts = 1; attempts <= 3; ++attempts) {
        QTRY_COMPARE_WITH_TIMEOUT(outbox.Messages().begin()->second.Attempts, attempts, 30000);
        QVERIFY(StepToTimer());
    }
    QTRY_VERIFY_WITH_TIMEOUT(outbox.Messages().empty(), 30000);

    QCOMPARE(peer.Messages().size(), 1);
    QCOMPARE(peer.Messages().first().value(QStringLiteral("subject")).toString(),
        Texts().MailSubject);
    QCOMPARE(outbox.Counters().Sent, 1u);
    QCOMPARE(outbox.Counters().Retried, 3u);
    const QStringList journal = ReadJournalTexts(MailerJournal);
    QCOMPARE(journal.size(), 4);
    QCOMPARE(journal.first(), QStringLiteral("Mail sended. Destination address: ops@test."));
    QVERIFY(journal.last().startsWith(QStringLiteral(
        "Mail sending failure. Destination address: ops@test. Check firewall and SMTP settings.")));
    QVERIFY(Restart().Messages().empty());
}

// The server is away when the alert is made and comes back only after the program was
// restarted: the message is delivered then, once.
void TestOutbox::serverDownAcrossARestart()
{
    const quint16 port = ClosedPort();
    QVERIFY(port != 0);
    UseMailServer(QStringLiteral("127.0.0.1:%1").arg(port));
    {
        Outbox& outbox = Restart();
        MailOutboxTransport mail(AppSettingsStore(), &outbox);
        outbox.SetTransport(OutboxChannel::Email, &mail);
        outbox.SetRecipients(OutboxChannel::Email, { QStringLiteral("ops@test") });
        outbox.Enqueue(Texts(), { OutboxChannel::Email });
        QTRY_COMPARE_WITH_TIMEOUT(outbox.Messages().begin()->second.Attempts, 1, 30000);
        m_outbox.reset();
    }

    SmtpPeerOptions options;
    options.Port = port;
    const SmtpPeer peer(options);
    QVERIFY2(!peer.Server().isEmpty(), qPrintable(peer.ErrorText()));
    Outbox& outbox = Restart();
    MailOutboxTransport mail(AppSettingsStore(), &outbox);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    QCOMPARE(outbox.Messages().size(), std::size_t(1));
    Settle();
    // The wait after the failed attempt holds across the restart.
    QCOMPARE(peer.Messages().size(), 0);
    QVERIFY(StepToTimer());
    QTRY_VERIFY_WITH_TIMEOUT(outbox.Messages().empty(), 30000);
    QCOMPARE(Recipients(peer.Messages()), QList<QString> { QStringLiteral("ops@test") });
}

// The program is killed while the server holds its answer to the first of two messages:
// at the next start both go out; the one under way may arrive twice, never not at all.
void TestOutbox::killDuringASendLosesNothing()
{
    SmtpPeerOptions options;
    options.HoldFirstSeconds = 60;
    const SmtpPeer peer(options);
    QVERIFY2(!peer.Server().isEmpty(), qPrintable(peer.ErrorText()));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildServerVariable, peer.Server());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("killDuringASendChild") });
    QVERIFY(child.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(peer.Messages().size(), 1, 30000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    UseMailServer(peer.Server());
    // The child stamped its messages with the real clock.
    m_clock->Set(QDateTime::currentDateTime().addSecs(60));
    Outbox& outbox = Restart();
    QCOMPARE(outbox.Messages().size(), std::size_t(2));
    MailOutboxTransport mail(AppSettingsStore(), &outbox);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    QTRY_VERIFY_WITH_TIMEOUT(outbox.Messages().empty(), 30000);
    QCOMPARE(Recipients(peer.Messages()),
        (QList<QString> { QStringLiteral("ops@test"), QStringLiteral("ops@test"),
            QStringLiteral("dev@test") }));
}

// The program that the test above kills: it makes an alert for two recipients and sends
// until it is killed.
void TestOutbox::killDuringASendChild()
{
    const QString server = qEnvironmentVariable(ChildServerVariable.toLatin1());
    if (server.isEmpty())
        QSKIP("the program killed by killDuringASendLosesNothing");
    // The parent's program folder.
    m_home.reset();
    UseMailServer(server);
    OutboxStore store(OutboxStore::DefaultPath());
    Outbox outbox(store, SystemClock());
    MailOutboxTransport mail(AppSettingsStore(), &outbox);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    outbox.SetRecipients(
        OutboxChannel::Email, { QStringLiteral("ops@test"), QStringLiteral("dev@test") });
    outbox.Enqueue(Texts(), { OutboxChannel::Email });
    QEventLoop untilKilled;
    QTimer::singleShot(60000, &untilKilled, &QEventLoop::quit);
    untilKilled.exec();
    QFAIL("not killed");
}

// E-mail that cannot go out for 5 min also sends the alert by SMS, once, with the SMS
// template's text; the e-mail goes on waiting.
void TestOutbox::failoverToSms()
{
    UseMailServer(QStringLiteral("127.0.0.1:%1").arg(ClosedPort()));
    const FakeModem fake;
    AppSettingsStore().Update([&](AppSettings& s) { s.Port = fake.DevicePath(); });
    GsmModem modem(AppSettingsStore());
    modem.SetPause([](std::chrono::milliseconds) {});
    modem.OpenGsmPort();
    QTRY_VERIFY(modem.IsConnected());

    Outbox& outbox = Restart();
    MailOutboxTransport mail(AppSettingsStore(), &outbox);
    SmsOutboxTransport sms(modem);
    outbox.SetTransport(OutboxChannel::Email, &mail);
    outbox.SetTransport(OutboxChannel::Sms, &sms);
    outbox.SetRecipients(OutboxChannel::Email, { QStringLiteral("ops@test") });
    outbox.SetRecipients(OutboxChannel::Sms, { QStringLiteral("70000000000") });
    outbox.Enqueue(Texts(), { OutboxChannel::Email });

    // 30 s, 1, 2 min: still within the limit, still e-mail only.
    for (int attempts = 1; attempts <= 3; ++attempts) {
        QTRY_COMPARE_WITH_TIMEOUT(outbox.Messages().begin()->second.Attempts, attempts, 30000);
        QVERIFY(StepToTimer());
    }
    QVERIFY(fake.Received().isEmpty());
    QCOMPARE(m_clock->Now(), Start.addSecs(210));
    QTRY_COMPARE_WITH_TIMEOUT(outbox.Messages().begin()->second.Attempts, 4, 30000);
    // The next step is the failover at 5 min, before the next e-mail attempt.
    QVERIFY(StepToTimer());
    QCOMPARE(m_clock->Now(), Start.addSecs(300));
    QTRY_COMPARE_WITH_TIMEOUT(outbox.Counters().Sent, 1u, 30000);

    QString error;
    const QList<ReadSms> read = ReadSmsPdus(SentPdus(fake.Received()), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().Text, Texts().Sms);
    QCOMPARE(outbox.Counters().FailedOver, 1u);
    QVERIFY(ReadJournalTexts(MailerJournal)
                .contains(QStringLiteral("Not sent by e-mail within 5 min: the alert goes also by "
                                         "SMS to 70000000000.")));
    QCOMPARE(outbox.Messages().size(), std::size_t(1));
    const OutboxMessage& waiting = outbox.Messages().begin()->second;
    QCOMPARE(waiting.Channel, OutboxChannel::Email);
    QVERIFY(waiting.FailedOver);

    // Once only: later waits send no second SMS.
    QVERIFY(StepToTimer());
    QTRY_COMPARE_WITH_TIMEOUT(outbox.Messages().begin()->second.Attempts, 5, 30000);
    QCOMPARE(SentPdus(fake.Received()).size(), 1);
    QCOMPARE(outbox.Counters().FailedOver, 1u);
}

// ICQ messages wait while the client is offline and count as sent once the client has
// written them to the server, in order.
void TestOutbox::icqWaitsForASession()
{
    FakeOscarServer server(4711, "icq-pw");
    ManualTimers clientTimers;
    TICQClient client(clientTimers.Factory());
    TICQClient::Properties properties;
    properties.UIN = 4711;
    properties.Password = QStringLiteral("icq-pw");
    properties.ICQServer = QStringLiteral("127.0.0.1");
    properties.ICQPort = server.LoginPort();
    client.SetProperties(properties);

    Outbox& outbox = Restart();
    IcqOutboxTransport icq(client);
    outbox.SetTransport(OutboxChannel::Icq, &icq);
    outbox.SetRecipients(OutboxChannel::Icq, { QStringLiteral("1002"), QStringLiteral("1003") });
    outbox.Enqueue(Texts(), { OutboxChannel::Icq });
    Settle();
    for (const auto& [id, message] : outbox.Messages()) {
        QCOMPARE(message.Attempts, 1);
        QCOMPARE(message.LastError, IcqOfflineText);
    }

    QSignalSpy login(&client, &TICQClient::OnLogin);
    client.Login();
    QVERIFY(login.wait(10000));
    QVERIFY(StepToTimer());
    QTRY_VERIFY_WITH_TIMEOUT(outbox.Messages().empty(), 10000);
    QTRY_COMPARE(server.Messages.size(), 2);
    QCOMPARE(server.Messages[0].uin, QStringLiteral("1002"));
    QCOMPARE(server.Messages[1].uin, QStringLiteral("1003"));
    QCOMPARE(server.Messages[1].text, Texts().Icq);
    QCOMPARE(outbox.Counters().Sent, 2u);
}

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_Outbox.moc"
