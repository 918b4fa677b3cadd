/*
 * Gives the cell delegates a common look and a few lookups. A deriving delegate's paint calls
 * paintBackground first and draws its content only if that returns true, taking style, font and
 * colours from styleOf, fontOf and paletteOf. The last two read the cell's model roles and fall
 * back to defaults when a role is unset. itemForIndex leads from a cell back to its Item.
 */
#include "styleditemdelegate.h"

#include "item.h"
#include "model.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QSortFilterProxyModel>

namespace Framework {

StyledItemDelegate::StyledItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

const QColor& StyledItemDelegate::selectionTop()
{
    // #EAF4FF is rgb(234, 244, 255): the three stops repeat the colours in TableView's style
    // sheet, so change both together.
    static const QColor color(QStringLiteral("#EAF4FF"));
    return color;
}

const QColor& StyledItemDelegate::selectionMiddle()
{
    static const QColor color(QStringLiteral("#84B6FF"));
    return color;
}

const QColor& StyledItemDelegate::selectionBottom()
{
    static const QColor color(QStringLiteral("#92BFFF"));
    return color;
}

// Layers go from bottom to top: the opaque gradient covers the cell's own colour, and the focus
// frame lies over both.
bool StyledItemDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) {
        // The role may hold a brush or a colour; of a brush only its colour is used.
        const QColor color = background.userType() == QMetaType::QBrush ? qvariant_cast<QBrush>(background).color()
                                                                         : qvariant_cast<QColor>(background);
        painter->fillRect(option.rect, color);
    }

    if (option.state & QStyle::State_Selected) {
        QLinearGradient gradient(option.rect.topLeft(), option.rect.bottomLeft());
        gradient.setColorAt(0, selectionTop());
        gradient.setColorAt(0.5, selectionMiddle());
        gradient.setColorAt(1, selectionBottom());
        painter->fillRect(option.rect, QBrush(gradient));
    }

    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(QBrush(Qt::black), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        const QRect& r = option.rect;
        // With the 1-pixel pen a cell 100 wide gets a frame over columns 1 to 98, one pixel free
        // on each side.
        painter->drawRoundedRect(QRect(r.x() + 1, r.y() + 1, r.width() - 3, r.height() - 3), 0, 0);
        painter->restore();
    }

    const Item::State flags = Item::State(QFlag(int(index.data(Model::FlagsRole).toUInt())));
    return !flags.testFlag(Item::HideText);
}

Item* StyledItemDelegate::itemForIndex(const QAbstractItemModel* clickedModel, const QModelIndex& index)
{
    // Only a cell of the model the double click came from: the view may have changed its
    // model since, and the same place in the other model is another item.
    if (!clickedModel || !index.isValid() || index.model() != clickedModel)
        return nullptr;
    int column = index.column();
    int row = index.row();
    const QAbstractItemModel* searched = clickedModel;
    // Only one proxy is unwrapped; a proxy on top of a proxy ends in null.
    if (const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(clickedModel)) {
        const QModelIndex source = proxy->mapToSource(index);
        column = source.column();
        row = source.row();
        searched = proxy->sourceModel();
    }
    const auto* model = qobject_cast<const Model*>(searched);
    return model ? model->item(column, row) : nullptr;
}

QStyle* StyledItemDelegate::styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

QFont StyledItemDelegate::fontOf(const QModelIndex& index)
{
    const QVariant font = index.data(Qt::FontRole);
    return font.userType() == QMetaType::QFont ? qvariant_cast<QFont>(font) : QFont();
}

QPalette StyledItemDelegate::paletteOf(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QPalette palette = option.palette;
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.isValid()) {
        const QColor color = foreground.userType() == QMetaType::QBrush ? qvariant_cast<QBrush>(foreground).color()
                                                                         : qvariant_cast<QColor>(foreground);
        // Without a group argument the colour goes to all colour groups, so disabled cells show it
        // as well.
        palette.setColor(QPalette::Text, color);
    }
    return palette;
}

} // namespace Framework
