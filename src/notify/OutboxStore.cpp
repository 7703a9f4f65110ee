#include "notify/OutboxStore.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

// Rewritten once the log holds this many records beyond twice the messages.
constexpr qint64 SpareRecords = 256;

const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject ToJson(const OutboxMessage& m)
{
    return {
        { QStringLiteral("id"), double(m.Id) },
        { QStringLiteral("alert"), double(m.Alert) },
        { QStringLiteral("channel"), OutboxChannelKey(m.Channel) },
        { QStringLiteral("to"), m.Recipient },
        { QStringLiteral("subject"), m.Texts.MailSubject },
        { QStringLiteral("body"), m.Texts.MailBody },
        { QStringLiteral("sms"), m.Texts.Sms },
        { QStringLiteral("icq"), m.Texts.Icq },
        { QStringLiteral("channels"), m.AlertChannels },
        { QStringLiteral("created"), double(m.CreatedMs) },
        { QStringLiteral("since"), double(m.SinceMs) },
        { QStringLiteral("attempts"), m.Attempts },
        { QStringLiteral("next"), double(m.NextAttemptMs) },
        { QStringLiteral("error"), m.LastError },
        { QStringLiteral("givenUp"), m.GivenUp },
        { QStringLiteral("failedOver"), m.FailedOver },
        { QStringLiteral("copy"), m.FailoverCopy },
    };
}

bool FromJson(const QJsonObject& o, OutboxMessage* m)
{
    m->Id = quint64(o.value(QStringLiteral("id")).toDouble());
    if (m->Id == 0
        || !OutboxChannelFromKey(o.value(QStringLiteral("channel")).toString(), &m->Channel))
        return false;
    m->Alert = quint64(o.value(QStringLiteral("alert")).toDouble());
    m->Recipient = o.value(QStringLiteral("to")).toString();
    m->Texts.MailSubject = o.value(QStringLiteral("subject")).toString();
    m->Texts.MailBody = o.value(QStringLiteral("body")).toString();
    m->Texts.Sms = o.value(QStringLiteral("sms")).toString();
    m->Texts.Icq = o.value(QStringLiteral("icq")).toString();
    m->AlertChannels = o.value(QStringLiteral("channels")).toInt();
    m->CreatedMs = qint64(o.value(QStringLiteral("created")).toDouble());
    m->SinceMs = qint64(o.value(QStringLiteral("since")).toDouble());
    m->Attempts = o.value(QStringLiteral("attempts")).toInt();
    m->NextAttemptMs = qint64(o.value(QStringLiteral("next")).toDouble());
    m->LastError = o.value(QStringLiteral("error")).toString();
    m->GivenUp = o.value(QStringLiteral("givenUp")).toBool();
    m->FailedOver = o.value(QStringLiteral("failedOver")).toBool();
    m->FailoverCopy = o.value(QStringLiteral("copy")).toBool();
    return true;
}

QByteArray PutLine(const OutboxMessage& message)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("put"), ToJson(message) } })
               .toJson(QJsonDocument::Compact)
        + '\n';
}

} // namespace

QString OutboxStore::DefaultPath()
{
    return ProgramFilePath(QStringLiteral("outbox.jsonl"));
}

OutboxStore::OutboxStore(QString path)
    : m_path(std::move(path))
{
}

OutboxStore::Messages OutboxStore::Load()
{
    Messages messages;
    m_records = 0;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        OutboxMessage message;
        if (!line.endsWith('\n')) {
            // The torn end of a write that was cut short.
            m_mustRewrite = true;
        } else if (record.contains(QStringLiteral("drop"))) {
            messages.erase(quint64(record.value(QStringLiteral("drop")).toDouble()));
        } else if (FromJson(record.value(QStringLiteral("put")).toObject(), &message)) {
            messages[message.Id] = message;
        } else {
            m_mustRewrite = true;
        }
        ++m_records;
    }
    return messages;
}

bool OutboxStore::Record(
    const QList<OutboxMessage>& put, const QList<quint64>& dropped, const Messages& live)
{
    const qint64 records = m_records + put.size() + dropped.size();
    if (m_mustRewrite || records > 2 * qint64(live.size()) + SpareRecords)
        return Rewrite(live);
    QByteArray lines;
    for (const OutboxMessage& message : put)
        lines += PutLine(message);
    for (const quint64 id : dropped) {
        lines += QJsonDocument(QJsonObject { { QStringLiteral("drop"), double(id) } })
                     .toJson(QJsonDocument::Compact)
            + '\n';
    }
    if (!Append(lines)) {
        m_mustRewrite = true;
        return false;
    }
    m_records = records;
    return true;
}

bool OutboxStore::Append(const QByteArray& lines)
{
    QFile file(m_path);
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = file.errorString();
        return false;
    }
    if (isNew)
        file.setPermissions(OwnerOnly);
    // Synced, so that a message is on the disk, not only in the system's cache, before it
    // is first tried.
    const bool written
        = file.write(lines) == lines.size() && file.flush() && ::fdatasync(file.handle()) == 0;
    if (!written)
        m_error = file.errorString();
    return written;
}

bool OutboxStore::Rewrite(const Messages& live)
{
    QByteArray content;
    for (const auto& [id, message] : live)
        content += PutLine(message);
    if (!ReplaceFileContent(m_path, content, &m_error, OwnerOnly))
        return false;
    m_records = qint64(live.size());
    m_mustRewrite = false;
    return true;
}
