#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// The colours of one cell of the host table: every row is white, the "Result" cell gets
// the colour of the row's state, and "Host" and "Result" write in the state's colour.
// Failed results (Error, Failure) turn white while the blink phase is set.
struct HostCellColours {
    QColor Background;
    QColor Text;
};
HostCellColours HostCellColoursFor(int stateIcon, int column, bool blinkPhase);

// Paints hScanList's cells in those colours.
class HostTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    HostTableDelegate(std::function<bool()> blinkPhase, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

private:
    std::function<bool()> m_blinkPhase;
};
