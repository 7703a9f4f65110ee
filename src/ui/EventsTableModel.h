#pragma once

#include "monitor/EventsList.h"

#include <QAbstractTableModel>

// EventsList's model: the latest non-OK outcomes, oldest first, each row written in the
// colour of its state (black none, teal OK, navy Error, maroon Failure).
class EventsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit EventsTableModel(EventsList& events, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The item the event belongs to; it may be gone since.
    ItemId ItemAt(int row) const;

private:
    EventsList& m_events;
    int m_rows = 0;
};
