#include "journal/NewestFirstFile.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace {

// Lines may come from more than one thread; two rewrites of one file at once would drop
// one of the lines.
QMutex rewriteMutex;

} // namespace

bool PrependLine(const QString& path, const QString& line)
{
    QMutexLocker lock(&rewriteMutex);
    QByteArray content = line.toUtf8() + "\r\n";
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return false;
        const QByteArray older = old.readAll();
        // A short read would rewrite the file without its tail.
        if (old.error() != QFileDevice::NoError || older.size() != old.size())
            return false;
        content += older;
    }
    // The explicit flush matters: Qt 6.4's commit() does not notice a failure to write
    // out the buffered tail (a full disk) and would replace the file with a cut one.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush()
        && file.commit();
}
