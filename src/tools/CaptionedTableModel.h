#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A flat table whose columns are fixed by their captions.
class CaptionedTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    const QStringList& Captions() const { return m_captions; }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    CaptionedTableModel(QStringList captions, QObject* parent);

private:
    const QStringList m_captions;
};
