#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// An ICQ service on loopback that a test scripts: a login server that checks the UIN and
// the password (undoing the client's obfuscation with its own copy of the table) or
// refuses with a code, and a session server that goes through the login exchange, records
// what the client sends and pushes messages, requests, a disconnect or raw bytes.
class FakeOscarServer : public QObject {
    Q_OBJECT

public:
    struct Message {
        QString uin;
        QString text;
    };

    FakeOscarServer(quint32 uin, const QByteArray& password, QObject* parent = nullptr);

    quint16 LoginPort() const { return m_login.serverPort(); }

    // Scripting, before the client logs in.
    void RefuseLogins(quint16 code) { m_refuseCode = code; }
    // Accepts the login connection and never says a word.
    void SetSilent(bool silent) { m_silent = silent; }
    void RejectMessagesTo(const QString& uin, quint16 code) { m_rejected.insert(uin, code); }
    void AddOfflineMessage(quint32 from, const QString& text);

    // Pushes to the session of the latest client.
    void PushMessage(const QString& from, const QString& text);
    void PushAuthRequest(const QString& from, const QString& reason);
    void PushAddedYou(const QString& from);
    // A closing frame with a reason code and its description (none when empty).
    void Disconnect(quint16 code, const QString& description);
    // Closes the session's socket without a closing frame.
    void DropSession();
    void SendRaw(const QByteArray& bytes);

    // What the client did.
    QList<Message> Messages;
    QStringList LoginUins;
    int Sessions = 0;
    // Connections to the login port made, and those the client has closed again.
    int LoginConnections = 0;
    int LoginConnectionsClosed = 0;
    int KeepAlives = 0;
    int LogOffFrames = 0;
    bool OfflineDeleted = false;
    quint32 Status = 0xFFFFFFFF;

    bool SessionUp() const
    {
        return m_session && m_session->state() == QAbstractSocket::ConnectedState;
    }

Q_SIGNALS:
    void SessionReady();
    void MessageArrived();
    void LogOffArrived();

private:
    void OnLoginConnection();
    void OnSessionConnection();
    void ReadLogin(QTcpSocket* socket);
    void ReadSession(QTcpSocket* socket);
    void HandleSessionSnac(QTcpSocket* socket, const QByteArray& data);
    void SendFlap(QTcpSocket* socket, quint8 channel, const QByteArray& data);
    void SendSnac(QTcpSocket* socket, quint16 family, quint16 subtype, quint32 requestId,
        const QByteArray& data);
    void SendMeta(QTcpSocket* socket, quint16 type, const QByteArray& body);

    quint32 m_uin;
    QByteArray m_password;
    quint16 m_refuseCode = 0;
    bool m_silent = false;
    QMap<QString, quint16> m_rejected;
    QList<QByteArray> m_offline;
    QTcpServer m_login;
    QTcpServer m_bos;
    QPointer<QTcpSocket> m_session;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    quint16 m_sequence = 100;
};
