#include "notify/IcqClient.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpSocket>

using namespace Oscar;

namespace {

// What we tell the service about ourselves at login.
const QByteArray ClientName
    = QByteArrayLiteral("ICQ Inc. - Product of ICQ (TM).2003b.5.56.1.3916.85");
constexpr quint16 ClientId = 0x010A;
constexpr quint16 ToolId = 0x0110;
constexpr quint16 ToolVersion = 0x047B;

// The families we use, with the versions we speak.
constexpr std::pair<quint16, quint16> Families[] = {
    { 0x0001, 4 },
    { 0x0013, 4 },
    { 0x0002, 1 },
    { 0x0003, 1 },
    { 0x0015, 1 },
    { 0x0004, 1 },
    { 0x0009, 1 },
};

constexpr quint16 MetaOfflineRequest = 0x003C;
constexpr quint16 MetaOfflineDelete = 0x003E;
constexpr quint16 MetaOfflineMessage = 0x0041;
constexpr quint16 MetaOfflineEnd = 0x0042;

constexpr quint8 OldStylePlain = 0x01;
constexpr quint8 OldStyleAuthRequest = 0x06;
constexpr quint8 OldStyleAddedYou = 0x0C;

const QString MalformedText = QStringLiteral("Malformed data from the server.");

QByteArray FlapVersion()
{
    QByteArray data;
    AppendU32(data, 1);
    return data;
}

// Old-style message texts end with a NUL and join their fields with 0xFE.
QString OldStyleText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    if (text.endsWith('\0'))
        text.chop(1);
    return QString::fromUtf8(text);
}

} // namespace

TICQClient::TICQClient(ChannelTimerFactory timers, QObject* parent)
    : QObject(parent)
    , m_loginTimer(timers(u"login"))
    , m_keepAliveTimer(timers(u"keepalive"))
{
    m_loginTimer->OnTimeout = [this] {
        if (Connecting())
            Fail(Failure::ConnectionFailed);
    };
    m_keepAliveTimer->OnTimeout = [this] {
        if (!LoggedIn())
            return;
        SendFlap(KeepAlive, {});
        m_keepAliveTimer->Start(KeepAliveIntervalMs);
    };
    m_pacing.setSingleShot(true);
    connect(&m_pacing, &QTimer::timeout, this, &TICQClient::PumpQueue);
}

TICQClient::~TICQClient()
{
    CloseLink();
}

void TICQClient::Login(quint32 status)
{
    CloseLink();
    m_status = status;
    m_session = m_props;
    m_queue.clear();
    m_sentTo.clear();
    m_rate.reset();
    m_sequence = quint16(QRandomGenerator::global()->bounded(0x8000));
    m_loginTimer->Start(LoginTimeLimitMs);
    OpenLink(m_session.ICQServer, m_session.ICQPort, Phase::AuthConnecting);
}

void TICQClient::LogOff()
{
    if (m_phase == Phase::Idle)
        return;
    if (m_phase == Phase::Online && m_socket) {
        SendFlap(CloseConnection, {});
        // Our own closing is no lost link; and the socket closes gracefully, as an abort
        // could make the server drop the frame unread.
        QTcpSocket* socket = m_socket;
        socket->disconnect(this);
        m_socket = nullptr;
        // The frame has to leave before the event loop ends at quit.
        if (socket->bytesToWrite() > 0)
            socket->waitForBytesWritten(1000);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }
    CloseLink();
    Q_EMIT OnLogOff();
}

void TICQClient::SendMessage(quint32 uin, const QString& text)
{
    if (!LoggedIn() || int(m_queue.size()) >= MaxQueuedMessages)
        return;
    m_queue.push_back({ uin, text });
    PumpQueue();
}

void TICQClient::OpenLink(const QString& host, quint16 port, Phase connecting)
{
    DropSocket();
    ++m_linkGeneration;
    m_reader.Clear();
    m_phase = connecting;
    m_targetHost = host;
    m_targetPort = port;
    m_awaitingSocks4 = false;

    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    const QString proxyUser = m_session.ProxyAuth ? m_session.ProxyUserID : QString();
    const QString proxyPass = m_session.ProxyAuth ? m_session.ProxyPass : QString();
    switch (m_session.ProxyType) {
    case IcqProxyType::P_HTTP:
    case IcqProxyType::P_HTTPS:
        // Both tunnel with CONNECT over plain TCP to the proxy.
        socket->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_session.ProxyHost,
            m_session.ProxyPort, proxyUser, proxyPass));
        break;
    case IcqProxyType::P_SOCKS5:
        socket->setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, m_session.ProxyHost,
            m_session.ProxyPort, proxyUser, proxyPass));
        break;
    case IcqProxyType::P_NONE:
    case IcqProxyType::P_SOCKS4:
        socket->setProxy(QNetworkProxy::NoProxy);
        break;
    }
    connect(socket, &QTcpSocket::connected, this, &TICQClient::OnLinkConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TICQClient::OnReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &TICQClient::OnLinkLost);
    connect(socket, &QTcpSocket::disconnected, this, &TICQClient::OnLinkLost);
    if (m_session.ProxyType == IcqProxyType::P_SOCKS4)
        socket->connectToHost(m_session.ProxyHost, m_session.ProxyPort);
    else
        socket->connectToHost(host, port);
}

void TICQClient::OnLinkConnected()
{
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (m_session.ProxyType != IcqProxyType::P_SOCKS4) {
        m_phase = m_phase == Phase::AuthConnecting ? Phase::AuthHello : Phase::BosHello;
        return;
    }
    // SOCKS4 carries an IPv4 address only: a host name is looked up here first.
    const QHostAddress literal(m_targetHost);
    if (literal.protocol() == QAbstractSocket::IPv4Protocol) {
        SendSocks4Request(literal);
        return;
    }
    const quint32 generation = m_linkGeneration;
    QHostInfo::lookupHost(m_targetHost, this, [this, generation](const QHostInfo& info) {
        if (generation != m_linkGeneration || !m_socket)
            return;
        for (const QHostAddress& address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                SendSocks4Request(address);
                return;
            }
        }
        Fail(Failure::ConnectionFailed);
    });
}

void TICQClient::SendSocks4Request(const QHostAddress& target)
{
    QByteArray request;
    AppendU8(request, 4);
    AppendU8(request, 1); // CONNECT
    AppendU16(request, m_targetPort);
    AppendU32(request, target.toIPv4Address());
    if (m_session.ProxyAuth)
        request += m_session.ProxyUserID.toUtf8().left(255).replace('\0', "");
    AppendU8(request, 0);
    m_awaitingSocks4 = true;
    m_socket->write(request);
}

bool TICQClient::ReadSocks4Reply()
{
    constexpr int ReplySize = 8;
    if (m_socket->bytesAvailable() < ReplySize)
        return false;
    const QByteArray bytes = m_socket->read(ReplySize);
    ByteReader reply(bytes);
    const quint8 version = reply.U8();
    const quint8 status = reply.U8();
    if (version != 0 || status != 0x5A) {
        Fail(Failure::ConnectionFailed);
        return false;
    }
    m_awaitingSocks4 = false;
    m_phase = m_phase == Phase::AuthConnecting ? Phase::AuthHello : Phase::BosHello;
    return true;
}

void TICQClient::OnReadyRead()
{
    if (!m_socket)
        return;
    if (m_awaitingSocks4 && !ReadSocks4Reply())
        return;
    // Frames are taken one at a time: any of them may end the link.
    const QPointer<QTcpSocket> socket = m_socket;
    constexpr qint64 Chunk = 64 * 1024;
    while (socket == m_socket && m_socket->bytesAvailable() > 0) {
        m_reader.Append(m_socket->read(Chunk));
        Flap frame;
        for (;;) {
            const FlapReader::Result result = m_reader.Next(frame);
            if (result == FlapReader::Result::NeedMore)
                break;
            if (result == FlapReader::Result::Malformed) {
                Fail(Failure::Error, MalformedText);
                return;
            }
            HandleFrame(frame);
            if (socket != m_socket)
                return;
        }
    }
}

void TICQClient::OnLinkLost()
{
    // Our own closing of a link detaches it first, so whatever arrives here is a loss.
    if (m_phase != Phase::Idle)
        Fail(Failure::ConnectionFailed);
}

void TICQClient::DropSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void TICQClient::CloseLink()
{
    DropSocket();
    ++m_linkGeneration;
    m_phase = Phase::Idle;
    m_loginTimer->Stop();
    m_keepAliveTimer->Stop();
    m_pacing.stop();
    m_queue.clear();
    m_reader.Clear();
    m_awaitingSocks4 = false;
}

void TICQClient::Fail(Failure kind, const QString& text)
{
    CloseLink();
    switch (kind) {
    case Failure::ConnectionFailed:
        Q_EMIT OnConnectionFailed();
        break;
    case Failure::Error:
        Q_EMIT OnError(text);
        break;
    case Failure::ServerDisconnect:
        Q_EMIT OnServerDisconnect(text);
        break;
    }
}

void TICQClient::HandleFrame(const Flap& frame)
{
    switch (frame.channel) {
    case NewConnection:
        if (m_phase == Phase::AuthHello) {
            QByteArray login = FlapVersion();
            AppendTlv(login, 0x0001, QByteArray::number(m_session.UIN));
            AppendTlv(login, 0x0002, RoastPassword(m_session.Password.toUtf8()));
            AppendTlv(login, 0x0003, ClientName);
            AppendTlvU16(login, 0x0016, ClientId);
            AppendTlvU16(login, 0x0017, 5);
            AppendTlvU16(login, 0x0018, 37);
            AppendTlvU16(login, 0x0019, 1);
            AppendTlvU16(login, 0x001A, 3828);
            AppendTlvU32(login, 0x0014, 85);
            AppendTlv(login, 0x000F, QByteArrayLiteral("en"));
            AppendTlv(login, 0x000E, QByteArrayLiteral("us"));
            SendFlap(NewConnection, login);
            m_phase = Phase::AuthReply;
        } else if (m_phase == Phase::BosHello) {
            QByteArray hello = FlapVersion();
            AppendTlv(hello, 0x0006, m_cookie);
            SendFlap(NewConnection, hello);
            m_phase = Phase::BosServerReady;
        }
        return;
    case SnacData: {
        const std::optional<Snac> snac = ParseSnac(frame.data);
        if (!snac) {
            Fail(Failure::Error, MalformedText);
            return;
        }
        HandleSnac(*snac);
        return;
    }
    case CloseConnection:
        if (m_phase == Phase::AuthReply || m_phase == Phase::AuthHello)
            HandleAuthReply(frame.data);
        else
            HandleBosClose(frame.data);
        return;
    default:
        // FLAP errors and the server's keep-alives carry nothing for us.
        return;
    }
}

void TICQClient::HandleAuthReply(const QByteArray& data)
{
    const std::optional<TlvChain> tlvs = TlvChain::Parse(data);
    if (!tlvs) {
        Fail(Failure::Error, MalformedText);
        return;
    }
    if (const std::optional<quint16> code = tlvs->U16(0x0008)) {
        Fail(Failure::Error, LoginErrorText(*code));
        return;
    }
    const QString address = QString::fromLatin1(tlvs->Value(0x0005));
    m_cookie = tlvs->Value(0x0006);
    if (address.isEmpty() || m_cookie.isEmpty()) {
        Fail(Failure::Error, QStringLiteral("The login server gave no session server."));
        return;
    }
    // "host:port", or the host alone on the login port.
    QString host = address;
    quint16 port = m_session.ICQPort;
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const uint parsed = address.sliced(colon + 1).toUInt(&ok);
        if (!ok || parsed == 0 || parsed > 0xFFFF) {
            Fail(Failure::Error, MalformedText);
            return;
        }
        host = address.left(colon);
        port = quint16(parsed);
    }
    OpenLink(host, port, Phase::BosConnecting);
}

void TICQClient::HandleBosClose(const QByteArray& data)
{
    const std::optional<TlvChain> tlvs = TlvChain::Parse(data);
    if (!tlvs) {
        Fail(Failure::Error, MalformedText);
        return;
    }
    QString description = QString::fromUtf8(tlvs->Value(0x000B));
    if (description.isEmpty()) {
        if (const std::optional<quint16> code = tlvs->U16(0x0009))
            description = DisconnectReasonText(*code);
    }
    if (m_phase == Phase::Online) {
        Fail(Failure::ServerDisconnect, description);
        return;
    }
    Fail(Failure::Error,
        description.isEmpty() ? QStringLiteral("The session server refused the login.")
                              : description);
}

void TICQClient::HandleSnac(const Snac& snac)
{
    if (m_phase != Phase::Online) {
        if (!HandleLoginSnac(snac))
            Fail(Failure::Error, MalformedText);
        return;
    }
    bool wellFormed = true;
    if (snac.family == 0x0004 && snac.subtype == 0x0007)
        wellFormed = HandleIncomingMessage(snac.data);
    else if (snac.family == 0x0004 && snac.subtype == 0x0001)
        wellFormed = HandleMessageError(snac);
    else if (snac.family == 0x0015 && snac.subtype == 0x0003)
        wellFormed = HandleMetaReply(snac.data);
    else if (snac.family == 0x0001 && snac.subtype == 0x000A) {
        // The server tells where our sending stands: pace the queue by its figures.
        const std::optional<RateClass> rate = ParseRateChange(snac.data);
        wellFormed = rate.has_value();
        if (rate && m_rate && rate->id == m_rate->id) {
            m_rate = rate;
            m_rateLevel = rate->currentLevel;
        }
    } else if (snac.family == 0x0013 && snac.subtype == 0x0019) {
        ByteReader reader(snac.data);
        const QString uin = QString::fromLatin1(ReadScreenName(reader));
        const QString reason = QString::fromUtf8(reader.Bytes(reader.U16()));
        wellFormed = reader.Ok();
        if (wellFormed)
            Q_EMIT OnAuthRequest(uin, reason);
    } else if (snac.family == 0x0013 && snac.subtype == 0x001C) {
        ByteReader reader(snac.data);
        const QString uin = QString::fromLatin1(ReadScreenName(reader));
        wellFormed = reader.Ok();
        if (wellFormed)
            Q_EMIT OnAddedYou(uin);
    }
    if (!wellFormed)
        Fail(Failure::Error, MalformedText);
}

bool TICQClient::HandleLoginSnac(const Snac& snac)
{
    if (snac.family != 0x0001)
        return true;
    if (snac.subtype == 0x0003 && m_phase == Phase::BosServerReady) {
        QByteArray versions;
        for (const auto& [family, version] : Families) {
            AppendU16(versions, family);
            AppendU16(versions, version);
        }
        SendSnac(0x0001, 0x0017, versions);
        m_phase = Phase::BosVersions;
    } else if (snac.subtype == 0x0018 && m_phase == Phase::BosVersions) {
        SendSnac(0x0001, 0x0006, {});
        m_phase = Phase::BosRates;
    } else if (snac.subtype == 0x0007 && m_phase == Phase::BosRates) {
        const std::optional<RateInfo> rates = ParseRateInfo(snac.data);
        if (!rates)
            return false;
        FinishLogin(*rates);
    }
    return true;
}

void TICQClient::FinishLogin(const RateInfo& rates)
{
    QByteArray ack;
    for (const RateClass& rate : rates.classes)
        AppendU16(ack, rate.id);
    SendSnac(0x0001, 0x0008, ack);

    QByteArray status;
    AppendTlvU32(status, 0x0006, m_status);
    SendSnac(0x0001, 0x001E, status);

    QByteArray ready;
    for (const auto& [family, version] : Families) {
        AppendU16(ready, family);
        AppendU16(ready, version);
        AppendU16(ready, ToolId);
        AppendU16(ready, ToolVersion);
    }
    SendSnac(0x0001, 0x0002, ready);
    SendMetaRequest(MetaOfflineRequest);

    m_rate = rates.messageClass;
    m_rateLevel = m_rate ? m_rate->currentLevel : 0;
    m_sinceLastSend.start();
    m_phase = Phase::Online;
    m_loginTimer->Stop();
    m_keepAliveTimer->Start(KeepAliveIntervalMs);
    Q_EMIT OnLogin();
}

bool TICQClient::HandleIncomingMessage(const QByteArray& data)
{
    ByteReader reader(data);
    reader.Skip(8); // cookie
    const quint16 channel = reader.U16();
    const QByteArray sender = ReadScreenName(reader);
    reader.U16(); // warning level
    const quint16 infoCount = reader.U16();
    if (!reader.Ok() || !TlvChain::Read(reader, infoCount))
        return false;
    const std::optional<TlvChain> tlvs = TlvChain::Parse(reader.Rest());
    if (!tlvs)
        return false;
    if (channel == 1) {
        if (!tlvs->Has(0x0002))
            return true;
        const std::optional<QString> text = ParseMessageFragments(tlvs->Value(0x0002));
        if (!text)
            return false;
        Q_EMIT OnMessageRecv(QString::fromLatin1(sender), ToPlainText(*text));
        return true;
    }
    if (channel == 4 && tlvs->Has(0x0005))
        return HandleOldStyleMessage(sender, tlvs->Value(0x0005));
    // Rendezvous (channel 2) requests are for file transfers and the like: not ours.
    return true;
}

bool TICQClient::HandleOldStyleMessage(const QByteArray& uinText, const QByteArray& tlv5)
{
    ByteReader reader(tlv5);
    const quint32 uin = reader.U32Le();
    const quint8 type = reader.U8();
    reader.U8(); // flags
    const QString text = OldStyleText(reader.Bytes(reader.U16Le()));
    if (!reader.Ok())
        return false;
    const QString from = uinText.isEmpty() ? QString::number(uin) : QString::fromLatin1(uinText);
    switch (type) {
    case OldStylePlain:
        Q_EMIT OnMessageRecv(from, ToPlainText(text));
        break;
    case OldStyleAuthRequest:
        // nick, first name, last name, e-mail, a flag, then the reason.
        Q_EMIT OnAuthRequest(from, text.section(QChar(0xFE), 5));
        break;
    case OldStyleAddedYou:
        Q_EMIT OnAddedYou(from);
        break;
    default:
        break;
    }
    return true;
}

bool TICQClient::HandleMetaReply(const QByteArray& data)
{
    const std::optional<TlvChain> tlvs = TlvChain::Parse(data);
    if (!tlvs)
        return false;
    ByteReader reader(tlvs->Value(0x0001));
    reader.U16Le(); // chunk size
    reader.U32Le(); // our UIN
    const quint16 type = reader.U16Le();
    reader.U16Le(); // sequence
    if (!reader.Ok())
        return false;
    if (type == MetaOfflineEnd) {
        SendMetaRequest(MetaOfflineDelete);
        return true;
    }
    if (type != MetaOfflineMessage)
        return true;
    const quint32 sender = reader.U32Le();
    reader.Skip(6); // year, month, day, hour, minute
    const quint8 messageType = reader.U8();
    reader.U8(); // flags
    const QString text = OldStyleText(reader.Bytes(reader.U16Le()));
    if (!reader.Ok())
        return false;
    const QString from = QString::number(sender);
    if (messageType == OldStyleAuthRequest)
        Q_EMIT OnAuthRequest(from, text.section(QChar(0xFE), 5));
    else if (messageType == OldStyleAddedYou)
        Q_EMIT OnAddedYou(from);
    else
        Q_EMIT OnOfflineMsgRecv(from, ToPlainText(text));
    return true;
}

bool TICQClient::HandleMessageError(const Snac& snac)
{
    ByteReader reader(snac.data);
    const quint16 code = reader.U16();
    if (!reader.Ok())
        return false;
    const auto recipient = m_sentTo.constFind(snac.requestId);
    const QString to = recipient != m_sentTo.cend() ? QString::number(*recipient) : QString();
    Q_EMIT OnMessageError(to.isEmpty()
            ? SnacErrorText(code)
            : QStringLiteral("Message to %1 not sent: %2").arg(to, SnacErrorText(code)));
    return true;
}

void TICQClient::SendFlap(quint8 channel, const QByteArray& data)
{
    if (!m_socket)
        return;
    m_socket->write(BuildFlap(channel, m_sequence, data));
    m_sequence = quint16((m_sequence + 1) & 0x7FFF);
}

void TICQClient::SendSnac(quint16 family, quint16 subtype, const QByteArray& data)
{
    SendFlap(SnacData, BuildSnac(family, subtype, ++m_requestId, data));
}

void TICQClient::SendMetaRequest(quint16 type)
{
    QByteArray meta;
    AppendU16Le(meta, 8);
    AppendU32Le(meta, m_session.UIN);
    AppendU16Le(meta, type);
    AppendU16Le(meta, ++m_metaSequence);
    QByteArray data;
    AppendTlv(data, 0x0001, meta);
    SendSnac(0x0015, 0x0002, data);
}

void TICQClient::PumpQueue()
{
    while (LoggedIn() && !m_queue.empty()) {
        const qint64 elapsed = m_sinceLastSend.elapsed();
        if (m_rate) {
            const qint64 delay = RateDelay(*m_rate, m_rateLevel, elapsed, MaxRateDelayMs);
            if (delay > 0) {
                if (!m_pacing.isActive())
                    m_pacing.start(int(delay));
                return;
            }
            m_rateLevel = NextRateLevel(*m_rate, m_rateLevel, elapsed);
        }
        m_sinceLastSend.start();
        const OutgoingMessage message = m_queue.front();
        m_queue.pop_front();

        QByteArray data;
        const quint64 cookie = QRandomGenerator::global()->generate64();
        for (int shift = 56; shift >= 0; shift -= 8)
            AppendU8(data, quint8(cookie >> shift));
        AppendU16(data, 1); // channel 1: plain text
        AppendScreenName(data, QByteArray::number(message.uin));
        AppendTlv(data, 0x0002, BuildMessageFragments(message.text));
        AppendTlv(data, 0x0006, {}); // keep it for a recipient who is offline
        SendSnac(0x0004, 0x0006, data);
        m_sentTo.insert(m_requestId, message.uin);
        while (m_sentTo.size() > 256)
            m_sentTo.erase(m_sentTo.begin());
        Q_EMIT OnMessageSent(message.uin);
    }
}
