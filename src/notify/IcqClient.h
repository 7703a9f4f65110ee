#pragma once

#include "notify/ChannelTimer.h"
#include "notify/OscarFrames.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QHostAddress;
class QTcpSocket;

// How the client reaches the service: directly or through a proxy (the ICQProxy/Type
// values).
enum class IcqProxyType { P_NONE = 0, P_HTTP = 1, P_HTTPS = 2, P_SOCKS4 = 3, P_SOCKS5 = 4 };

// Our own OSCAR client for one ICQ account. It runs on the thread that owns it, driven by
// its sockets' signals; nothing blocks but the flush of the log-off frame (at most 1 s).
//
// Which event when:
// - OnConnectionFailed: a TCP or proxy failure on the way to the login or session server,
//   a link closed without a closing frame, or a login not completed within 60 s.
// - OnError: a refused login (with the server's reason) or a malformed or oversized frame;
//   the connection is closed before the event.
// - OnServerDisconnect: a closing frame from the session server after login.
// - OnLogOff: only after our own LogOff().
// - OnMessageError: the server refused one outgoing message; the session goes on.
// - OnMessageSent: a queued message went out to the server, in the order they were queued.
class TICQClient : public QObject {
    Q_OBJECT

public:
    // The component's properties, by their names.
    struct Properties {
        quint32 UIN = 0;
        QString Password;
        QString ICQServer = QStringLiteral("login.icq.com");
        quint16 ICQPort = 5190;
        IcqProxyType ProxyType = IcqProxyType::P_NONE;
        QString ProxyHost;
        quint16 ProxyPort = 0;
        bool ProxyAuth = false;
        QString ProxyUserID;
        QString ProxyPass;
    };

    // The fixed properties.
    static constexpr bool ConvertToPlaintext = true;
    static constexpr bool SecureLogin = false;
    static constexpr bool TypingNotifications = false;
    static constexpr bool Avatars = false;
    static constexpr int ConnectionTimeout = 0;
    static constexpr quint16 DirectConnectionFirstPort = 3000;
    static constexpr quint16 DirectConnectionLastPort = 50000;
    // The service's HTTP gateway, which we never use for the link itself.
    static inline const QString HttpGatewayHost = QStringLiteral("http.proxy.icq.com");
    static constexpr quint16 HttpGatewayPort = 80;

    static constexpr quint32 StatusOnline = 0x0000;
    // "No connection time-out" is no promise to hang: a login has this long to complete.
    static constexpr int LoginTimeLimitMs = 60000;
    static constexpr int KeepAliveIntervalMs = 60000;
    static constexpr int MaxQueuedMessages = 10000;
    static constexpr int MaxRateDelayMs = 10000;

    explicit TICQClient(ChannelTimerFactory timers = QtChannelTimers(), QObject* parent = nullptr);
    ~TICQClient() override;

    const Properties& Props() const { return m_props; }
    // Takes effect at the next login.
    void SetProperties(const Properties& properties) { m_props = properties; }

    // Starts a login with the status; a login already under way starts over. The outcome
    // arrives as OnLogin or one of the failure events.
    void Login(quint32 status = StatusOnline);
    // Sends the closing frame when online, flushes it and closes; OnLogOff follows when a
    // session or login attempt was there.
    void LogOff();
    // Queues a plain-text message to the UIN; dropped while not logged in.
    void SendMessage(quint32 uin, const QString& text);

    bool LoggedIn() const { return m_phase == Phase::Online; }
    // A login is under way.
    bool Connecting() const { return m_phase != Phase::Idle && m_phase != Phase::Online; }
    int QueuedMessages() const { return int(m_queue.size()); }

Q_SIGNALS:
    void OnLogin();
    void OnLogOff();
    void OnConnectionFailed();
    void OnError(const QString& text);
    void OnServerDisconnect(const QString& description);
    void OnMessageRecv(const QString& uin, const QString& message);
    void OnOfflineMsgRecv(const QString& uin, const QString& message);
    void OnAddedYou(const QString& uin);
    void OnAuthRequest(const QString& uin, const QString& reason);
    void OnMessageError(const QString& text);
    void OnMessageSent(quint32 uin);

private:
    enum class Phase {
        Idle,
        AuthConnecting,
        AuthHello,
        AuthReply,
        BosConnecting,
        BosHello,
        BosServerReady,
        BosVersions,
        BosRates,
        Online,
    };
    enum class Failure { ConnectionFailed, Error, ServerDisconnect };

    struct OutgoingMessage {
        quint32 uin = 0;
        QString text;
    };

    void OpenLink(const QString& host, quint16 port, Phase connecting);
    void OnLinkConnected();
    void SendSocks4Request(const QHostAddress& target);
    void OnReadyRead();
    bool ReadSocks4Reply();
    void OnLinkLost();
    void DropSocket();
    void CloseLink();
    void Fail(Failure kind, const QString& text = {});

    void HandleFrame(const Oscar::Flap& frame);
    void HandleAuthReply(const QByteArray& data);
    void HandleBosClose(const QByteArray& data);
    void HandleSnac(const Oscar::Snac& snac);
    bool HandleLoginSnac(const Oscar::Snac& snac);
    bool HandleIncomingMessage(const QByteArray& data);
    bool HandleOldStyleMessage(const QByteArray& uinText, const QByteArray& tlv5);
    bool HandleMetaReply(const QByteArray& data);
    bool HandleMessageError(const Oscar::Snac& snac);
    void FinishLogin(const Oscar::RateInfo& rates);

    void SendFlap(quint8 channel, const QByteArray& data);
    void SendSnac(quint16 family, quint16 subtype, const QByteArray& data);
    void SendMetaRequest(quint16 type);
    void PumpQueue();

    Properties m_props;
    Properties m_session; // the properties of the login under way
    quint32 m_status = StatusOnline;
    Phase m_phase = Phase::Idle;
    QPointer<QTcpSocket> m_socket;
    QString m_targetHost;
    quint16 m_targetPort = 0;
    bool m_awaitingSocks4 = false;
    // Bumped at every new link, so a late host look-up for an old one is ignored.
    quint32 m_linkGeneration = 0;
    Oscar::FlapReader m_reader;
    quint16 m_sequence = 0;
    quint32 m_requestId = 0;
    quint16 m_metaSequence = 0;
    QByteArray m_cookie;

    std::unique_ptr<ChannelTimer> m_loginTimer;
    std::unique_ptr<ChannelTimer> m_keepAliveTimer;

    std::deque<OutgoingMessage> m_queue;
    QTimer m_pacing;
    std::optional<Oscar::RateClass> m_rate;
    quint32 m_rateLevel = 0;
    QElapsedTimer m_sinceLastSend;
    // Recipients of recent messages by request id, to name them in an error reply.
    QMap<quint32, quint32> m_sentTo;
};
