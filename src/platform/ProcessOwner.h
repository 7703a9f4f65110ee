#pragma once

#include <QString>

#include <optional>

// The effective user id a process runs as, from /proc/<pid>/status under root; nothing
// when the process cannot be read (it has ended, or never existed).
std::optional<uint> ReadProcessOwnerUid(const QString& root, qint64 processId);

// The account name of a user id from the system's user database; empty when it has none.
QString AccountName(uint userId);
