/*
 * Keeps the check states of an event group and its event types in step, in both directions. A
 * ListItem joins its group when constructed and signals real changes of its check state, from
 * which the group works out its own. A check or uncheck set on the group goes down to its members
 * instead. The updating flag and the cut signal links keep one direction from setting off the
 * other.
 */
#include "filterlistitems.h"

#include "event.h"

namespace moduleKQ_57K {

ListItem::ListItem(int type, GroupItem* group, QListWidget* list, int itemType)
    : QListWidgetItem(list, itemType), eventType(type)
{
    if (group) {
        group->addMember(this);
        connect(this, &ListItem::checkStateChanged, group, &GroupItem::eventCheckStateChanged);
    }
    setText(Event::eventTypeText(type));
}

void ListItem::setData(int role, const QVariant& value)
{
    const bool checkRole = role == Qt::CheckStateRole;
    // The old state is read before the base class overwrites it, so setting the same state again
    // sends no signal.
    const QVariant previous = checkRole ? data(Qt::CheckStateRole) : QVariant();
    QListWidgetItem::setData(role, value);
    if (checkRole && value != previous)
        emit checkStateChanged(Qt::CheckState(value.toInt()));
}

GroupItem::GroupItem(const QString& text, QListWidget* list) : QListWidgetItem(text, list) {}

void GroupItem::addMember(ListItem* item)
{
    items.append(item);
}

void GroupItem::eventCheckStateChanged(Qt::CheckState state)
{
    const auto* member = qobject_cast<ListItem*>(sender());
    if (!member)
        return;
    if (state == Qt::Checked)
        checkedTypes.insert(member->type());
    else
        checkedTypes.remove(member->type());

    // With three members, two checked give partial and three give checked. The set counts distinct
    // types while the list counts members, so a type may appear only once in a group.
    Qt::CheckState own = Qt::PartiallyChecked;
    if (checkedTypes.isEmpty())
        own = Qt::Unchecked;
    else if (checkedTypes.size() == items.size())
        own = Qt::Checked;
    // setCheckState comes back through setData; without the flag it would be taken for a user's
    // click and pushed down to the members again.
    updating = true;
    setCheckState(own);
    updating = false;
}

void GroupItem::setData(int role, const QVariant& value)
{
    if (role == Qt::CheckStateRole && !updating) {
        const int state = value.toInt();
        if (state == Qt::Checked || state == Qt::Unchecked) {
            // While the links are cut, eventCheckStateChanged does not run, so the set is rebuilt
            // here: full after a check, empty after an uncheck.
            checkedTypes.clear();
            for (ListItem* member : qAsConst(items)) {
                // Cut the link so the group is not recomputed member by member.
                disconnect(member, &ListItem::checkStateChanged, this, &GroupItem::eventCheckStateChanged);
                member->setCheckState(Qt::CheckState(state));
                connect(member, &ListItem::checkStateChanged, this, &GroupItem::eventCheckStateChanged);
                if (state == Qt::Checked)
                    checkedTypes.insert(member->type());
            }
        }
    }
    QListWidgetItem::setData(role, value);
}

} // namespace moduleKQ_57K
