#pragma once

#include "styleditemdelegate.h"

namespace Framework {

// A number cell drawn in a spin box frame; 0 (and an empty value) reads "Ne".
class SpinBoxDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    explicit SpinBoxDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The text a cell shows for a value.
    static QString displayText(const QVariant& value);
};

} // namespace Framework
