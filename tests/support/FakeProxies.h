#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// Proxies on loopback: each answers its handshake, connects to the target the client
// named and relays bytes both ways. They record what the client asked for, so a test can
// tell the traffic went through them.
class FakeProxy : public QObject {
    Q_OBJECT

public:
    ~FakeProxy() override;

    quint16 Port() const { return m_server.serverPort(); }

    // "host:port" of the last tunnel the client asked for.
    QString Target;
    int Tunnels = 0;

protected:
    enum class Step { NeedMore, Connect, Refuse };

    struct Handshake {
        QByteArray buffer;
        int stage = 0;
        QString host;
        quint16 port = 0;
    };

    FakeProxy();
    // Reads what the client sent so far (and answers the stages that need an answer).
    virtual Step Advance(QTcpSocket* client, Handshake& handshake) = 0;
    virtual QByteArray GrantReply() const = 0;
    virtual QByteArray RefuseReply() const = 0;

private:
    void OnConnection();
    void Tunnel(QTcpSocket* client, const Handshake& handshake);

    QTcpServer m_server;
};

// HTTP CONNECT, as HTTP and HTTPS proxies do it (no TLS to the proxy).
class FakeHttpConnectProxy final : public FakeProxy {
public:
    // The Proxy-Authorization header of the last request, if any.
    QByteArray Authorization;

protected:
    Step Advance(QTcpSocket* client, Handshake& handshake) override;
    QByteArray GrantReply() const override;
    QByteArray RefuseReply() const override;
};

class FakeSocks4Proxy final : public FakeProxy {
public:
    QByteArray UserId;

protected:
    Step Advance(QTcpSocket* client, Handshake& handshake) override;
    QByteArray GrantReply() const override;
    QByteArray RefuseReply() const override;
};

// SOCKS5 without authentication, or with username and password when they are set.
class FakeSocks5Proxy final : public FakeProxy {
public:
    FakeSocks5Proxy(const QByteArray& user = {}, const QByteArray& password = {});

    bool Authenticated = false;

protected:
    Step Advance(QTcpSocket* client, Handshake& handshake) override;
    QByteArray GrantReply() const override;
    QByteArray RefuseReply() const override;

private:
    QByteArray m_user;
    QByteArray m_password;
};
