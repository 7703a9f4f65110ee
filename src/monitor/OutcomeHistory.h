#pragma once

#include <QList>

// One finished check as an item's history keeps it.
struct OutcomeRecord {
    // When the outcome was applied, in milliseconds since the epoch (UTC).
    qint64 TimeMs = 0;
    // The round-trip time the method measured; -1 when it gave none (a check that failed
    // before an answer came).
    qint32 RoundTripMs = -1;
    // A CheckOutcome value: OK, Error or Failure.
    qint32 Outcome = 0;

    bool operator==(const OutcomeRecord&) const = default;
};

// The latest outcomes of one item, oldest first, at most Capacity of them. Copies share
// their records until one of them changes, so handing a row's history to the table costs
// no copy.
class OutcomeHistory {
public:
    static constexpr qsizetype Capacity = 120;

    // Appends the record, dropping the oldest one when the history is full.
    void Add(const OutcomeRecord& record);
    const QList<OutcomeRecord>& Records() const { return m_records; }
    bool IsEmpty() const { return m_records.isEmpty(); }

    bool operator==(const OutcomeHistory&) const = default;

private:
    QList<OutcomeRecord> m_records;
};
