#include "markededits.h"

#include "item.h"

namespace Framework {

void MarkedEdits::take(const Item* root)
{
    edits.clear();
    if (!root)
        return;
    QVector<int> path;
    collect(root, path);
}

void MarkedEdits::collect(const Item* item, QVector<int>& path)
{
    // A parent's mark is only its children's, and a silent child's is not passed up: every leaf
    // is looked at.
    if (item->children().isEmpty()) {
        if (item->flags().testFlag(Item::Changed))
            edits.append({path, item->value()});
        return;
    }
    for (auto it = item->children().cbegin(); it != item->children().cend(); ++it) {
        path.append(it.key());
        collect(it.value(), path);
        path.removeLast();
    }
}

int MarkedEdits::putBack(Item* root)
{
    const QVector<Edit> kept = edits;
    edits.clear();
    int found = 0;
    for (const Edit& edit : kept) {
        Item* item = root;
        for (int key : edit.path) {
            item = item ? item->children().value(key) : nullptr;
        }
        if (!item || !item->children().isEmpty())
            continue;
        item->setCurrentValue(edit.value);
        ++found;
    }
    return found;
}

} // namespace Framework
