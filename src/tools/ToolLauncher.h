#pragma once

#include <QStringList>
#include <QUrl>

// How the host tools reach outside programs: a program started detached and without a
// shell, or an address or document handed to the desktop's handler for it. The window
// provides the desktop's own; tests record what would have been started.
class ToolLauncher {
public:
    virtual ~ToolLauncher() = default;
    // False when the program could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
    // False when no handler took the address.
    virtual bool OpenUrl(const QUrl& url) = 0;
};
