#include "notify/IcqClient.h"
#include "notify/OscarFrames.h"
#include "support/FakeOscarServer.h"
#include "support/FakeProxies.h"
#include "support/LoopbackPort.h"
#include "support/ManualTimers.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr quint32 OwnUin = 100200;
const QByteArray Password = QByteArrayLiteral("s3cret-pw");

enum class Trouble {
    ServerDisconnect,
    ServerDisconnectWithoutReason,
    DroppedLink,
    BadStartByte,
    Oversized,
    TruncatedSnac,
    BadIncomingMessage,
};

QByteArray Snac(quint16 family, quint16 subtype, const QByteArray& data)
{
    return Oscar::BuildFlap(Oscar::SnacData, 7, Oscar::BuildSnac(family, subtype, 0, data));
}

} // namespace

Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(IcqProxyType)

class TestIcqClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sessionCarriesMessagesBothWays();
    void refusedLogin_data();
    void refusedLogin();
    void troubleAfterLogin_data();
    void troubleAfterLogin();
    void unreachableServerIsAConnectionFailure();
    void silentServerHitsTheLoginLimit();
    void refusedMessageKeepsTheSession();
    void logOffSendsTheClosingFrame();
    void throughProxy_data();
    void throughProxy();
    void proxyRefusal_data();
    void proxyRefusal();

private:
    TICQClient& NewClient(quint16 port, const QByteArray& password = Password);
    // The proxy's user is "monitor".
    void UseProxy(IcqProxyType type, quint16 port, bool auth, const QString& password);
    bool LogIn();
    // Logs in and sees the attempt end as a failure to connect, not as an error.
    void LoginFailsToConnect();

    std::unique_ptr<FakeOscarServer> m_server;
    ManualTimers m_timers;
    std::unique_ptr<TICQClient> m_client;
};

void TestIcqClient::init()
{
    m_server = std::make_unique<FakeOscarServer>(OwnUin, Password);
    m_timers = ManualTimers();
}

void TestIcqClient::cleanup()
{
    m_client.reset();
    m_server.reset();
}

TICQClient& TestIcqClient::NewClient(quint16 port, const QByteArray& password)
{
    m_client = std::make_unique<TICQClient>(m_timers.Factory());
    TICQClient::Properties properties;
    properties.UIN = OwnUin;
    properties.Password = QString::fromUtf8(password);
    properties.ICQServer = QStringLiteral("127.0.0.1");
    properties.ICQPort = port;
    m_client->SetProperties(properties);
    return *m_client;
}

void TestIcqClient::UseProxy(IcqProxyType type, quint16 port, bool auth, const QString& password)
{
    TICQClient::Properties properties = m_client->Props();
    properties.ProxyType = type;
    properties.ProxyHost = QStringLiteral("127.0.0.1");
    properties.ProxyPort = port;
    properties.ProxyAuth = auth;
    properties.ProxyUserID = QStringLiteral("monitor");
    properties.ProxyPass = password;
    m_client->SetProperties(properties);
}

bool TestIcqClient::LogIn()
{
    QSignalSpy login(m_client.get(), &TICQClient::OnLogin);
    QSignalSpy ready(m_server.get(), &FakeOscarServer::SessionReady);
    m_client->Login();
    return login.wait(10000) && (ready.size() == 1 || ready.wait(10000)) && m_client->LoggedIn();
}

void TestIcqClient::LoginFailsToConnect()
{
    QSignalSpy failed(m_client.get(), &TICQClient::OnConnectionFailed);
    QSignalSpy error(m_client.get(), &TICQClient::OnError);
    m_client->Login();
    QVERIFY(failed.wait(10000));
    QCOMPARE(error.size(), 0);
    QVERIFY(!m_client->Connecting());
}

void TestIcqClient::sessionCarriesMessagesBothWays()
{
    m_server->AddOfflineMessage(777, QStringLiteral("while you were away"));
    TICQClient& client = NewClient(m_server->LoginPort());
    QSignalSpy offline(&client, &TICQClient::OnOfflineMsgRecv);
    client.SendMessage(1002, QStringLiteral("dropped: not logged in"));
    QCOMPARE(client.QueuedMessages(), 0);

    QVERIFY(LogIn());
    QCOMPARE(m_server->LoginUins, QStringList { QString::number(OwnUin) });
    QCOMPARE(m_server->Status, TICQClient::StatusOnline);
    QCOMPARE(m_timers.Get(QStringLiteral("login")).active, false);
    QVERIFY(offline.wait(5000) || offline.size() == 1);
    QCOMPARE(offline.first().at(0).toString(), QStringLiteral("777"));
    QCOMPARE(offline.first().at(1).toString(), QStringLiteral("while you were away"));
    QTRY_VERIFY(m_server->OfflineDeleted);

    client.SendMessage(1002, QStringLiteral("Host down \u2013 web01"));
    client.SendMessage(1003, QStringLiteral("Host down \u2013 web01"));
    QTRY_COMPARE(m_server->Messages.size(), 2);
    QCOMPARE(m_server->Messages[0].uin, QStringLiteral("1002"));
    QCOMPARE(m_server->Messages[1].uin, QStringLiteral("1003"));
    QCOMPARE(m_server->Messages[1].text, QStringLiteral("Host down \u2013 web01"));

    QSignalSpy incoming(&client, &TICQClient::OnMessageRecv);
    QSignalSpy auth(&client, &TICQClient::OnAuthRequest);
    QSignalSpy added(&client, &TICQClient::OnAddedYou);
    m_server->PushMessage(
        QStringLiteral("555"), QStringLiteral("<HTML><BODY>is it <B>up</B>?</BODY></HTML>"));
    m_server->PushAuthRequest(QStringLiteral("556"), QStringLiteral("please add me"));
    m_server->PushAddedYou(QStringLiteral("557"));
    QTRY_COMPARE(added.size(), 1);
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(
        incoming.first(), (QVariantList { QStringLiteral("555"), QStringLiteral("is it up?") }));
    QCOMPARE(
        auth.first(), (QVariantList { QStringLiteral("556"), QStringLiteral("please add me") }));
    QCOMPARE(added.first().at(0).toString(), QStringLiteral("557"));

    // An idle session stays up: silence is no failure, and the keep-alive goes out.
    QSignalSpy failed(&client, &TICQClient::OnConnectionFailed);
    QSignalSpy error(&client, &TICQClient::OnError);
    QCOMPARE(m_timers.Get(QStringLiteral("keepalive")).interval, TICQClient::KeepAliveIntervalMs);
    QVERIFY(m_timers.Fire(QStringLiteral("keepalive")));
    QTRY_COMPARE(m_server->KeepAlives, 1);
    QVERIFY(m_timers.Get(QStringLiteral("keepalive")).active);
    QVERIFY(client.LoggedIn());
    QCOMPARE(failed.size() + error.size(), 0);
}

void TestIcqClient::refusedLogin_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<quint16>("refuseCode");
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong password")
        << QByteArray("wrong-pw") << quint16(0)
        << QStringLiteral("Login refused with code 4: Incorrect UIN or password.");
    QTest::newRow("rate limited") << Password << quint16(0x18)
                                  << QStringLiteral(
                                         "Login refused with code 24: Rate limit exceeded. Please "
                                         "try to reconnect in a few minutes.");
    QTest::newRow("unknown code") << Password << quint16(0x99)
                                  << QStringLiteral("Login refused with code 153.");
}

void TestIcqClient::refusedLogin()
{
    QFETCH(QByteArray, password);
    QFETCH(quint16, refuseCode);
    QFETCH(QString, text);

    if (refuseCode)
        m_server->RefuseLogins(refuseCode);
    TICQClient& client = NewClient(m_server->LoginPort(), password);
    QSignalSpy error(&client, &TICQClient::OnError);
    QSignalSpy failed(&client, &TICQClient::OnConnectionFailed);
    client.Login();
    QVERIFY(error.wait(10000));
    QCOMPARE(error.first().at(0).toString(), text);
    QVERIFY(!client.Connecting() && !client.LoggedIn());
    // Once the server has seen the link closed, nothing is left to report a failure.
    QTRY_COMPARE(m_server->LoginConnectionsClosed, 1);
    QCoreApplication::processEvents();
    QCOMPARE(failed.size(), 0);
    QCOMPARE(m_server->Sessions, 0);
}

void TestIcqClient::troubleAfterLogin_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text");

    const QString malformed = QStringLiteral("Malformed data from the server.");
    QTest::newRow("server disconnect")
        << Trouble::ServerDisconnect << "disconnect" << QStringLiteral("Maintenance, back soon");
    QTest::newRow("server disconnect by code")
        << Trouble::ServerDisconnectWithoutReason << "disconnect"
        << QStringLiteral("Another client logged in with this UIN.");
    QTest::newRow("link dropped without a frame") << Trouble::DroppedLink << "failed" << QString();
    QTest::newRow("bad start byte") << Trouble::BadStartByte << "error" << malformed;
    QTest::newRow("oversized frame") << Trouble::Oversized << "error" << malformed;
    QTest::newRow("truncated SNAC") << Trouble::TruncatedSnac << "error" << malformed;
    QTest::newRow("message past its end") << Trouble::BadIncomingMessage << "error" << malformed;
}

void TestIcqClient::troubleAfterLogin()
{
    QFETCH(Trouble, trouble);
    QFETCH(QString, event);
    QFETCH(QString, text);

    TICQClient& client = NewClient(m_server->LoginPort());
    QVERIFY(LogIn());
    QSignalSpy disconnect(&client, &TICQClient::OnServerDisconnect);
    QSignalSpy failed(&client, &TICQClient::OnConnectionFailed);
    QSignalSpy error(&client, &TICQClient::OnError);
    switch (trouble) {
    case Trouble::ServerDisconnect:
        m_server->Disconnect(1, text);
        break;
    case Trouble::ServerDisconnectWithoutReason:
        m_server->Disconnect(1, {});
        break;
    case Trouble::DroppedLink:
        m_server->DropSession();
        break;
    case Trouble::BadStartByte:
        m_server->SendRaw("GET / HTTP/1.0\r\n\r\n");
        break;
    case Trouble::Oversized:
        m_server->SendRaw(QByteArray::fromHex("2a02000bffff") + QByteArray(1000, 'x'));
        break;
    case Trouble::TruncatedSnac:
        m_server->SendRaw(Oscar::BuildFlap(Oscar::SnacData, 9, QByteArray::fromHex("000400")));
        break;
    case Trouble::BadIncomingMessage: {
        // The sender's name claims 200 bytes of a 12-byte body.
        QByteArray data(8, 'c');
        data += QByteArray::fromHex("0001c8313233");
        m_server->SendRaw(Snac(4, 7, data));
        break;
    }
    }
    QTRY_COMPARE(disconnect.size() + failed.size() + error.size(), 1);
    QVERIFY(!client.LoggedIn() && !client.Connecting());
    if (event == u"disconnect")
        QCOMPARE(disconnect.first().at(0).toString(), text);
    else if (event == u"error")
        QCOMPARE(error.first().at(0).toString(), text);
    else
        QCOMPARE(failed.size(), 1);
    // The client closed its end: the server's session goes away.
    QTRY_VERIFY(!m_server->SessionUp());
    QCoreApplication::processEvents();
    QCOMPARE(disconnect.size() + failed.size() + error.size(), 1);
}

void TestIcqClient::unreachableServerIsAConnectionFailure()
{
    LoopbackPort closed(std::nullopt);
    NewClient(closed.Port());
    LoginFailsToConnect();
}

void TestIcqClient::silentServerHitsTheLoginLimit()
{
    m_server->SetSilent(true);
    TICQClient& client = NewClient(m_server->LoginPort());
    QSignalSpy failed(&client, &TICQClient::OnConnectionFailed);
    client.Login();
    QCOMPARE(m_timers.Get(QStringLiteral("login")).interval, 60000);
    // Connected, and the server says nothing: the client waits for the login limit.
    QTRY_COMPARE(m_server->LoginConnections, 1);
    QCoreApplication::processEvents();
    QVERIFY(client.Connecting());
    QCOMPARE(failed.size(), 0);
    QVERIFY(m_timers.Fire(QStringLiteral("login")));
    QCOMPARE(failed.size(), 1);
    QVERIFY(!client.Connecting());
}

void TestIcqClient::refusedMessageKeepsTheSession()
{
    m_server->RejectMessagesTo(QStringLiteral("0"), 0x0004);
    TICQClient& client = NewClient(m_server->LoginPort());
    QVERIFY(LogIn());
    QSignalSpy messageError(&client, &TICQClient::OnMessageError);
    QSignalSpy error(&client, &TICQClient::OnError);
    client.SendMessage(1002, QStringLiteral("first"));
    client.SendMessage(0, QStringLiteral("second"));
    client.SendMessage(1003, QStringLiteral("third"));
    QVERIFY(messageError.wait(5000));
    QCOMPARE(messageError.first().at(0).toString(),
        QStringLiteral("Message to 0 not sent: Recipient is not logged in."));
    QTRY_COMPARE(m_server->Messages.size(), 3);
    QCOMPARE(m_server->Messages[2].uin, QStringLiteral("1003"));
    QVERIFY(client.LoggedIn());
    QCOMPARE(error.size(), 0);
}

void TestIcqClient::logOffSendsTheClosingFrame()
{
    TICQClient& client = NewClient(m_server->LoginPort());
    QVERIFY(LogIn());
    QSignalSpy logOff(&client, &TICQClient::OnLogOff);
    QSignalSpy failed(&client, &TICQClient::OnConnectionFailed);
    client.LogOff();
    QCOMPARE(logOff.size(), 1);
    QVERIFY(!client.LoggedIn());
    QTRY_COMPARE(m_server->LogOffFrames, 1);
    QCOMPARE(failed.size(), 0);
    // Nothing to log off from any more.
    client.LogOff();
    QCOMPARE(logOff.size(), 1);
}

void TestIcqClient::throughProxy_data()
{
    QTest::addColumn<IcqProxyType>("type");
    QTest::addColumn<bool>("auth");

    QTest::newRow("HTTP") << IcqProxyType::P_HTTP << false;
    QTest::newRow("HTTPS") << IcqProxyType::P_HTTPS << false;
    QTest::newRow("SOCKS4 with a user id") << IcqProxyType::P_SOCKS4 << true;
    QTest::newRow("SOCKS5") << IcqProxyType::P_SOCKS5 << false;
    QTest::newRow("SOCKS5 with authentication") << IcqProxyType::P_SOCKS5 << true;
}

void TestIcqClient::throughProxy()
{
    QFETCH(IcqProxyType, type);
    QFETCH(bool, auth);

    std::unique_ptr<FakeProxy> proxy;
    if (type == IcqProxyType::P_SOCKS4)
        proxy = std::make_unique<FakeSocks4Proxy>();
    else if (type == IcqProxyType::P_SOCKS5 && auth)
        proxy = std::make_unique<FakeSocks5Proxy>("monitor", "proxy-pw");
    else if (type == IcqProxyType::P_SOCKS5)
        proxy = std::make_unique<FakeSocks5Proxy>();
    else
        proxy = std::make_unique<FakeHttpConnectProxy>();

    TICQClient& client = NewClient(m_server->LoginPort());
    UseProxy(type, proxy->Port(), auth, QStringLiteral("proxy-pw"));

    QVERIFY(LogIn());
    // The login server and then the session server, both through the proxy.
    QCOMPARE(proxy->Tunnels, 2);
    QVERIFY(proxy->Target.startsWith(QStringLiteral("127.0.0.1:")));
    QVERIFY(proxy->Target != QStringLiteral("127.0.0.1:%1").arg(m_server->LoginPort()));
    client.SendMessage(1002, QStringLiteral("via proxy"));
    QTRY_COMPARE(m_server->Messages.size(), 1);

    if (auto* socks4 = dynamic_cast<FakeSocks4Proxy*>(proxy.get()))
        QCOMPARE(socks4->UserId, QByteArray("monitor"));
    if (auto* socks5 = dynamic_cast<FakeSocks5Proxy*>(proxy.get()))
        QCOMPARE(socks5->Authenticated, auth);
    if (auto* http = dynamic_cast<FakeHttpConnectProxy*>(proxy.get()))
        QVERIFY(http->Authorization.isEmpty());
}

void TestIcqClient::proxyRefusal_data()
{
    QTest::addColumn<IcqProxyType>("type");

    QTest::newRow("SOCKS5 wrong password") << IcqProxyType::P_SOCKS5;
    QTest::newRow("SOCKS4 target unreachable") << IcqProxyType::P_SOCKS4;
    QTest::newRow("HTTP target unreachable") << IcqProxyType::P_HTTP;
}

void TestIcqClient::proxyRefusal()
{
    QFETCH(IcqProxyType, type);

    std::unique_ptr<FakeProxy> proxy;
    if (type == IcqProxyType::P_SOCKS5)
        proxy = std::make_unique<FakeSocks5Proxy>("monitor", "right-pw");
    else if (type == IcqProxyType::P_SOCKS4)
        proxy = std::make_unique<FakeSocks4Proxy>();
    else
        proxy = std::make_unique<FakeHttpConnectProxy>();
    LoopbackPort closed(std::nullopt);
    const quint16 target = type == IcqProxyType::P_SOCKS5 ? m_server->LoginPort() : closed.Port();

    NewClient(target);
    UseProxy(type, proxy->Port(), true, QStringLiteral("wrong-pw"));
    LoginFailsToConnect();
}

QTEST_GUILESS_MAIN(TestIcqClient)
#include "tst_IcqClient.moc"
