#include "support/TestHome.h"

#include "config/SettingsStore.h"
#include "tools/UpdateCheck.h"

#include <QDir>
#include <QFile>

TestHome::TestHome()
{
    QDir(m_folder.path()).mkdir(QStringLiteral(".config"));
    qputenv("ORVANE_HOME", m_folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_folder.path() + QStringLiteral("/.config")).toUtf8());
    AppSettingsStore().Reset();
    // An update check during a test meets a closed loopback port, never the real site.
    UpdateSite site = DefaultUpdateSite();
    site.BaseUrl = QStringLiteral("http://127.0.0.1:9");
    SetUpdateSite(&site);
}

TestHome::~TestHome()
{
    SetUpdateSite(nullptr);
    AppSettingsStore().Reset();
}

QString TestHome::FilePath(const QString& name) const
{
    return m_folder.path() + QLatin1Char('/') + name;
}

void TestHome::WriteFile(const QString& name, const QByteArray& content) const
{
    QFile file(FilePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("TestHome: cannot write %s", qPrintable(FilePath(name)));
}

QByteArray TestHome::ReadFile(const QString& name) const
{
    QFile file(FilePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
