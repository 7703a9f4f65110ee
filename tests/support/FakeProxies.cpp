#include "support/FakeProxies.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

FakeProxy::FakeProxy()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeProxy::OnConnection);
}

FakeProxy::~FakeProxy() = default;

void FakeProxy::OnConnection()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        auto handshake = std::make_shared<Handshake>();
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client, handshake] {
            if (handshake->stage < 0)
                return;
            handshake->buffer += client->readAll();
            switch (Advance(client, *handshake)) {
            case Step::NeedMore:
                return;
            case Step::Refuse:
                handshake->stage = -1;
                client->write(RefuseReply());
                client->disconnectFromHost();
                return;
            case Step::Connect:
                handshake->stage = -1;
                Tunnel(client, *handshake);
                return;
            }
        });
    }
}

void FakeProxy::Tunnel(QTcpSocket* client, const Handshake& handshake)
{
    Target = handshake.host + u':' + QString::number(handshake.port);
    ++Tunnels;
    auto* upstream = new QTcpSocket(client);
    client->disconnect(this);
    connect(upstream, &QTcpSocket::connected, client, [this, client, upstream] {
        client->write(GrantReply());
        connect(client, &QTcpSocket::readyRead, upstream,
            [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    });
    connect(upstream, &QTcpSocket::errorOccurred, client, [this, client, upstream] {
        if (upstream->state() != QAbstractSocket::ConnectedState) {
            client->write(RefuseReply());
            client->disconnectFromHost();
        }
    });
    upstream->connectToHost(handshake.host, handshake.port);
}

FakeProxy::Step FakeHttpConnectProxy::Advance(QTcpSocket*, Handshake& handshake)
{
    const qsizetype end = handshake.buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return Step::NeedMore;
    const QList<QByteArray> lines = handshake.buffer.left(end).split('\n');
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    Authorization.clear();
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("proxy-authorization:"))
            Authorization = line.mid(line.indexOf(':') + 1).trimmed();
    if (request.size() != 3 || request[0] != "CONNECT")
        return Step::Refuse;
    const qsizetype colon = request[1].lastIndexOf(':');
    handshake.host = QString::fromLatin1(request[1].left(colon));
    handshake.port = request[1].mid(colon + 1).toUShort();
    return Step::Connect;
}

QByteArray FakeHttpConnectProxy::GrantReply() const
{
    return QByteArrayLiteral("HTTP/1.1 200 Connection established\r\n\r\n");
}

QByteArray FakeHttpConnectProxy::RefuseReply() const
{
    return QByteArrayLiteral("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
}

FakeProxy::Step FakeSocks4Proxy::Advance(QTcpSocket*, Handshake& handshake)
{
    const QByteArray& b = handshake.buffer;
    const qsizetype nul = b.indexOf('\0', 8);
    if (b.size() < 9 || nul < 0)
        return Step::NeedMore;
    if (b[0] != 4 || b[1] != 1)
        return Step::Refuse;
    handshake.port = qFromBigEndian<quint16>(b.constData() + 2);
    handshake.host = QHostAddress(qFromBigEndian<quint32>(b.constData() + 4)).toString();
    UserId = b.mid(8, nul - 8);
    return Step::Connect;
}

QByteArray FakeSocks4Proxy::GrantReply() const
{
    return QByteArray("\x00\x5A\0\0\0\0\0\0", 8);
}

QByteArray FakeSocks4Proxy::RefuseReply() const
{
    return QByteArray("\x00\x5B\0\0\0\0\0\0", 8);
}

FakeSocks5Proxy::FakeSocks5Proxy(const QByteArray& user, const QByteArray& password)
    : m_user(user)
    , m_password(password)
{
}

FakeProxy::Step FakeSocks5Proxy::Advance(QTcpSocket* client, Handshake& handshake)
{
    QByteArray& b = handshake.buffer;
    const bool needsAuth = !m_user.isEmpty();
    if (handshake.stage == 0) {
        if (b.size() < 2 || b.size() < 2 + quint8(b[1]))
            return Step::NeedMore;
        const QByteArray methods = b.mid(2, quint8(b[1]));
        b.remove(0, 2 + methods.size());
        const char method = needsAuth ? '\x02' : '\x00';
        if (!methods.contains(method)) {
            client->write(QByteArray("\x05\xFF", 2));
            return Step::Refuse;
        }
        client->write(QByteArray("\x05", 1) + method);
        handshake.stage = needsAuth ? 1 : 2;
    }
    if (handshake.stage == 1) {
        if (b.size() < 2 || b.size() < 3 + quint8(b[1]))
            return Step::NeedMore;
        const int userLength = quint8(b[1]);
        if (b.size() < 3 + userLength + quint8(b[2 + userLength]))
            return Step::NeedMore;
        const QByteArray user = b.mid(2, userLength);
        const QByteArray password = b.mid(3 + userLength, quint8(b[2 + userLength]));
        b.remove(0, 3 + userLength + password.size());
        Authenticated = user == m_user && password == m_password;
        client->write(QByteArray("\x01", 1) + (Authenticated ? '\x00' : '\x01'));
        if (!Authenticated)
            return Step::Refuse;
        handshake.stage = 2;
    }
    if (b.size() < 5)
        return Step::NeedMore;
    const quint8 type = quint8(b[3]);
    qsizetype addressEnd = 0;
    if (type == 1) {
        addressEnd = 8;
        if (b.size() >= addressEnd)
            handshake.host = QHostAddress(qFromBigEndian<quint32>(b.constData() + 4)).toString();
    } else if (type == 3) {
        addressEnd = 5 + quint8(b[4]);
        handshake.host = QString::fromLatin1(b.mid(5, quint8(b[4])));
    } else {
        return Step::Refuse;
    }
    if (b.size() < addressEnd + 2)
        return Step::NeedMore;
    handshake.port = qFromBigEndian<quint16>(b.constData() + addressEnd);
    return Step::Connect;
}

QByteArray FakeSocks5Proxy::GrantReply() const
{
    return QByteArray("\x05\x00\x00\x01\0\0\0\0\0\0", 10);
}

QByteArray FakeSocks5Proxy::RefuseReply() const
{
    return QByteArray("\x05\x01\x00\x01\0\0\0\0\0\0", 10);
}
