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
    entries.append({item, item->storedValue(), item->value(), item->isChangedItself()});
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
        // A mark that the values alone do not explain (an edit a read could not confirm).
        if (entry.marked && !entry.item->isChangedItself())
            entry.item->markChanged();
    }
}

} // namespace Framework
