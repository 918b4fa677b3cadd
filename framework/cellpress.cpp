/*
 * Tracks a press on a delegate's cell from press() to release(), which reports a click when both
 * name the same cell. In between, an event filter on the view's viewport drops the press when the
 * mouse leaves or is released over another cell. The filter stays installed after a click and
 * moves when a press comes from a different view.
 */
#include "cellpress.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace Framework {

void CellPress::press(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    held = true;
    // The persistent index follows its cell: pressed at row 2, it reads 3 after a row is inserted
    // above, and it turns invalid when its row is removed, so no click results.
    pressedIndex = index;
    auto* owner = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    if (owner != view) {
        if (view)
            view->viewport()->removeEventFilter(this);
        view = owner;
        if (view)
            view->viewport()->installEventFilter(this);
    }
}

bool CellPress::isHeldOn(const QModelIndex& index) const
{
    return held && pressedIndex.isValid() && pressedIndex == index;
}

bool CellPress::release(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    // Must be read before the resets below, which would make it false.
    const bool click = isHeldOn(index);
    held = false;
    pressedIndex = QPersistentModelIndex();
    if (auto* owner = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        owner->viewport()->update();
    return click;
}

bool CellPress::eventFilter(QObject* watched, QEvent* event)
{
    if (!held || !view || watched != view->viewport())
        return false;
    if (event->type() == QEvent::Leave) {
        clear();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Over the pressed cell the delegate gets the release and decides on the click.
        if (view->indexAt(static_cast<QMouseEvent*>(event)->pos()) != pressedIndex)
            clear();
    }
    return false;
}

void CellPress::clear()
{
    held = false;
    pressedIndex = QPersistentModelIndex();
    if (view)
        view->viewport()->update();
}

} // namespace Framework
