#pragma once

#include <QPersistentModelIndex>

class QStyleOptionViewItem;

namespace Framework {

// The cell a delegate's button was pressed on. A click is a release on that very cell:
// the buttons drive outputs and reset counters, so a release elsewhere must not act.
class CellPress
{
public:
    // Set, not flipped: a press whose release went elsewhere must not swallow the next click.
    void press(const QModelIndex& index);
    // A press is held on some cell.
    bool isHeld() const { return held; }
    // The press is held on this cell (drawn sunken).
    bool isHeldOn(const QModelIndex& index) const;
    // Ends the press and repaints the view the option belongs to; true when the release
    // landed on the pressed cell.
    bool release(const QModelIndex& index, const QStyleOptionViewItem& option);

private:
    QPersistentModelIndex pressedIndex;
    bool held = false;
};

} // namespace Framework
