#pragma once

#include "notify/Outbox.h"

#include <QAbstractTableModel>

// The outbox as a table for its view: one row per message, oldest first, waiting or given
// up, with its channel, recipient, text, creation time, attempts, next attempt ("Given
// up" for one given up; "Sending" while under way) and last error. Follows the outbox's
// changes row by row, so a selection survives them. "Retry now" and "Discard" act on the
// selected rows.
class OutboxModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        ChannelColumn,
        RecipientColumn,
        TextColumn,
        CreatedColumn,
        AttemptsColumn,
        NextAttemptColumn,
        LastErrorColumn,
        ColumnCount,
    };
    // The message's identity, for any cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit OutboxModel(Outbox& outbox, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    quint64 IdAt(int row) const;
    // The rows' messages, each once however many of its cells are given.
    QList<quint64> IdsOf(const QModelIndexList& indexes) const;
    void RetryNow(const QModelIndexList& indexes);
    void Discard(const QModelIndexList& indexes);

private:
    int RowOf(quint64 id) const;
    void Added(quint64 id);
    void Changed(quint64 id);
    void Removed(quint64 id);

    Outbox& m_outbox;
    // Ascending, as the outbox keeps them.
    QList<quint64> m_ids;
};
