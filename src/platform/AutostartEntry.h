#pragma once

#include <QString>
#include <QStringList>

// The user's login autostart entry (XDG Autostart): a desktop entry in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset) that the session starts at
// login. It stands where the machine-wide "Run" value would on other systems.

inline constexpr char AutostartEntryName[] = "orvane-host-monitor.desktop";

QString AutostartEntryPath();

// The Exec= value that runs the program with these words, quoted by the Desktop Entry
// rules: a word with a blank or a reserved character goes in double quotes, with `"`,
// `` ` ``, `$` and `\` escaped inside; `%` doubles; and the whole value is then escaped
// as a desktop-entry string (a backslash doubles once more).
QString DesktopExecValue(const QStringList& words);

// The entry's content: it starts the executable, through "env ORVANE_HOME=<folder>" when
// that variable names the program folder, so the started program reads the same files.
QByteArray AutostartEntryContent(const QString& executable);

// Writes the entry, making the folder when missing; false when it cannot be written.
bool WriteAutostartEntry(const QString& executable);
// Removes the entry; an entry that is already absent counts as removed. False when it
// exists and cannot be removed.
bool RemoveAutostartEntry();
