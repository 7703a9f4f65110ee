#pragma once

#include <QString>
#include <QStringList>

// Journal lines written by a thread of their own, so that outcome processing on the
// window's thread never waits for the disk. While the writer runs, AppendJournal queues
// its line; the writer gathers what comes within GatherMs and rewrites each file once for
// all its new lines (newest on top, replaced atomically as ever). Nothing queued is lost:
// FlushJournal waits until every queued line is written, and the program flushes when it
// quits, at a log-off and when the system ends it. Before StartJournalWriter, and after
// StopJournalWriter, lines are written at once on the calling thread.
constexpr int JournalGatherMs = 250;

void StartJournalWriter();
// Waits until every line queued so far has been written (or dropped, as a write that
// fails is).
void FlushJournal();
// Flushes and ends the writer's thread; later lines are written at once again.
void StopJournalWriter();

// Queues the line for the day folder's file; false, queuing nothing, while the writer does
// not run.
bool QueueJournalLine(const QString& folder, const QString& fileName, const QString& line);

// Writes the lines to the day folder's file now, making the day folder (never its root: a
// mistyped LogPath must not scatter folders over the disk).
void WriteJournalFile(const QString& folder, const QString& fileName, const QStringList& lines);
