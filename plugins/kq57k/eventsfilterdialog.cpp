/*
 * Looks up how events are presented: a colour for an event type and a translated name for a group
 * number.
 */
#include "eventsfilterdialog.h"

#include "eventgroups.h"

namespace moduleKQ_57K {

QColor EventsFilterDialog::eventColour(int type)
{
    const QMap<int, EventGroup>& groups = EventGroups::groups();
    // QMap runs in ascending key order, so a type listed under groups 1 and 3 gets its colour from
    // group 1.
    for (const EventGroup& group : groups) {
        const auto member = group.typeColours.constFind(type);
        if (member != group.typeColours.constEnd())
            return member->isValid() ? *member : group.colour;
    }
    return QColor();
}

QString EventsFilterDialog::groupName(int group)
{
    switch (group) {
    case 0:
        return tr("Výstupy");
    case 1:
        return tr("Vstupy");
    case 2:
        return tr("Obecné");
    case 3:
        return tr("Poruchy");
    default:
        return QString();
    }
}

} // namespace moduleKQ_57K
