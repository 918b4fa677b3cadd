/*
 * Draws a cell as a push button and turns a press and release on it into buttonPressed(). The
 * press is remembered in cellPress, which paint() reads to draw the button sunken and the release
 * consults before the signal goes out.
 */
#include "pushbuttondelegate.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace Framework {

PushButtonDelegate::PushButtonDelegate(QObject* parent) : StyledItemDelegate(parent) {}

void PushButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    const QString source = index.data(Qt::DisplayRole).toString();
    if (source.isEmpty())
        return;
    // The cell's text itself is the translation key, in the context "value".
    const QString text = QCoreApplication::translate("value", source.toUtf8().constData());

    painter->save();
    QStyleOptionButton button;
    button.rect = option.rect;
    button.state = option.state;
    if (cellPress.isHeldOn(index))
        button.state |= QStyle::State_Sunken;
    styleOf(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);

    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A foreground from the model, such as the colour of an edit or error, takes precedence over
    // the style's button text colour.
    if (foreground.isValid())
        painter->setPen(paletteOf(option, index).color(QPalette::Text));
    else
        painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->setFont(fontOf(index));
    painter->drawText(option.rect.adjusted(0, 0, 0, -1), Qt::AlignCenter, text);
    painter->restore();
}

QWidget* PushButtonDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Without an editor, a double click cannot open a text field over the button.
    return nullptr;
}

bool PushButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case every other fast
    // click would be lost.
    case QEvent::MouseButtonDblClick:
        if (option.rect.contains(static_cast<QMouseEvent*>(event)->pos()))
            cellPress.press(index, option);
        return false;
    case QEvent::MouseButtonRelease:
        if (cellPress.release(index, option))
            emit buttonPressed(index.row());
        return true;
    default:
        return false;
    }
}

} // namespace Framework
