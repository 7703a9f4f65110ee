#include "support/TestHome.h"

#include "config/SettingsStore.h"

#include <QDir>
#include <QFile>

namespace {

std::optional<QByteArray> SavedVariable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void PutBack(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

} // namespace

TestHome::TestHome()
    : m_oldHome(SavedVariable("ORVANE_HOME"))
    , m_oldConfigHome(SavedVariable("XDG_CONFIG_HOME"))
{
    QDir(m_folder.path()).mkdir(QStringLiteral(".config"));
    qputenv("ORVANE_HOME", m_folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_folder.path() + QStringLiteral("/.config")).toUtf8());
    AppSettingsStore().Reset();
}

TestHome::~TestHome()
{
    PutBack("ORVANE_HOME", m_oldHome);
    PutBack("XDG_CONFIG_HOME", m_oldConfigHome);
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
