#pragma once

#include "cellpress.h"
#include "styleditemdelegate.h"

namespace Framework {

// The cell's text drawn as a push button; a click on it reports the row.
class PushButtonDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    explicit PushButtonDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void buttonPressed(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    CellPress cellPress;
};

} // namespace Framework
