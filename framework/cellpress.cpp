#include "cellpress.h"

#include <QAbstractItemView>
#include <QStyleOptionViewItem>

namespace Framework {

void CellPress::press(const QModelIndex& index)
{
    held = true;
    pressedIndex = index;
}

bool CellPress::isHeldOn(const QModelIndex& index) const
{
    return held && pressedIndex.isValid() && pressedIndex == index;
}

bool CellPress::release(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const bool click = isHeldOn(index);
    held = false;
    pressedIndex = QPersistentModelIndex();
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        view->viewport()->update();
    return click;
}

} // namespace Framework
