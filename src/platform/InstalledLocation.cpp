#include "platform/InstalledLocation.h"

#include <QDir>
#include <QFileInfo>

QString InstalledProgramFolder()
{
    return QStringLiteral(ORV_INSTALL_BINDIR);
}

bool RunsFromInstalledLocation(const QString& executablePath)
{
    const QString folder = QDir(QFileInfo(executablePath).absolutePath()).canonicalPath();
    const QString installed = QDir(InstalledProgramFolder()).canonicalPath();
    return !folder.isEmpty() && folder == installed;
}
