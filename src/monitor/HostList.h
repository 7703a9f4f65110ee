#pragma once

#include "monitor/MonitoredItem.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <mutex>
#include <optional>

// The ordered list of monitored items; its order is the table's order and the file's.
// One lock guards the whole list: every read and change below takes it, so the scheduler
// pass, check workers and look-ups may use the list from their own threads while the
// window changes it. The lock is never held while a signal is emitted.
//
// Changes of the list's shape (append, remove, exchange, reorder, clear) are made on the
// window's thread and announced after the fact; a view keeps its own row-to-identity map
// and brings it up to date from these signals. Field changes may come from any thread
// and are announced by identity, queued to a view on another thread.
class HostList : public QObject {
    Q_OBJECT

public:
    explicit HostList(QObject* parent = nullptr);

    int Count() const;
    bool IsEmpty() const;
    QList<MonitoredItem> Items() const;
    QList<ItemId> Ids() const;
    std::optional<MonitoredItem> ItemAt(int row) const;
    std::optional<MonitoredItem> ItemById(ItemId id) const;
    // The item's current row, or -1 when it no longer exists.
    int RowOf(ItemId id) const;
    bool Contains(ItemId id) const;

    // Appends the item under a new identity and returns that identity.
    ItemId Append(MonitoredItem item);
    // Replaces the whole content at once (loading, restoring); each item gets a new
    // identity.
    void ReplaceAll(const QList<MonitoredItem>& items);
    bool RemoveAt(int row);
    void Clear();
    // Swaps the items at rows a and b, each keeping all its fields and its identity.
    // False, and nothing changes, when either row is outside the list.
    bool Exchange(int a, int b);
    // Puts the items into the order given by their identities (a sort); every item of the
    // list must be named exactly once, otherwise nothing changes and false is returned.
    bool Reorder(const QList<ItemId>& order);

    // Changes one item's fields under the lock; false when the item no longer exists.
    // The identity cannot be changed this way.
    bool Update(ItemId id, const std::function<void(MonitoredItem&)>& change);
    // Changes every item's fields under the lock, in list order.
    void UpdateEach(const std::function<void(MonitoredItem&)>& change);

Q_SIGNALS:
    void ItemsInserted(int first, int last);
    void ItemsRemoved(int first, int last);
    void ItemsExchanged(int a, int b);
    void ListReordered();
    void ListReset();
    void ItemChanged(ItemId id);

private:
    int RowOfLocked(ItemId id) const;
    void RebuildIndexLocked();

    mutable std::mutex m_mutex;
    QList<MonitoredItem> m_items;
    QHash<ItemId, int> m_rowById;
};
