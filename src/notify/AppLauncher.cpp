#include "notify/AppLauncher.h"

#include <QProcess>

void DetachedAppLauncher::StartApplication(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}
