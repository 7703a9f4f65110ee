#include "journal/NewestFirstFile.h"

#include "common/FileReplace.h"

#include <QFile>

#include <mutex>

namespace {

// Lines may come from more than one thread; two rewrites of one file at once would drop
// one of the lines.
std::mutex rewriteMutex;

} // namespace

bool PrependLine(const QString& path, const QString& line)
{
    return PrependLines(path, { line });
}

bool PrependLines(const QString& path, const QStringList& lines)
{
    std::lock_guard lock(rewriteMutex);
    QByteArray content;
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        content += line->toUtf8() + "\r\n";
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
    return ReplaceFileContent(path, content);
}
