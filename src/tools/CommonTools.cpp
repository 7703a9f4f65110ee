#include "tools/CommonTools.h"

#include "journal/ExceptionLog.h"
#include "tools/ToolLauncher.h"

#include <QStandardPaths>

#include <optional>

namespace {

struct KnownTerminal {
    const char* program;
    // How it is told that the rest of its arguments are a command and its arguments.
    const char* commandOption;
};

// x-terminal-emulator (Debian's choice of the desktop's terminal) takes -e, as does
// $TERMINAL by convention.
constexpr KnownTerminal KnownTerminals[] = {
    { "x-terminal-emulator", "-e" },
    { "gnome-terminal", "--" },
    { "konsole", "-e" },
    { "xfce4-terminal", "-x" },
    { "mate-terminal", "-x" },
    { "xterm", "-e" },
};

void ReportMissing(const QString& what)
{
    WriteExceptionLog(QStringLiteral("EProgramNotFound"), what + QStringLiteral(" not found"));
}

// Runs program with arguments in a terminal; false, journaled, when there is none.
bool StartInTerminal(const QStringList& command, ToolLauncher& launcher)
{
    const std::optional<TerminalCommand> terminal = FindTerminal();
    if (!terminal) {
        ReportMissing(QStringLiteral("Terminal emulator"));
        return false;
    }
    return launcher.StartProgram(terminal->Program, terminal->CommandPrefix + command);
}

} // namespace

std::optional<TerminalCommand> FindTerminal()
{
    const QString chosen = qEnvironmentVariable("TERMINAL");
    if (!chosen.isEmpty()) {
        const QString program = QStandardPaths::findExecutable(chosen);
        if (!program.isEmpty())
            return TerminalCommand { program, { QStringLiteral("-e") } };
    }
    for (const KnownTerminal& known : KnownTerminals) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(known.program));
        if (!program.isEmpty())
            return TerminalCommand { program, { QLatin1String(known.commandOption) } };
    }
    return std::nullopt;
}

bool RunTraceRoute(const QString& host, ToolLauncher& launcher)
{
    QString tracer = QStandardPaths::findExecutable(QStringLiteral("traceroute"));
    if (tracer.isEmpty())
        tracer = QStandardPaths::findExecutable(QStringLiteral("tracepath"));
    if (tracer.isEmpty()) {
        ReportMissing(QStringLiteral("traceroute"));
        return false;
    }
    // The script is fixed text; the tracer and the host arrive as $1 and $2. The shell
    // afterwards keeps the window open with the trace in it.
    return StartInTerminal({ QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("\"$1\" -- \"$2\"; exec \"${SHELL:-sh}\""),
                               QStringLiteral("orv"), tracer, host },
        launcher);
}

bool RunFtp(const QString& host, ToolLauncher& launcher)
{
    const QString client = QStandardPaths::findExecutable(QStringLiteral("ftp"));
    if (!client.isEmpty() && FindTerminal())
        return StartInTerminal({ client, QStringLiteral("--"), host }, launcher);
    return launcher.OpenUrl(QUrl(QStringLiteral("ftp://") + host, QUrl::TolerantMode));
}

bool ExploreInShell(const QString& host, ToolLauncher& launcher)
{
    // An HTTP item keeps a whole address as its host; its shares are on the machine it names.
    const QString machine = host.contains(QLatin1String("://")) ? QUrl(host).host() : host;
    return launcher.OpenUrl(QUrl(QStringLiteral("smb://") + machine, QUrl::TolerantMode));
}

QString WebAddress(const QString& text)
{
    if (text.contains(QLatin1String("://")))
        return text;
    return QStringLiteral("http://") + text;
}

bool ExploreInWebBrowser(const QString& host, ToolLauncher& launcher)
{
    return launcher.OpenUrl(QUrl(WebAddress(host), QUrl::TolerantMode));
}
