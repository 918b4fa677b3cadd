#pragma once

#include <QPointer>
#include <QVariant>
#include <QVector>

namespace Framework {

class Item;

// The stored and current values of a tree at one moment, with the items' own marks, to be put
// back later: an imported configuration that is only looked at must leave the tree as it found
// it. Items deleted in the meantime are skipped; items made since are left alone.
class ValueSnapshot
{
public:
    ValueSnapshot() = default;
    explicit ValueSnapshot(Item* root);

    bool isEmpty() const { return entries.isEmpty(); }
    // Puts every value back and forgets them.
    void restore();
    void clear() { entries.clear(); }

private:
    void take(Item* item);

    struct Entry
    {
        QPointer<Item> item;
        QVariant stored;
        QVariant current;
        bool marked;
    };
    QVector<Entry> entries;
};

} // namespace Framework
