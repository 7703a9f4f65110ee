#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One SMS as a phone would show it once all its parts are in.
struct ReadSms {
    QString Number;
    QString Text;
    int Parts = 0;
};

// Reads SMS-SUBMIT PDUs with Gammu's PDU decoder (tests/data/sms_pdu_reader.py, on
// Debian's python3-gammu), joining the parts of concatenated messages. Empty, with error
// set, when the reader failed.
QList<ReadSms> ReadSmsPdus(const QStringList& pdus, QString* error);

// The PDUs in what a modem was sent: each line ended by Ctrl+Z.
QStringList SentPdus(const QByteArray& received);
