#pragma once

#include <QVariant>
#include <QVector>

namespace Framework {

class Item;

// The user's marked edits of an item tree, kept while the tree is read anew: every item without
// children that is marked Changed, with its current value, by its path of child keys from the
// root. Put back over a fresh read, they are the only values that differ from what was read;
// nothing else of the tree as it was comes back. A path that leads to no item any more is skipped.
class MarkedEdits
{
public:
    MarkedEdits() = default;

    // Records the marked edits under `root`, in place of what was recorded before.
    void take(const Item* root);
    // Puts the recorded values back under `root` as current values, marked where they differ from
    // what the tree now stores, and forgets them. Returns how many items were found for them.
    int putBack(Item* root);
    bool isEmpty() const { return edits.isEmpty(); }
    int size() const { return edits.size(); }
    void clear() { edits.clear(); }

private:
    struct Edit
    {
        QVector<int> path;
        QVariant value;
    };
    void collect(const Item* item, QVector<int>& path);

    QVector<Edit> edits;
};

} // namespace Framework
