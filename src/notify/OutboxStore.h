#pragma once

#include "notify/OutboxMessage.h"

#include <QString>

#include <map>

// The outbox on disk: a log of JSON lines, one record a line, each either a message as it
// now stands ({"put": {...}}) or the end of one ({"drop": id}); replaying the log in order
// gives the outbox. Every change is appended and synced before the caller goes on, so a
// message is on disk before its first attempt and a kill loses nothing written. When the
// log holds many more records than messages it is rewritten whole, atomically.
//
// A write cut short (a full disk) may leave a torn last line; it is skipped when read, and
// the next change rewrites the whole log instead of appending after it. While the disk
// stays full, changes live in memory only, and each later change tries again.
class OutboxStore {
public:
    using Messages = std::map<quint64, OutboxMessage>;

    // "outbox.jsonl" in the program folder.
    static QString DefaultPath();

    explicit OutboxStore(QString path);

    const QString& Path() const { return m_path; }

    // The messages the log holds, by identity (which grows with their creation). Lines
    // that do not read are skipped.
    Messages Load();
    // Records the changes (messages as they now stand, and the ends of others); live is
    // the whole outbox after them, for a rewrite. False when nothing could be written.
    bool Record(const QList<OutboxMessage>& put, const QList<quint64>& dropped,
        const Messages& live);
    // The reason of the last failed write.
    QString ErrorText() const { return m_error; }

private:
    bool Append(const QByteArray& lines);
    bool Rewrite(const Messages& live);

    QString m_path;
    // Records in the file, and whether it must be rewritten before the next append.
    qint64 m_records = 0;
    bool m_mustRewrite = false;
    QString m_error;
};
