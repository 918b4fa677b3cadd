#pragma once

#include <QHeaderView>
#include <QModelIndexList>

class QStyleOptionHeader;

// A header of several levels: above the cells of the table's columns (the leaves) it draws
// cells spanning all leaves below them. The tree comes from a separate header model that the
// table model answers for HeaderModelRole (horizontal) or VerticalHeaderModelRole (vertical).
// Without one it paints and sizes like a plain header.
class HierarchicalHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit HierarchicalHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~HierarchicalHeaderView() override;

    void setModel(QAbstractItemModel* model) override;

    // The header model in use, or null.
    QAbstractItemModel* headerModel() const;
    // The header-model cell of a section, or an invalid index.
    QModelIndex leafOfSection(int section) const;
    // Size of one header-model cell: a top-level cell measures its text, a lower cell shares
    // its parent's size among the parent's visible leaves.
    QSize cellSizeHint(const QModelIndex& cell) const;
    // Position and length along the header of a cell painted for the section of leaf.
    int spanStart(const QModelIndex& cell, const QModelIndex& leaf, int section, int sectionStart) const;
    int spanLength(const QModelIndex& cell, const QModelIndex& leaf, int section) const;

public slots:
    void on_sectionResized(int logicalIndex);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    class Private;

    QStyleOptionHeader styleOptionForCell(int section) const;
    QSize cellSizeHint(const QModelIndex& cell, const QStyleOptionHeader& option) const;
    bool isWholeSectionSelected(int section) const;
    // The leaf's cell and its ancestors' cells, outermost first.
    void drawStack(QPainter* painter, const QRect& rect, int section, const QStyleOptionHeader& option,
                   const QModelIndex& leaf) const;
    int drawHorizontalCell(QPainter* painter, const QModelIndex& cell, const QModelIndex& leaf, int section,
                           const QStyleOptionHeader& option, const QRect& rect, int top) const;
    int drawVerticalCell(QPainter* painter, const QModelIndex& cell, const QModelIndex& leaf, int section,
                         const QStyleOptionHeader& option, const QRect& rect, int left) const;
    void drawCell(QPainter* painter, const QModelIndex& cell, QStyleOptionHeader option,
                  const QRect& cellRect) const;

    Private* d;
};
