#include "platform/AutostartEntry.h"

#include "common/FileReplace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString ConfigHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the base-directory rules and is ignored.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString QuoteExecWord(const QString& word)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes
        = word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) {
              return reserved.contains(c);
          });
    QString quoted;
    for (const QChar c : word) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    return needsQuotes ? u'"' + quoted + u'"' : quoted;
}

} // namespace

QString AutostartEntryPath()
{
    return ConfigHome() + QStringLiteral("/autostart/") + QLatin1String(AutostartEntryName);
}

QString DesktopExecValue(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(QuoteExecWord(word));
    QString value = quoted.join(u' ');
    // The value is a desktop-entry string as well, whose own escape is the backslash.
    value.replace(u'\\', QStringLiteral("\\\\"));
    return value;
}

QByteArray AutostartEntryContent(const QString& executable)
{
    QStringList words;
    const QString home = qEnvironmentVariable("ORVANE_HOME");
    if (!home.isEmpty())
        words << QStringLiteral("env") << QStringLiteral("ORVANE_HOME=") + home;
    words << executable;
    QString content = QStringLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Orvane Host Monitor\n"
                                     "Comment=Host monitor and network toolbox\n");
    content += QStringLiteral("Exec=") + DesktopExecValue(words) + u'\n';
    content += QStringLiteral("Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n");
    return content.toUtf8();
}

bool WriteAutostartEntry(const QString& executable)
{
    const QString path = AutostartEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return ReplaceFileContent(path, AutostartEntryContent(executable));
}

bool RemoveAutostartEntry()
{
    const QFileInfo entry(AutostartEntryPath());
    if (!entry.exists() && !entry.isSymLink())
        return true;
    return QFile::remove(entry.absoluteFilePath());
}
