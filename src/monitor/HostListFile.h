#pragma once

#include "monitor/HostList.h"

#include <QString>

// hosts.default and its backups: one item per line, nine '|'-separated fields
// (Description, Host, MethodText, MethodCode, ResolveName, NotifyWhenDown, Active,
// IntervalMs, and a last field that is always "0"), no quoting, no escaping.

inline constexpr char HostListFileName[] = "hosts.default";

// The item one stored line describes, with every running field at its starting value.
MonitoredItem ItemFromHostListLine(const QString& line);
// The stored line of an item, without a line end.
QString HostListLine(const MonitoredItem& item);

struct HostListReading {
    QList<MonitoredItem> items;
    // False when the file could not be read or held an empty line; items then holds
    // what was read before that point.
    bool complete = false;
};

// Reads a host list file; lines may end in CR LF, LF or CR; an empty line ends reading.
HostListReading ReadHostListFile(const QString& path);
// Writes the items, one CR LF-ended line each, replacing the file atomically so a failure
// part way never loses the old list. False, with the reason in error, when it fails.
bool WriteHostListFile(
    const QString& path, const QList<MonitoredItem>& items, QString* error = nullptr);

// The operations on the program's list. Each returns what the window needs to show the
// right message; the dialogs and messages themselves belong to the window.

// Replaces the list with hosts.default from the program folder. False when the file was
// missing, unreadable or corrupt; the items read before that stay in the list.
bool LoadHostList(HostList& list);
// Writes the list to hosts.default in the program folder.
bool SaveHostList(const HostList& list, QString* error = nullptr);
// Writes the list to a backup file of the user's choice.
bool BackupHostList(const HostList& list, const QString& path, QString* error = nullptr);

enum class RestoreResult {
    RefusedWhileRunning, // nothing was touched
    Corrupt, // the items read before the fault are in the list; nothing saved
    Restored, // the list holds the file's items; the caller saves it now
};
RestoreResult RestoreHostList(HostList& list, const QString& path, bool monitoringRuns);

// Removes the item at a row; true when the list is empty afterwards.
bool DeleteSelectedItem(HostList& list, int row);
// Swaps the items at rows a and b (MoveUp: b = a - 1, MoveDown: b = a + 1). A move beyond
// either end does nothing and returns false.
bool ExchangeItems(HostList& list, int a, int b);
