#include "ui/HostTableModel.h"

#include "ui/ImageList.h"

#include <algorithm>

namespace {

size_t ShownDigest(const MonitoredItem& item)
{
    size_t digest = qHash(item.StateIcon);
    for (int column = HostTableModel::DescriptionColumn; column < HostTableModel::ColumnCount;
         ++column)
        digest = qHashMulti(digest, HostTableModel::CellText(item, column));
    return digest;
}

} // namespace

HostTableModel::HostTableModel(HostList& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
    , m_ids(list.Ids())
{
    RebuildRowIndex();
    connect(&list, &HostList::ItemsInserted, this, &HostTableModel::OnItemsInserted);
    connect(&list, &HostList::ItemsRemoved, this, &HostTableModel::OnItemsRemoved);
    connect(&list, &HostList::ItemsExchanged, this, &HostTableModel::OnItemsExchanged);
    connect(&list, &HostList::ListReordered, this, &HostTableModel::OnListReordered);
    connect(&list, &HostList::ListReset, this, &HostTableModel::OnListReset);
    connect(&list, &HostList::ItemChanged, this, &HostTableModel::OnItemChanged);
}

int HostTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int HostTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString HostTableModel::CellText(const MonitoredItem& item, int column)
{
    switch (column) {
    case DescriptionColumn:
        return item.Description;
    case HostColumn:
        return item.Host;
    case MethodColumn:
        return item.MethodText;
    case ResultColumn:
        return item.Result;
    case LastCheckColumn:
        return item.LastCheck;
    case UptimeColumn:
        return item.Uptime;
    default:
        return {};
    }
}

QVariant HostTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const std::optional<MonitoredItem> item = m_list.ItemById(m_ids[index.row()]);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(*item, index.column());
    case Qt::DecorationRole:
        return index.column() == StateColumn ? QVariant(StatePicture(item->StateIcon)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == UptimeColumn ? QVariant(Qt::AlignCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case StateIconRole:
        return item->StateIcon;
    default:
        return {};
    }
}

QVariant HostTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const Captions[ColumnCount] = {
        "",
        QT_TR_NOOP("Description"),
        QT_TR_NOOP("Host"),
        QT_TR_NOOP("Method"),
        QT_TR_NOOP("Result"),
        QT_TR_NOOP("Last Check"),
        QT_TR_NOOP("Uptime"),
    };
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? QString() : tr(Captions[section]);
    if (role == Qt::TextAlignmentRole && section == UptimeColumn)
        return QVariant(Qt::AlignCenter);
    return {};
}

ItemId HostTableModel::IdAt(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

void HostTableModel::OnItemsInserted(int first, int last)
{
    const QList<ItemId> ids = m_list.Ids();
    const bool appended = first == m_ids.size();
    beginInsertRows({}, first, last);
    for (int row = first; row <= last && row < ids.size(); ++row) {
        m_ids.insert(row, ids[row]);
        // Rows appended at the end move no other row.
        if (appended)
            m_rowById.insert(ids[row], row);
    }
    if (!appended)
        RebuildRowIndex();
    endInsertRows();
}

void HostTableModel::OnItemsRemoved(int first, int last)
{
    beginRemoveRows({}, first, last);
    m_ids.remove(first, last - first + 1);
    RebuildRowIndex();
    // What the rows that left showed goes with them.
    m_shown.removeIf([this](const auto& entry) { return !m_rowById.contains(entry.key()); });
    endRemoveRows();
}

void HostTableModel::OnItemsExchanged(int a, int b)
{
    m_ids.swapItemsAt(a, b);
    m_rowById[m_ids[a]] = a;
    m_rowById[m_ids[b]] = b;
    Q_EMIT dataChanged(index(std::min(a, b), 0), index(std::max(a, b), ColumnCount - 1));
}

void HostTableModel::OnListReordered()
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<ItemId> movedIds;
    for (const QModelIndex& index : before)
        movedIds.append(IdAt(index.row()));
    m_ids = m_list.Ids();
    RebuildRowIndex();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(RowOf(movedIds[i]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void HostTableModel::OnListReset()
{
    beginResetModel();
    m_ids = m_list.Ids();
    RebuildRowIndex();
    m_shown.clear();
    endResetModel();
}

void HostTableModel::RebuildRowIndex()
{
    m_rowById.clear();
    m_rowById.reserve(m_ids.size());
    for (int row = 0; row < m_ids.size(); ++row)
        m_rowById.insert(m_ids[row], row);
}

void HostTableModel::OnItemChanged(ItemId id)
{
    m_changed.insert(id);
    if (m_announcePosted)
        return;
    m_announcePosted = true;
    QMetaObject::invokeMethod(this, &HostTableModel::AnnounceChanges, Qt::QueuedConnection);
}

void HostTableModel::AnnounceChanges()
{
    m_announcePosted = false;
    QList<int> rows;
    for (const ItemId id : std::as_const(m_changed)) {
        const int row = RowOf(id);
        const std::optional<MonitoredItem> item = row >= 0 ? m_list.ItemById(id) : std::nullopt;
        if (!item)
            continue;
        const size_t digest = ShownDigest(*item);
        const auto shown = m_shown.find(id);
        if (shown != m_shown.end() && *shown == digest)
            continue;
        m_shown.insert(id, digest);
        rows.append(row);
    }
    m_changed.clear();
    std::ranges::sort(rows);
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        Q_EMIT dataChanged(index(rows[first], 0), index(rows[last], ColumnCount - 1));
        first = last + 1;
    }
}
