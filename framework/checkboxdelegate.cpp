/*
 * Paints a bool cell as a centred check box and toggles it without an editor. editorEvent()
 * remembers the pressed cell; a left release on it, or the space key, goes to toggle(), which
 * writes the inverted value to the model. paint() also compares the row with rowStates and emits
 * checked() for a new or changed state, so its reports cover painted rows alone.
 */
#include "checkboxdelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace Framework {

CheckBoxDelegate::CheckBoxDelegate(QObject* parent)
    : StyledItemDelegate(parent)
{
}

void CheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    const QVariant value = index.data(Qt::EditRole);
    if (!value.isValid())
        return;
    const bool state = value.toBool();

    QStyle* style = styleOf(option);
    QStyleOptionButton button;
    if (index.flags() & Qt::ItemIsEnabled)
        button.state |= QStyle::State_Enabled;
    if (option.state & QStyle::State_MouseOver)
        button.state |= QStyle::State_MouseOver;
    button.state |= state ? QStyle::State_On : QStyle::State_Off;
    // Just the size of this rectangle counts, as its position is replaced below. A 16 by 16
    // indicator in a 100 by 30 cell at 0,0 has the centre 49,14 and lands at 41,6.
    QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, option.widget);
    const QPoint centre = option.rect.center();
    indicator.moveTopLeft(QPoint(centre.x() - indicator.width() / 2, centre.y() - indicator.height() / 2));
    button.rect = indicator;

    const int row = index.row();
    auto* self = const_cast<CheckBoxDelegate*>(this);
    // The key is the row alone, so one delegate serves one column. A first sight is reported even
    // for false, which value() would also return for an unknown row.
    if (!rowStates.contains(row)) {
        rowStates.insert(row, state);
        emit self->checked(row, state);
    }
    if (rowStates.value(row) != state) {
        rowStates.insert(row, state);
        emit self->checked(row, state);
    }

    painter->save();
    style->drawControl(QStyle::CE_CheckBox, &button, painter, option.widget);
    painter->restore();
}

QWidget* CheckBoxDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr;
}

bool CheckBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                   const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click; without this case its release
    // would find no pressed cell, since the first release cleared it.
    case QEvent::MouseButtonDblClick:
        pressedIndex = index;
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressedIndex.isValid() || pressedIndex != index || mouse->button() != Qt::LeftButton)
            return false;
        pressedIndex = QPersistentModelIndex();
        toggle(model, index);
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
            return false;
        toggle(model, index);
        event->accept();
        return true;
    default:
        return false;
    }
}

void CheckBoxDelegate::toggle(QAbstractItemModel* model, const QModelIndex& index)
{
    const bool before = model->data(index, Qt::EditRole).toBool();
    model->setData(index, !before, Qt::EditRole);
    emit checked(index.row(), before);
}

} // namespace Framework
