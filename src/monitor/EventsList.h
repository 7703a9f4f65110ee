#pragma once

#include "monitor/MonitoredItem.h"

#include <QList>
#include <QObject>

// One row of the events list: a check whose outcome was not OK.
struct EventRow {
    int StateIcon = OutcomeNone; // the outcome, which also picks the row's picture and colour
    QString EventTime; // the item's LastCheck as the outcome set it
    QString Host;
    QString Method; // the item's MethodText
    QString Message; // the check's reason
    ItemId Item = 0; // the item, found again by identity (it may be gone)

    bool operator==(const EventRow&) const = default;
};

// The latest non-OK outcomes, oldest first. It never holds more than MaxRows rows: a row
// that would be one too many empties the list first. Lives on the window's thread.
class EventsList : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxRows = 100;

    explicit EventsList(QObject* parent = nullptr);

    int Count() const { return int(m_rows.size()); }
    const QList<EventRow>& Rows() const { return m_rows; }

    void Add(const EventRow& row);
    void Clear();

Q_SIGNALS:
    // The list was emptied (by Clear, or before a row that would be one too many).
    void Cleared();
    // A row was appended at this position; a view scrolls it into sight.
    void RowAdded(int row);

private:
    QList<EventRow> m_rows;
};
