#pragma once

#include "monitor/MonitoredItem.h"

#include <QDate>

#include <optional>

// The long view of an item's history, read back from the lines its own journal ("MON_" +
// Host, one file per day) already holds. Only the outcomes the journal settings let
// through are there: OK lines with SuccessLog, Error with ErrorLog, Failure with
// FailureLog.

// The round-trip time a result text ends with, " (n ms)" or " (n s)", in milliseconds;
// -1 when it ends with neither.
int RoundTripOfResult(const QString& result);

// The method label an item's checks journal under: "Ping", "HTTP", "TCP " or "UDP " and
// the port.
QString JournalMethodLabel(const MonitoredItem& item);

// One line of a host journal file of `day`, in either form (text: fields joined by TAB;
// CSV: each field in double quotes followed by ";"): the outcome of its result word, the
// round-trip time of its result text and its time of day on that day. Nothing for a line
// that is not an outcome of the given host and method label (another item on the same
// host, the rest of an entry spread over several lines, a damaged line).
std::optional<OutcomeRecord> ParseHostJournalLine(
    const QString& line, const QDate& day, const QString& host, const QString& methodLabel);

// The item's outcomes journaled on the days from `first` to `last`, oldest first. Each
// day's text form is read when it exists, else its CSV form.
QList<OutcomeRecord> ReadJournalHistory(
    const MonitoredItem& item, const QDate& first, const QDate& last);
