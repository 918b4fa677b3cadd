#include "lineeditdelegate.h"

#include "lineeditconnectable.h"

#include <QEvent>
#include <QPainter>

namespace Framework {

LineEditDelegate::LineEditDelegate(QObject* parent) : StyledItemDelegate(parent) {}

LineEditDelegate::LineEditDelegate(const QString& regularExpression, QObject* parent)
    : StyledItemDelegate(parent), regularExpression(regularExpression)
{
}

QString LineEditDelegate::elide(const QString& text, const QFontMetrics& metrics, int width)
{
    if (text.isEmpty() || width < 6)
        return text;
    if (metrics.horizontalAdvance(text) <= width || text.size() < 3)
        return text;
    const QString dots = QStringLiteral("...");
    QString head = text.left(text.size() - 3);
    while (!head.isEmpty() && metrics.horizontalAdvance(head + dots) > width)
        head.chop(1);
    return head + dots;
}

void LineEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    painter->save();
    painter->setPen(paletteOf(option, index).color(QPalette::Text));
    const QFont font = fontOf(index);
    painter->setFont(font);
    const int alignment = index.data(Qt::TextAlignmentRole).toInt();
    const QRect rect = option.rect.adjusted(4, 0, -4, 0);
    const QString text = elide(index.data(Qt::DisplayRole).toString(), QFontMetrics(font), rect.width());
    painter->setClipRect(rect);
    painter->drawText(rect, alignment, text);
    painter->restore();
}

QSize LineEditDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = StyledItemDelegate::sizeHint(option, index);
    size.rwidth() += 9;
    return size;
}

QWidget* LineEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new LineEditConnectable(parent);
    editor->setRegularExpression(regularExpression);
    if (Item* item = itemForIndex(clickedModel, index))
        editor->connect(item);
    return editor;
}

void LineEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A bound editor shows the item's value itself. An unbound one (opened by the edit key, or
    // by Enter on the row above, before any double click) must start from the cell's text too,
    // or its commit would empty the cell.
    auto* lineEdit = qobject_cast<LineEditConnectable*>(editor);
    if (lineEdit && !lineEdit->item)
        lineEdit->QLineEdit::setText(index.data(Qt::EditRole).toString());
}

void LineEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto* lineEdit = qobject_cast<QLineEdit*>(editor);
    if (!lineEdit)
        return;
    // Read first: a bound editor follows its item, so the clearing write below empties it.
    // A line break pasted just before the commit has not been taken out by the editor yet.
    QString text = lineEdit->text();
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // Through a change in any case, so that the table copies even an unchanged text to the selection.
    model->setData(index, QVariant(), Qt::EditRole);
    model->setData(index, text, Qt::EditRole);
}

void LineEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool LineEditDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                                   const QModelIndex&)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        clickedModel = model;
    return false;
}

} // namespace Framework
