/*
 * Shows a stored position as the text of its choice and edits it in a combo box. On a double click
 * editorEvent() notes the model before the view asks createEditor() for an editor, which is bound
 * to the cell's item if one is found. A bound editor takes its value from the item, an unbound one
 * from setEditorData(), and setModelData() writes the chosen position to the model. paint()
 * reports a position that is new or changed for its row.
 */
#include "comboboxdelegate.h"

#include "comboboxconnectable.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace Framework {

ComboBoxDelegate::ComboBoxDelegate(const QStringList& choices, QObject* parent)
    : StyledItemDelegate(parent), choices(choices)
{
}

void ComboBoxDelegate::setChoices(const QStringList& list)
{
    choices = list;
}

QString ComboBoxDelegate::choiceText(const QVariant& value) const
{
    const int position = value.toInt();
    // With three choices, 2 gives the third, while 3 or -1 gives the first; value(0) yields an
    // empty string when there are no choices.
    if (position < 0 || position >= choices.size())
        return choices.value(0);
    return choices.at(position);
}

void ComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    const QVariant value = index.data(Qt::DisplayRole);
    const int position = value.toInt();
    const int row = index.row();
    // The contains() test is needed because value() returns 0 for an unknown row, which would hide
    // a first position of 0.
    if (!rowIndexes.contains(row) || rowIndexes.value(row) != position) {
        rowIndexes.insert(row, position);
        emit const_cast<ComboBoxDelegate*>(this)->currentIndexChanged(row, position);
    }

    painter->save();
    painter->setPen(paletteOf(option, index).color(QPalette::Text));
    painter->setFont(fontOf(index));
    // NoRole makes the style draw with the pen set above instead of a palette colour.
    styleOf(option)->drawItemText(painter, option.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter,
                                  option.palette, true, choiceText(value), QPalette::NoRole);
    painter->restore();
}

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QString longest;
    for (const QString& choice : choices) {
        if (choice.size() > longest.size())
            longest = choice;
    }
    QFont font;
    font.setBold(true);
    font.setItalic(true);
    QSize size = StyledItemDelegate::sizeHint(option, index);
    // The 20 pixels cover the margins of 4 on each side in paint() and leave 12 spare: text 60
    // wide gives 80.
    size.setWidth(QFontMetrics(font).horizontalAdvance(longest) + 20);
    return size.expandedTo(QApplication::globalStrut());
}

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new ComboBoxConnectable(parent);
    editor->clear();
    // Filling comes before binding: adding the first entry selects index 0, which a bound editor
    // would write to the item.
    editor->addItems(choices);
    if (Item* item = itemForIndex(clickedModel, index))
        editor->connect(item);
    return editor;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A bound editor shows the item's value itself; an unbound one starts at the cell's choice,
    // as painted, or its commit would write the first choice over it.
    auto* comboBox = qobject_cast<ComboBoxConnectable*>(editor);
    if (!comboBox || comboBox->item)
        return;
    const int value = index.data(Qt::DisplayRole).toInt();
    comboBox->setCurrentIndex(value >= 0 && value < comboBox->count() ? value : 0);
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    if (auto* comboBox = qobject_cast<QComboBox*>(editor))
        model->setData(index, comboBox->currentIndex(), Qt::EditRole);
}

bool ComboBoxDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                   const QModelIndex&)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        clickedModel = model;
    return false;
}

} // namespace Framework
