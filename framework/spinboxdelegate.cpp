/*
 * Paints number cells to look like spin boxes and edits them with a real QSpinBox. Painting puts
 * the shared background down first, then the frame and the text from displayText. For editing,
 * createEditor takes the range from the model, setEditorData loads the cell's number and
 * setModelData writes the chosen one back.
 */
#include "spinboxdelegate.h"

#include "model.h"

#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <limits>

namespace Framework {

namespace {

// Clamped as a double before the cast, since a limit may lie outside int: 4294967295 becomes
// 2147483647. A role without data gives 0.
int limitOf(const QModelIndex& index, int role)
{
    const double value = index.data(role).toDouble();
    return int(qBound(double(std::numeric_limits<int>::min()), value, double(std::numeric_limits<int>::max())));
}

} // namespace

SpinBoxDelegate::SpinBoxDelegate(QObject* parent)
    : StyledItemDelegate(parent)
{
}

QString SpinBoxDelegate::displayText(const QVariant& value)
{
    const QString text = value.toString();
    if (text.isEmpty() || text == QLatin1String("0"))
        return tr("Ne");
    return text;
}

void SpinBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    painter->save();
    QStyle* style = styleOf(option);
    QStyleOptionSpinBox frame;
    frame.rect = option.rect;
    frame.state = option.state;
    frame.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    style->drawComplexControl(QStyle::CC_SpinBox, &frame, painter, option.widget);

    painter->setFont(fontOf(index));
    // 4 pixels of margin on the left; the 22 on the right keep the text off the arrows.
    style->drawItemText(painter, option.rect.adjusted(4, 0, -22, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        paletteOf(option, index), true, displayText(index.data(Qt::DisplayRole)), QPalette::Text);
    painter->restore();
}

QWidget* SpinBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QSpinBox(parent);
    // Qt shows this text when the value equals the minimum, so with a minimum of 0 the editor
    // reads like the painted cell.
    editor->setSpecialValueText(tr("Ne"));
    editor->setMaximum(limitOf(index, Model::MaximumRole));
    editor->setMinimum(limitOf(index, Model::MinimumRole));
    return editor;
}

void SpinBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* spinBox = qobject_cast<QSpinBox*>(editor))
        spinBox->setValue(index.data(Qt::DisplayRole).toInt());
}

void SpinBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* spinBox = qobject_cast<QSpinBox*>(editor))
        model->setData(index, spinBox->value(), Qt::EditRole);
}

void SpinBoxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

} // namespace Framework
