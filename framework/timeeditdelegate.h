#pragma once

#include "styleditemdelegate.h"

namespace Framework {

// A duration cell in milliseconds, shown and edited as hh:mm:ss:t at the delegate's step.
class TimeEditDelegate : public StyledItemDelegate
{
public:
    TimeEditDelegate(int step, bool wrapping, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The text a cell shows.
    QString cellText(const QModelIndex& index) const;

private:
    int step;
    bool wrapping;
};

} // namespace Framework
