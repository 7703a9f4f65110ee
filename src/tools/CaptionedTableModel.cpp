#include "tools/CaptionedTableModel.h"

#include <utility>

CaptionedTableModel::CaptionedTableModel(QStringList captions, QObject* parent)
    : QAbstractTableModel(parent)
    , m_captions(std::move(captions))
{
}

int CaptionedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant CaptionedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_captions.size())
        return {};
    return m_captions.at(section);
}
