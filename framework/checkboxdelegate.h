#pragma once

#include "styleditemdelegate.h"

#include <QHash>
#include <QPersistentModelIndex>

namespace Framework {

// A bool cell shown as a centred check box; a click (press and release on the same
// enabled cell) or the space key toggles it.
class CheckBoxDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    explicit CheckBoxDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

signals:
    void checked(int row, bool state);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void toggle(QAbstractItemModel* model, const QModelIndex& index);

    QPersistentModelIndex pressedIndex;
    // Last state reported per row, so that a repaint reports only changes.
    mutable QHash<int, bool> rowStates;
};

} // namespace Framework
