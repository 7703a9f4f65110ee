#include "support/FakeOscarServer.h"

#include "notify/OscarFrames.h"

#include <QHostAddress>

using namespace Oscar;

namespace {

const QByteArray Cookie = QByteArrayLiteral("fake-session-cookie");

// The password obfuscation of the login channel, written out here on its own so that a
// wrong table in the client shows as a refused login.
QByteArray Unroast(const QByteArray& roasted)
{
    static const quint8 table[16] = { 0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92, 0x71, 0xA3,
        0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C };
    QByteArray plain = roasted;
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(quint8(plain[i]) ^ table[i % 16]);
    return plain;
}

QByteArray Version()
{
    QByteArray data;
    AppendU32(data, 1);
    return data;
}

QByteArray OldStyleBody(quint32 from, quint8 type, const QByteArray& text)
{
    QByteArray body;
    AppendU32Le(body, from);
    AppendU8(body, type);
    AppendU8(body, 0);
    AppendU16Le(body, quint16(text.size() + 1));
    return body + text + '\0';
}

} // namespace

FakeOscarServer::FakeOscarServer(quint32 uin, const QByteArray& password, QObject* parent)
    : QObject(parent)
    , m_uin(uin)
    , m_password(password)
{
    m_login.listen(QHostAddress::LocalHost);
    m_bos.listen(QHostAddress::LocalHost);
    connect(&m_login, &QTcpServer::newConnection, this, &FakeOscarServer::OnLoginConnection);
    connect(&m_bos, &QTcpServer::newConnection, this, &FakeOscarServer::OnSessionConnection);
}

void FakeOscarServer::AddOfflineMessage(quint32 from, const QString& text)
{
    m_offline.append(OldStyleBody(from, 0x01, text.toUtf8()));
}

void FakeOscarServer::OnLoginConnection()
{
    while (QTcpSocket* socket = m_login.nextPendingConnection()) {
        ++LoginConnections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadLogin(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++LoginConnectionsClosed; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (!m_silent)
            SendFlap(socket, NewConnection, Version());
    }
}

void FakeOscarServer::OnSessionConnection()
{
    while (QTcpSocket* socket = m_bos.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadSession(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_session = socket;
        SendFlap(socket, NewConnection, Version());
    }
}

void FakeOscarServer::ReadLogin(QTcpSocket* socket)
{
    FlapReader reader;
    reader.Append(m_buffers[socket] += socket->readAll());
    Flap frame;
    if (reader.Next(frame) != FlapReader::Result::Frame || frame.channel != NewConnection)
        return;
    m_buffers.remove(socket);
    const std::optional<TlvChain> tlvs = TlvChain::Parse(QByteArrayView(frame.data).sliced(4));
    if (!tlvs)
        return;
    const QByteArray uin = tlvs->Value(0x0001);
    LoginUins.append(QString::fromLatin1(uin));
    QByteArray reply;
    AppendTlv(reply, 0x0001, uin);
    quint16 code = m_refuseCode;
    if (!code && (uin != QByteArray::number(m_uin) || Unroast(tlvs->Value(0x0002)) != m_password))
        code = 0x0004;
    if (code) {
        AppendTlv(reply, 0x0004, QByteArrayLiteral("http://www.example.invalid/error"));
        AppendTlvU16(reply, 0x0008, code);
    } else {
        AppendTlv(reply, 0x0005,
            QByteArrayLiteral("127.0.0.1:") + QByteArray::number(m_bos.serverPort()));
        AppendTlv(reply, 0x0006, Cookie);
    }
    SendFlap(socket, CloseConnection, reply);
    socket->disconnectFromHost();
}

void FakeOscarServer::ReadSession(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    FlapReader reader;
    reader.Append(buffer);
    Flap frame;
    qsizetype used = 0;
    while (reader.Next(frame) == FlapReader::Result::Frame) {
        used += FlapHeaderSize + frame.data.size();
        switch (frame.channel) {
        case NewConnection: {
            const auto tlvs = TlvChain::Parse(QByteArrayView(frame.data).sliced(4));
            if (!tlvs || tlvs->Value(0x0006) != Cookie) {
                socket->disconnectFromHost();
                return;
            }
            QByteArray families;
            for (quint16 family : { 0x0001, 0x0002, 0x0003, 0x0004, 0x0009, 0x0013, 0x0015 })
                AppendU16(families, family);
            SendSnac(socket, 0x0001, 0x0003, 0, families);
            break;
        }
        case SnacData:
            HandleSessionSnac(socket, frame.data);
            break;
        case CloseConnection:
            ++LogOffFrames;
            Q_EMIT LogOffArrived();
            break;
        case KeepAlive:
            ++KeepAlives;
            break;
        default:
            break;
        }
    }
    buffer.remove(0, used);
}

void FakeOscarServer::HandleSessionSnac(QTcpSocket* socket, const QByteArray& data)
{
    const std::optional<Snac> snac = ParseSnac(data);
    if (!snac)
        return;
    const auto is = [&](quint16 family, quint16 subtype) {
        return snac->family == family && snac->subtype == subtype;
    };
    if (is(0x0001, 0x0017)) {
        SendSnac(socket, 0x0001, 0x0018, snac->requestId, snac->data);
    } else if (is(0x0001, 0x0006)) {
        // One class for everything, generous enough that nothing waits.
        QByteArray rates;
        AppendU16(rates, 1);
        AppendU16(rates, 1);
        for (quint32 value : { 80u, 2500u, 2000u, 1500u, 800u, 6000u, 6000u, 0u })
            AppendU32(rates, value);
        AppendU8(rates, 0);
        AppendU16(rates, 1);
        AppendU16(rates, 2);
        for (quint16 value : { 0x0004, 0x0006, 0x0001, 0x0002 })
            AppendU16(rates, value);
        SendSnac(socket, 0x0001, 0x0007, snac->requestId, rates);
    } else if (is(0x0001, 0x001E)) {
        const auto tlvs = TlvChain::Parse(snac->data);
        ByteReader status(tlvs ? tlvs->Value(0x0006) : QByteArray());
        Status = status.U32();
    } else if (is(0x0001, 0x0002)) {
        ++Sessions;
        Q_EMIT SessionReady();
    } else if (is(0x0015, 0x0002)) {
        const auto tlvs = TlvChain::Parse(snac->data);
        ByteReader meta(tlvs ? tlvs->Value(0x0001) : QByteArray());
        meta.U16Le();
        meta.U32Le();
        const quint16 type = meta.U16Le();
        if (type == 0x003C) {
            for (const QByteArray& body : std::as_const(m_offline)) {
                // The sender, then the date and time it was sent, then the message.
                SendMeta(socket, 0x0041, body.left(4) + QByteArray(6, '\1') + body.mid(4));
            }
            SendMeta(socket, 0x0042, QByteArray(1, '\0'));
        } else if (type == 0x003E) {
            OfflineDeleted = true;
        }
    } else if (is(0x0004, 0x0006)) {
        ByteReader reader(snac->data);
        reader.Skip(8);
        const quint16 channel = reader.U16();
        const QString uin = QString::fromLatin1(ReadScreenName(reader));
        const auto tlvs = TlvChain::Parse(reader.Rest());
        if (channel != 1 || !tlvs)
            return;
        Messages.append({ uin, ParseMessageFragments(tlvs->Value(0x0002)).value_or(QString()) });
        if (m_rejected.contains(uin)) {
            QByteArray error;
            AppendU16(error, m_rejected.value(uin));
            SendSnac(socket, 0x0004, 0x0001, snac->requestId, error);
        }
        Q_EMIT MessageArrived();
    }
}

void FakeOscarServer::PushMessage(const QString& from, const QString& text)
{
    QByteArray data(8, 'c');
    AppendU16(data, 1);
    AppendScreenName(data, from.toLatin1());
    AppendU16(data, 0);
    AppendU16(data, 1);
    AppendTlvU16(data, 0x0001, 0x0050);
    AppendTlv(data, 0x0002, BuildMessageFragments(text));
    SendSnac(m_session, 0x0004, 0x0007, 0, data);
}

void FakeOscarServer::PushAuthRequest(const QString& from, const QString& reason)
{
    QByteArray data;
    AppendScreenName(data, from.toLatin1());
    AppendU16(data, quint16(reason.toUtf8().size()));
    data += reason.toUtf8();
    AppendU16(data, 0);
    SendSnac(m_session, 0x0013, 0x0019, 0, data);
}

void FakeOscarServer::PushAddedYou(const QString& from)
{
    QByteArray data;
    AppendScreenName(data, from.toLatin1());
    SendSnac(m_session, 0x0013, 0x001C, 0, data);
}

void FakeOscarServer::Disconnect(quint16 code, const QString& description)
{
    QByteArray data;
    AppendTlvU16(data, 0x0009, code);
    if (!description.isEmpty())
        AppendTlv(data, 0x000B, description.toUtf8());
    SendFlap(m_session, CloseConnection, data);
    m_session->disconnectFromHost();
}

void FakeOscarServer::DropSession()
{
    m_session->abort();
}

void FakeOscarServer::SendRaw(const QByteArray& bytes)
{
    m_session->write(bytes);
}

void FakeOscarServer::SendFlap(QTcpSocket* socket, quint8 channel, const QByteArray& data)
{
    if (socket)
        socket->write(BuildFlap(channel, m_sequence++, data));
}

void FakeOscarServer::SendSnac(
    QTcpSocket* socket, quint16 family, quint16 subtype, quint32 requestId, const QByteArray& data)
{
    SendFlap(socket, SnacData, BuildSnac(family, subtype, requestId, data));
}

void FakeOscarServer::SendMeta(QTcpSocket* socket, quint16 type, const QByteArray& body)
{
    QByteArray meta;
    AppendU16Le(meta, quint16(8 + body.size()));
    AppendU32Le(meta, m_uin);
    AppendU16Le(meta, type);
    AppendU16Le(meta, 2);
    QByteArray data;
    AppendTlv(data, 0x0001, meta + body);
    SendSnac(socket, 0x0015, 0x0003, 0, data);
}
