/*
 * Shows and edits table cells that hold a duration in milliseconds. The painted text comes from
 * TimeEdit::formatMsecs, with the step, wrapping and limits that createEditor also gives the
 * editor, so a cell reads the same closed and open. The limits come from the index, the step and
 * wrapping from the constructor.
 */
#include "timeeditdelegate.h"

#include "model.h"
#include "timeedit.h"

#include <QPainter>
#include <QStyle>

namespace Framework {

TimeEditDelegate::TimeEditDelegate(int step, bool wrapping, QObject* parent)
    : StyledItemDelegate(parent)
    , step(step)
    , wrapping(wrapping)
{
}

QString TimeEditDelegate::cellText(const QModelIndex& index) const
{
    // formatMsecs changes its argument, so it gets a local copy and painting leaves the model's
    // value alone.
    qint64 msecs = index.data(Qt::DisplayRole).toLongLong();
    return TimeEdit::formatMsecs(msecs, step, index.data(Model::MaximumRole).toLongLong(),
                                 index.data(Model::MinimumRole).toLongLong(), wrapping);
}

void TimeEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!paintBackground(painter, option, index))
        return;
    painter->save();
    painter->setFont(fontOf(index));
    styleOf(option)->drawItemText(painter, option.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  paletteOf(option, index), true, cellText(index), QPalette::Text);
    painter->restore();
}

QWidget* TimeEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new TimeEdit(parent);
    // Step, wrapping and limits go in before setEditorData, since setMsecs rounds and bounds at
    // once: under the default step 500, a value of 1300 would become 1000.
    editor->setStep(step);
    editor->setWrapping(wrapping);
    editor->setMaximum(qint64(index.data(Model::MaximumRole).toDouble()));
    editor->setMinimum(qint64(index.data(Model::MinimumRole).toDouble()));
    setEditorData(editor, index);
    return editor;
}

void TimeEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* timeEdit = qobject_cast<TimeEdit*>(editor))
        timeEdit->setMsecs(index.data(Qt::DisplayRole).toLongLong());
}

void TimeEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The editor's value is already rounded and bounded, so the model gets the number that the
    // text shows.
    if (auto* timeEdit = qobject_cast<TimeEdit*>(editor))
        model->setData(index, timeEdit->msecs(), Qt::EditRole);
}

void TimeEditDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

} // namespace Framework
