#pragma once

#include <QString>
#include <QStringList>

// Files kept newest line first (the journals, _exceptions.txt): a new line goes on top
// of everything already there. The file is replaced atomically through a temporary file
// in its folder, so a crash or a full disk in the middle leaves the older lines as they
// were. False when the line could not be written; the file is then unchanged.
bool PrependLine(const QString& path, const QString& line);
// Puts the lines on top in one rewrite, the last of them topmost, as if each had been
// prepended in turn.
bool PrependLines(const QString& path, const QStringList& lines);
