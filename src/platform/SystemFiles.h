#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system describes itself in small text files under /proc and /etc. Every reader takes
// the root of the tree it reads: "/" for the running system, or a folder holding files of
// the same names, so that each reader can be fed a machine of any shape.
inline const QString RunningSystemRoot = QStringLiteral("/");

// A file of the tree under root. A missing file reads as empty; nothing means that the file
// is there but could not be read (a folder in its place, an I/O error).
std::optional<QByteArray> ReadSystemFile(const QString& root, const QString& path);

// The value of "key : value" in lines like those of /proc/cpuinfo, /proc/meminfo and
// /proc/<pid>/status (blanks and tabs around the colon), trimmed; nothing when no line
// carries the key.
std::optional<QString> ColonField(const QByteArray& text, const QString& key);

// The value of KEY=value in a shell-style assignment file such as /etc/os-release, with
// one level of quotes taken off; nothing when the key is not set.
std::optional<QString> AssignedValue(const QByteArray& text, const QString& key);
