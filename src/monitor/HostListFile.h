#pragma once

#include "monitor/HostList.h"

#include <QString>

// hosts.default and its backups: one item per line, nine '|'-separated fields
// (Description, Host, MethodText, MethodCode, ResolveName, NotifyWhenDown, Active,
// IntervalMs, and a last field that is always "0"), no quoting, no escaping. Since nothing
// can be escaped, a '|' or a control character (a line break above all) in a text field is
// written as a blank: the file then loads back as the same items, never split or shifted.

inline constexpr char HostListFileName[] = "hosts.default";

// The longest interval the host dialog offers; a longer or negative one in a file is
// brought into 0..this.
inline constexpr int LongestIntervalMs = 21'600'000;

// The item one stored line describes, with every running field at its starting value.
MonitoredItem ItemFromHostListLine(const QString& line);
// The stored line of an item, without a line end.
QString HostListLine(const MonitoredItem& item);

struct HostListReading {
    QList<MonitoredItem> items;
    // False when the file could not be read or held a corrupt line; items then holds
    // what was read before that point.
    bool complete = false;
    // The file was read but held a corrupt line: a control character other than TAB,
    // which no text line has (a block of NULs left by a crash, a binary file).
    bool corrupt = false;
};

// Reads a host list file; lines may end in CR LF, LF or CR; blank lines (a doubled CR
// among them) are skipped; a corrupt line ends reading. A file that is not UTF-8 is read
// as windows-1251.
HostListReading ReadHostListFile(const QString& path);
// The same from the file's bytes.
HostListReading ParseHostList(const QByteArray& bytes);
// The file's content for the items: one CR LF-ended line each, in UTF-8.
QByteArray HostListContent(const QList<MonitoredItem>& items);
// Writes the items, one CR LF-ended line each, replacing the file atomically so a failure
// part way never loses the old list. False, with the reason in error, when it fails.
bool WriteHostListFile(
    const QString& path, const QList<MonitoredItem>& items, QString* error = nullptr);

// The operations on the program's list. Each returns what the window needs to show the
// right message; the dialogs and messages themselves belong to the window.

struct HostListLoad {
    // False when the file was missing, unreadable or corrupt.
    bool complete = false;
    // For a corrupt file: the copy of the whole file kept beside it before anything
    // could overwrite it, "hosts.default.bad-<yyyy-MM-dd>" (a number follows when a
    // different copy of that day exists); empty when it could not be made.
    QString corruptCopy;
    // Why the copy could not be made.
    QString copyError;
};

// Replaces the list with hosts.default from the program folder; the items read before a
// fault stay in the list.
HostListLoad LoadHostList(HostList& list);
// The text of the start-up message for a load that was not complete.
QString HostListLoadMessage(const HostListLoad& load);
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
