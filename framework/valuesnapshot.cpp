#include "valuesnapshot.h"

#include "item.h"

namespace Framework {

ValueSnapshot::ValueSnapshot(Item* root)
{
    if (root)
        take(root);
}

void ValueSnapshot::take(Item* item)
{
    entries.append({item, item->storedValue(), item->value()});
    for (Item* child : item->children())
        take(child);
}

void ValueSnapshot::restore()
{
    const QVector<Entry> taken = entries;
    entries.clear();
    for (const Entry& entry : taken) {
        if (!entry.item)
            continue;
        entry.item->setValue(entry.stored);
        entry.item->setCurrentValue(entry.current);
    }
}

} // namespace Framework
