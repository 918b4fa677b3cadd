#pragma once

#include "cellpress.h"
#include "styleditemdelegate.h"

namespace Framework {

// Cell text with a small reset button at the right end; a click on the button reports the row.
class TextBoxWithButtonDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    explicit TextBoxWithButtonDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button square: the right end of the cell, as wide as the cell is high.
    static QRect buttonRect(const QRect& cell);

signals:
    void buttonPressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    CellPress cellPress;
};

} // namespace Framework
