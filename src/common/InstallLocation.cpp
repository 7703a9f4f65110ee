#include "common/InstallLocation.h"

#include "InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString CanonicalOrClean(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool IsInstalledLocation(const QString& executableFolder, const QString& installBinFolder)
{
    if (executableFolder.isEmpty() || installBinFolder.isEmpty())
        return false;
    // Through links both ways, so /bin (a link to /usr/bin on merged-/usr systems) and a
    // symlinked prefix count as the place they stand for.
    return CanonicalOrClean(executableFolder) == CanonicalOrClean(installBinFolder);
}

QString InstalledBinFolder()
{
    return QStringLiteral(ORV_INSTALL_FULL_BINDIR);
}

bool IsInstalledExecutable(const QString& executablePath)
{
    return IsInstalledLocation(QFileInfo(executablePath).absolutePath(), InstalledBinFolder());
}

bool IsInstalledRun()
{
    return IsInstalledLocation(QCoreApplication::applicationDirPath(), InstalledBinFolder());
}

QString InstalledDataFolder()
{
    return QStringLiteral(ORV_INSTALL_FULL_DATADIR "/orvane");
}

QString UserDataProgramFolder()
{
    // GenericDataLocation follows XDG_DATA_HOME and falls back to ~/.local/share.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/orvane");
}
