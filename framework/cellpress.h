#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemView;
class QStyleOptionViewItem;

namespace Framework {

// The cell a delegate's button was pressed on. A click is a release on that very cell:
// the buttons drive outputs and reset counters, so a release elsewhere must not act.
// A view hands a release only to the cell under the mouse, so the press also watches the
// view's viewport and ends on a release over any other place or when the mouse leaves it.
class CellPress : public QObject
{
    Q_OBJECT
public:
    // Set, not flipped: a press whose release went elsewhere must not swallow the next click.
    void press(const QModelIndex& index, const QStyleOptionViewItem& option);
    // A press is held on some cell.
    bool isHeld() const { return held; }
    // The press is held on this cell (drawn sunken).
    bool isHeldOn(const QModelIndex& index) const;
    // Ends the press and repaints the view the option belongs to; true when the release
    // landed on the pressed cell.
    bool release(const QModelIndex& index, const QStyleOptionViewItem& option);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear();

    QPersistentModelIndex pressedIndex;
    bool held = false;
    QPointer<QAbstractItemView> view;
};

} // namespace Framework
