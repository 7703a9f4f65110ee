#include "platform/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<QByteArray> ReadSystemFile(const QString& root, const QString& path)
{
    const QString fullPath = QDir::cleanPath(root + u'/' + path);
    QFile file(fullPath);
    if (!QFileInfo::exists(fullPath))
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Files under /proc report a size of 0; readAll reads them to the end all the same.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

std::optional<QString> ColonField(const QByteArray& text, const QString& key)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (QString::fromUtf8(line.left(colon)).trimmed() == key)
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> AssignedValue(const QByteArray& text, const QString& key)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || QString::fromUtf8(line.left(equals)).trimmed() != key)
            continue;
        QString value = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}
