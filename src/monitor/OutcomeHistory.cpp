#include "monitor/OutcomeHistory.h"

void OutcomeHistory::Add(const OutcomeRecord& record)
{
    if (m_records.size() >= Capacity)
        m_records.removeFirst();
    m_records.append(record);
}
