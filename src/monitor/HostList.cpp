#include "monitor/HostList.h"

#include <QSet>

#include <atomic>

namespace {

ItemId NextItemId()
{
    static std::atomic<ItemId> lastId { 0 };
    return ++lastId;
}

} // namespace

HostList::HostList(QObject* parent)
    : QObject(parent)
{
}

int HostList::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_items.size());
}

bool HostList::IsEmpty() const
{
    return Count() == 0;
}

QList<MonitoredItem> HostList::Items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

QList<ItemId> HostList::Ids() const
{
    std::lock_guard lock(m_mutex);
    QList<ItemId> ids;
    ids.reserve(m_items.size());
    for (const MonitoredItem& item : m_items)
        ids.append(item.Id);
    return ids;
}

std::optional<MonitoredItem> HostList::ItemAt(int row) const
{
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items.at(row);
}

std::optional<MonitoredItem> HostList::ItemById(ItemId id) const
{
    std::lock_guard lock(m_mutex);
    const int row = RowOfLocked(id);
    if (row < 0)
        return std::nullopt;
    return m_items.at(row);
}

int HostList::RowOf(ItemId id) const
{
    std::lock_guard lock(m_mutex);
    return RowOfLocked(id);
}

bool HostList::Contains(ItemId id) const
{
    return RowOf(id) >= 0;
}

int HostList::RowOfLocked(ItemId id) const
{
    return m_rowById.value(id, -1);
}

void HostList::RebuildIndexLocked()
{
    m_rowById.clear();
    m_rowById.reserve(m_items.size());
    for (qsizetype row = 0; row < m_items.size(); ++row)
        m_rowById.insert(m_items.at(row).Id, int(row));
}

ItemId HostList::Append(MonitoredItem item)
{
    int row = 0;
    const ItemId id = NextItemId();
    {
        std::lock_guard lock(m_mutex);
        item.Id = id;
        row = int(m_items.size());
        m_rowById.insert(id, row);
        m_items.append(std::move(item));
    }
    Q_EMIT ItemsInserted(row, row);
    return id;
}

void HostList::ReplaceAll(const QList<MonitoredItem>& items)
{
    {
        std::lock_guard lock(m_mutex);
        m_items = items;
        for (MonitoredItem& item : m_items)
            item.Id = NextItemId();
        RebuildIndexLocked();
    }
    Q_EMIT ListReset();
}

bool HostList::RemoveAt(int row)
{
    {
        std::lock_guard lock(m_mutex);
        if (row < 0 || row >= m_items.size())
            return false;
        m_items.removeAt(row);
        RebuildIndexLocked();
    }
    Q_EMIT ItemsRemoved(row, row);
    return true;
}

void HostList::Clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
        m_rowById.clear();
    }
    Q_EMIT ListReset();
}

bool HostList::Exchange(int a, int b)
{
    {
        std::lock_guard lock(m_mutex);
        if (a < 0 || b < 0 || a >= m_items.size() || b >= m_items.size())
            return false;
        if (a == b)
            return true;
        m_items.swapItemsAt(a, b);
        m_rowById.insert(m_items.at(a).Id, a);
        m_rowById.insert(m_items.at(b).Id, b);
    }
    Q_EMIT ItemsExchanged(a, b);
    return true;
}

bool HostList::Reorder(const QList<ItemId>& order)
{
    {
        std::lock_guard lock(m_mutex);
        if (order.size() != m_items.size())
            return false;
        QList<MonitoredItem> reordered;
        reordered.reserve(order.size());
        QSet<ItemId> seen;
        for (const ItemId id : order) {
            const int row = RowOfLocked(id);
            if (row < 0 || seen.contains(id))
                return false;
            seen.insert(id);
            reordered.append(m_items.at(row));
        }
        m_items = std::move(reordered);
        RebuildIndexLocked();
    }
    Q_EMIT ListReordered();
    return true;
}

bool HostList::Update(ItemId id, const std::function<void(MonitoredItem&)>& change)
{
    {
        std::lock_guard lock(m_mutex);
        const int row = RowOfLocked(id);
        if (row < 0)
            return false;
        MonitoredItem& item = m_items[row];
        change(item);
        item.Id = id;
    }
    Q_EMIT ItemChanged(id);
    return true;
}

void HostList::UpdateEach(const std::function<void(MonitoredItem&)>& change)
{
    QList<ItemId> changed;
    {
        std::lock_guard lock(m_mutex);
        changed.reserve(m_items.size());
        for (MonitoredItem& item : m_items) {
            const ItemId id = item.Id;
            change(item);
            item.Id = id;
            changed.append(id);
        }
    }
    for (const ItemId id : changed)
        Q_EMIT ItemChanged(id);
}
