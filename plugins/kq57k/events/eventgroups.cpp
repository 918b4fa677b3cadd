/*
 * Builds the fixed table of event groups once, on the first call of groups(), and hands out a
 * reference to it. A type number has to be listed here to get a colour and a row in the filter
 * dialog; type 0 is in no group.
 */
#include "eventgroups.h"

#include <initializer_list>

namespace moduleKQ_57K {

namespace {

EventGroup group(const QColor& colour, std::initializer_list<int> plain, std::initializer_list<int> own = {},
                 const QColor& ownColour = QColor())
{
    EventGroup g;
    g.colour = colour;
    for (int type : plain)
        g.typeColours.insert(type, QColor());
    // Inserted second, so a type given in both lists ends up with ownColour.
    for (int type : own)
        g.typeColours.insert(type, ownColour);
    return g;
}

QMap<int, EventGroup> buildGroups()
{
    QMap<int, EventGroup> groups;
    // The output and input colours are those of the outputs and inputs pages.
    groups.insert(
        0, group(QColor(84, 239, 127), {1, 2, 3, 4}, {5, 6, 7, 8, 9}, QColor(QStringLiteral("#4BCC6D"))));
    groups.insert(1, group(QColor(212, 180, 195), {10}, {11}, QColor(QStringLiteral("#B79CA9"))));
    groups.insert(2, group(QColor(QStringLiteral("#A6CAF0")),
                           {15, 16, 19, 20, 21, 22, 23, 25, 26, 27, 29, 30, 32, 33, 34, 112}));
    groups.insert(3, group(QColor(QStringLiteral("#F7B75B")), {12, 13, 14, 17, 18, 24, 28, 31}));
    return groups;
}

} // namespace

const QMap<int, EventGroup>& EventGroups::groups()
{
    static const QMap<int, EventGroup> table = buildGroups();
    return table;
}

} // namespace moduleKQ_57K
