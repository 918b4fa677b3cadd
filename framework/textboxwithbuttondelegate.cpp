/*
 * Paints a table cell as text with a push button at its end and turns a press and release on that
 * button into buttonPressed with the row. buttonRect gives the one square used for painting, hit
 * testing and the tooltip, so the place that is drawn is the place that reacts. cellPress carries
 * the press from editorEvent to paint, which draws the button sunken while it is held.
 */
#include "textboxwithbuttondelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolTip>

namespace Framework {

TextBoxWithButtonDelegate::TextBoxWithButtonDelegate(QObject* parent) : StyledItemDelegate(parent) {}

QRect TextBoxWithButtonDelegate::buttonRect(const QRect& cell)
{
    // QRect::right() is left + width - 1, hence the + 1: a cell at x 0, 100 wide and 18 high, gets
    // a square from x 82 to 99.
    return QRect(cell.right() - cell.height() + 1, cell.top(), cell.height(), cell.height());
}

void TextBoxWithButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    painter->save();
    QStyle* style = styleOf(option);
    painter->setFont(fontOf(index));
    style->drawItemText(painter, option.rect.adjusted(0, 0, -16, 0),
                        index.data(Qt::TextAlignmentRole).toInt(), paletteOf(option, index), true,
                        index.data(Qt::DisplayRole).toString(), QPalette::Text);

    const QRect square = buttonRect(option.rect);
    QStyleOptionButton button;
    button.rect = square;
    button.state = QStyle::State_Enabled;
    if (cellPress.isHeldOn(index))
        button.state |= QStyle::State_Sunken;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);

    // Three pixels stay free on each side, so a cell less than 7 pixels high has no room for the
    // image.
    const QRect imageRect = square.adjusted(3, 3, -3, -3);
    if (imageRect.isValid()) {
        const QPixmap image = QPixmap(QStringLiteral(":/reset.png"))
                                  .scaled(imageRect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QRect target(QPoint(), image.size());
        target.moveCenter(square.center());
        painter->drawPixmap(target, image);
    }
    painter->restore();
}

bool TextBoxWithButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!buttonRect(option.rect).contains(static_cast<QMouseEvent*>(event)->pos()))
            return false;
        cellPress.press(index, option);
        return true;
    case QEvent::MouseButtonRelease:
        // Without a held press the release is left to the view; with one it is consumed even when
        // it makes no click.
        if (!cellPress.isHeld())
            return false;
        if (cellPress.release(index, option))
            emit buttonPressed(index.row());
        return true;
    default:
        return false;
    }
}

bool TextBoxWithButtonDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                          const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip || !buttonRect(option.rect).contains(event->pos()))
        return false;
    QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
    return true;
}

} // namespace Framework
