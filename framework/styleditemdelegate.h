#pragma once

#include <QStyledItemDelegate>

class QAbstractItemModel;

namespace Framework {

class Item;

// Base of the cell delegates: one look for background, selection and focus.
class StyledItemDelegate : public QStyledItemDelegate
{
public:
    explicit StyledItemDelegate(QObject* parent = nullptr);

    // Fills the cell's background colour, the selection gradient and the focus frame.
    // False when the cell's text is hidden: the caller then draws no content.
    bool paintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The three stops of the selection gradient, top to bottom.
    static const QColor& selectionTop();
    static const QColor& selectionMiddle();
    static const QColor& selectionBottom();

protected:
    // The parameter item behind a cell, looked up in the model a double click arrived with
    // (through a sorting proxy to its source). Null when that model is not a Framework::Model.
    static Item* itemForIndex(const QAbstractItemModel* clickedModel, const QModelIndex& index);

    static QStyle* styleOf(const QStyleOptionViewItem& option);
    // The cell's FontRole font, or the default font.
    static QFont fontOf(const QModelIndex& index);
    // The option's palette with Text set to the cell's ForegroundRole colour, when it has one.
    static QPalette paletteOf(const QStyleOptionViewItem& option, const QModelIndex& index);
};

} // namespace Framework
