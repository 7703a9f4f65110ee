#include "monitor/EventsList.h"

EventsList::EventsList(QObject* parent)
    : QObject(parent)
{
}

void EventsList::Add(const EventRow& row)
{
    if (m_rows.size() >= MaxRows)
        Clear();
    m_rows.append(row);
    Q_EMIT RowAdded(int(m_rows.size()) - 1);
}

void EventsList::Clear()
{
    m_rows.clear();
    Q_EMIT Cleared();
}
