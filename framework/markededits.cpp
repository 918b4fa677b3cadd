#include "markededits.h"

#include "item.h"

namespace Framework {

namespace {

template <typename T> T* itemAt(T* root, const QVector<int>& path)
{
    T* item = root;
    for (int key : path)
        item = item ? item->children().value(key) : nullptr;
    return item;
}

} // namespace

void MarkedEdits::take(const Item* root)
{
    edits.clear();
    if (!root)
        return;
    Path path;
    collect(root, path);
    if (unconfirmed.empty())
        return;
    std::set<Path> recorded;
    for (const Edit& edit : qAsConst(edits))
        recorded.insert(edit.path);
    // An unconfirmed edit the user took back since, or one a database-only save made the stored
    // value, is still what the unit must be given.
    for (const Path& kept : unconfirmed) {
        if (recorded.count(kept))
            continue;
        if (const Item* item = itemAt(root, kept))
            edits.append({kept, item->value(), true});
    }
}

void MarkedEdits::collect(const Item* item, Path& path)
{
    // A parent's mark may be only its children's, and a silent child's is not passed up: every
    // item is looked at for a mark of its own.
    if (item->isChangedItself())
        edits.append({path, item->value(), unconfirmed.count(path) > 0});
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
        Item* item = itemAt(root, edit.path);
        if (!item)
            continue;
        item->setCurrentValue(edit.value);
        if (edit.unconfirmed && !item->isChangedItself())
            item->markChanged();
        ++found;
    }
    return found;
}

void MarkedEdits::writeNotTaken(const Item* root)
{
    if (!root)
        return;
    Path path;
    collectPaths(root, path);
}

void MarkedEdits::collectPaths(const Item* item, Path& path)
{
    if (item->isChangedItself())
        unconfirmed.insert(path);
    for (auto it = item->children().cbegin(); it != item->children().cend(); ++it) {
        path.append(it.key());
        collectPaths(it.value(), path);
        path.removeLast();
    }
}

} // namespace Framework
