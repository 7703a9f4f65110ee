#include "common/FileReplace.h"

#include <QSaveFile>

bool ReplaceFileContent(const QString& path, const QByteArray& content, QString* error,
    std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    // The explicit flush matters: Qt 6.4's commit() does not notice a failure to write out
    // the buffered tail (a full disk) and would put a cut file in the old one's place.
    const bool replaced = file.open(QIODevice::WriteOnly)
        && (!permissions || file.setPermissions(*permissions))
        && file.write(content) == content.size() && file.flush() && file.commit();
    if (!replaced && error)
        *error = file.errorString();
    return replaced;
}
