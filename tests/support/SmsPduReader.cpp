#include "support/SmsPduReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QList<ReadSms> ReadSmsPdus(const QStringList& pdus, QString* error)
{
    QProcess reader;
    // Debian's interpreter, which has python3-gammu, whatever else is on the path.
    reader.start(QStringLiteral("/usr/bin/python3"),
        { qEnvironmentVariable("ORV_TEST_DATA") + QStringLiteral("/sms_pdu_reader.py") });
    reader.write(pdus.join(u'\n').toLatin1() + '\n');
    reader.closeWriteChannel();
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        *error = QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    QList<ReadSms> messages;
    const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput())
                                .object()
                                .value(QStringLiteral("messages"))
                                .toArray();
    for (const QJsonValue& message : read) {
        messages.append({ message[QStringLiteral("number")].toString(),
            message[QStringLiteral("text")].toString(), message[QStringLiteral("parts")].toInt() });
    }
    return messages;
}

QStringList SentPdus(const QByteArray& received)
{
    QStringList pdus;
    for (const QByteArray& line : received.split('\n')) {
        if (line.endsWith("\x1a\r"))
            pdus.append(QString::fromLatin1(line.chopped(2)));
    }
    return pdus;
}
