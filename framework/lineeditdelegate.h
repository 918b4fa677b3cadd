#pragma once

#include "styleditemdelegate.h"

#include <QPointer>

namespace Framework {

// A text cell drawn elided with "..." and edited in a line edit bound to the cell's item,
// optionally held to a regular expression.
class LineEditDelegate : public StyledItemDelegate
{
    Q_OBJECT
public:
    explicit LineEditDelegate(QObject* parent = nullptr);
    LineEditDelegate(const QString& regularExpression, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Shortens a text wider than width by replacing its end with "..."; one- and two-character
    // texts and rectangles narrower than 6 pixels are left alone.
    static QString elide(const QString& text, const QFontMetrics& metrics, int width);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QString regularExpression;
    // The model of the first double click; editors are bound to items only after it.
    QPointer<QAbstractItemModel> clickedModel;
};

} // namespace Framework
