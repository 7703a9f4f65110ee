#include "common/ProgramFolder.h"

#include "common/InstallLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("ORVANE_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    if (IsInstalledRun())
        return UserDataProgramFolder();
    return QCoreApplication::applicationDirPath();
}

QString ProgramFilePath(const QString& fileName)
{
    return ProgramFolder() + QLatin1Char('/') + fileName;
}

bool PrepareProgramFolder(const QString& folder, const QString& exampleHostList)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    // A first start shows something to watch; the copy failing is no reason not to start.
    if (!exampleHostList.isEmpty() && QFile::exists(exampleHostList))
        QFile::copy(exampleHostList, dir.filePath(QStringLiteral("hosts.default")));
    return true;
}

QString DefaultLogPath()
{
    return ProgramFilePath(QStringLiteral("logs"));
}

QString ProgramRelativePath(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(ProgramFilePath(path));
}
