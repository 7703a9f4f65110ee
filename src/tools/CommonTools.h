#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ToolLauncher;

// The fixed host tools, in the forms a Linux desktop offers. The host reaches every
// program as one argument of its own, never as text a shell reads. A program that is not
// installed is written to the exceptions journal and nothing starts; the functions then
// return false.

// A terminal emulator and the arguments that make it run a command given after them:
// $TERMINAL when set, else x-terminal-emulator, else the first installed of a short list.
struct TerminalCommand {
    QString Program;
    QStringList CommandPrefix;
};
std::optional<TerminalCommand> FindTerminal();

// traceroute (tracepath when traceroute is missing) on the host in a terminal that stays
// open with a shell afterwards.
bool RunTraceRoute(const QString& host, ToolLauncher& launcher);
// The system's FTP client in a terminal; without client or terminal "ftp://" + host
// through the desktop.
bool RunFtp(const QString& host, ToolLauncher& launcher);
// "smb://" + host (the machine of an address), the file manager's view of its shares.
bool ExploreInShell(const QString& host, ToolLauncher& launcher);
// The host as a web address ("http://" in front unless it names a scheme) in the browser.
bool ExploreInWebBrowser(const QString& host, ToolLauncher& launcher);

// "http://" + text, unless the text already names a scheme ("https://host/").
QString WebAddress(const QString& text);
