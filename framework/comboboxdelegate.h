#pragma once

#include "styleditemdelegate.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

namespace Framework {

// A cell whose value is the position of one of a fixed list of choices; edited in a combo
// box bound to the cell's item.
class ComboBoxDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    ComboBoxDelegate(const QStringList& choices, QObject* parent = nullptr);

    // Replaces the choices (after a language change); the caller repaints its view.
    void setChoices(const QStringList& choices);
    QStringList choiceList() const { return choices; }
    // The text a value shows: its choice, or the first choice when it is out of range.
    QString choiceText(const QVariant& value) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void currentIndexChanged(int row, int value);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QStringList choices;
    QPointer<QAbstractItemModel> clickedModel;
    // Last value reported per row.
    mutable QMap<int, int> rowIndexes;
};

} // namespace Framework
