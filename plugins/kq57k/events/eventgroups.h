#pragma once

#include <QColor>
#include <QMap>

namespace moduleKQ_57K {

// One group of event types: its colour and its members, each with a colour of its own
// (an invalid colour: the member takes the group's colour).
struct EventGroup
{
    QColor colour;
    QMap<int, QColor> typeColours;
};

// The fixed sorting of event types into the groups 0 to 3 (outputs, inputs, general,
// failures) by which rows are coloured and the filter lists its types. Read only.
class EventGroups
{
public:
    // Built on first use and kept while the plug-in is loaded.
    static const QMap<int, EventGroup>& groups();
};

} // namespace moduleKQ_57K
