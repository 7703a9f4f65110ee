#include "notify/OutboxModel.h"

#include "common/DateTimeText.h"

#include <algorithm>

namespace {

QString TimeText(qint64 ms)
{
    return DateTimeText(QDateTime::fromMSecsSinceEpoch(ms));
}

} // namespace

OutboxModel::OutboxModel(Outbox& outbox, QObject* parent)
    : QAbstractTableModel(parent)
    , m_outbox(outbox)
{
    for (const auto& [id, message] : outbox.Messages())
        m_ids.append(id);
    connect(&outbox, &Outbox::MessageAdded, this, &OutboxModel::Added);
    connect(&outbox, &Outbox::MessageChanged, this, &OutboxModel::Changed);
    connect(&outbox, &Outbox::MessageRemoved, this, &OutboxModel::Removed);
}

int OutboxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int OutboxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OutboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ChannelColumn:
        return tr("Channel");
    case RecipientColumn:
        return tr("Recipient");
    case TextColumn:
        return tr("Text");
    case CreatedColumn:
        return tr("Created");
    case AttemptsColumn:
        return tr("Attempts");
    case NextAttemptColumn:
        return tr("Next attempt");
    case LastErrorColumn:
        return tr("Last error");
    default:
        return {};
    }
}

QVariant OutboxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const quint64 id = m_ids.at(index.row());
    if (role == IdRole)
        return id;
    const auto found = m_outbox.Messages().find(id);
    if (found == m_outbox.Messages().end())
        return {};
    const OutboxMessage& message = found->second;
    if (role == Qt::ToolTipRole && index.column() == TextColumn)
        return message.Text();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ChannelColumn:
        return OutboxChannelName(message.Channel);
    case RecipientColumn:
        return message.Recipient;
    case TextColumn:
        // One line in the table; the tip holds the whole text.
        return message.Text().simplified();
    case CreatedColumn:
        return TimeText(message.CreatedMs);
    case AttemptsColumn:
        return message.Attempts;
    case NextAttemptColumn:
        if (message.GivenUp)
            return tr("Given up");
        if (m_outbox.SendingId(message.Channel) == id)
            return tr("Sending");
        return TimeText(message.NextAttemptMs);
    case LastErrorColumn:
        return message.LastError;
    default:
        return {};
    }
}

quint64 OutboxModel::IdAt(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0;
}

QList<quint64> OutboxModel::IdsOf(const QModelIndexList& indexes) const
{
    QList<quint64> ids;
    for (const QModelIndex& index : indexes) {
        const quint64 id = IdAt(index.row());
        if (id != 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

void OutboxModel::RetryNow(const QModelIndexList& indexes)
{
    m_outbox.RetryNow(IdsOf(indexes));
}

void OutboxModel::Discard(const QModelIndexList& indexes)
{
    m_outbox.Discard(IdsOf(indexes));
}

int OutboxModel::RowOf(quint64 id) const
{
    const auto found = std::lower_bound(m_ids.cbegin(), m_ids.cend(), id);
    return found != m_ids.cend() && *found == id ? int(found - m_ids.cbegin()) : -1;
}

void OutboxModel::Added(quint64 id)
{
    if (RowOf(id) >= 0)
        return;
    const int row = int(std::lower_bound(m_ids.cbegin(), m_ids.cend(), id) - m_ids.cbegin());
    beginInsertRows({}, row, row);
    m_ids.insert(row, id);
    endInsertRows();
}

void OutboxModel::Changed(quint64 id)
{
    const int row = RowOf(id);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void OutboxModel::Removed(quint64 id)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_ids.removeAt(row);
    endRemoveRows();
}
