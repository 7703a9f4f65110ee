#include "config/SettingsFile.h"
#include "monitor/HostListFile.h"
#include "ui/fmMain.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Host Monitor"));

    HostList hosts;
    const bool hostsLoaded = LoadHostList(hosts);
    SettingsEffects effects;
    const bool settingsLoaded = LoadAppSettings(AppSettingsStore(), effects);

    TMainForm window(hosts);
    window.show();
    if (!hostsLoaded)
        QMessageBox::critical(&window, QStringLiteral("Error"),
                              QStringLiteral("Oops... File hosts.default was corrupted or not "
                                             "specified, some items may be not avaliable :("));
    if (!settingsLoaded)
        QMessageBox::critical(&window, QStringLiteral("Orvane Host Monitor"), SettingsNotReadMessage);
    return QApplication::exec();
}
