#pragma once

#include <QVariant>
#include <QVector>

#include <set>

namespace Framework {

class Item;

// The user's marked edits of an item tree, kept while the tree is read anew: every item whose own
// value is marked Changed, wherever it sits (also one with children), with its current value, by
// its path of child keys from the root. Put back over a fresh read, they are the only values that
// differ from what was read; nothing else of the tree as it was comes back. A path that leads to
// no item any more is skipped.
//
// The edits a write carried that the unit did not take are unconfirmed: the unit may hold them
// without having stored them, so a read that answers them says nothing of what the unit keeps.
// They stay marked over every read, whatever it answers, until a write the unit took carried them
// or the user discarded them.
class MarkedEdits
{
public:
    MarkedEdits() = default;

    // Records the marked edits under `root`, in place of what was recorded before, and with them
    // the items at the unconfirmed paths, marked or not, with their values now.
    void take(const Item* root);
    // Puts the recorded values back under `root` as current values, marked where they differ from
    // what the tree now stores and at the unconfirmed paths in any case, and forgets them (not the
    // unconfirmed paths). Returns how many items were found for them.
    int putBack(Item* root);
    bool isEmpty() const { return edits.isEmpty(); }
    int size() const { return edits.size(); }
    // Forgets the recorded edits; the unconfirmed paths stay.
    void clear() { edits.clear(); }

    // A write carried the edits marked under `root` and the unit did not take it.
    void writeNotTaken(const Item* root);
    // A write the unit took carried every marked edit, or the user discarded them.
    void forgetUnconfirmed() { unconfirmed.clear(); }

private:
    using Path = QVector<int>;
    struct Edit
    {
        Path path;
        QVariant value;
        bool unconfirmed = false;
    };
    void collect(const Item* item, Path& path);
    void collectPaths(const Item* item, Path& path);

    QVector<Edit> edits;
    std::set<Path> unconfirmed;
};

} // namespace Framework
