/*
 * Paints a table header as stacks of cells taken from a separate tree model, in which a parent
 * cell spans the sections of the leaves below it. setModel asks the table's model for that tree;
 * from then on the n-th leaf, counted depth first from 0, stands for logical section n. Sizing and
 * painting both start from the leaf of a section and work through its ancestors, so they rely on
 * the same numbering. Where a section has no leaf, size and painting fall back to QHeaderView.
 */
#include "hierarchicalheaderview.h"

#include "model.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionHeader>
#include <QTransform>

// Holds the header tree and the lookups between its leaves and the section numbers. Nothing is
// cached: each lookup walks the tree again, so changes in the header model need no bookkeeping
// here.
class HierarchicalHeaderView::Private
{
public:
    // Not owned. The QPointer turns null when the model is deleted, and the lookups then find no
    // cells.
    QPointer<QAbstractItemModel> headerModel;

    // The table's model hands over the header tree as a QObject pointer, asked for with an invalid
    // index and a role chosen by orientation. The old tree is dropped first, so a null model or an
    // answer of another type leaves no header tree.
    void takeHeaderModel(Qt::Orientation orientation, const QAbstractItemModel* model)
    {
        headerModel = nullptr;
        if (!model)
            return;
        const int role = orientation == Qt::Horizontal ? Framework::Model::HeaderModelRole
                                                       : Framework::Model::VerticalHeaderModelRole;
        const QVariant answer = model->data(QModelIndex(), role);
        if (answer.isValid() && answer.canConvert<QObject*>())
            headerModel = qobject_cast<QAbstractItemModel*>(answer.value<QObject*>());
    }

    // Children of a cell: row 0, columns 0 to n - 1 (the top level under the invalid root).
    QModelIndexList childrenOf(const QModelIndex& cell) const
    {
        QModelIndexList children;
        // A cell without rows counts as a leaf, whatever its column count says.
        if (!headerModel || headerModel->rowCount(cell) < 1)
            return children;
        const int count = headerModel->columnCount(cell);
        for (int column = 0; column < count; ++column)
            children.append(headerModel->index(0, column, cell));
        return children;
    }

    // counter is the number of the last leaf passed, shared by reference through the whole walk,
    // and goes up only at leaves. With a first top cell of two leaves and a childless second one,
    // section 2 is found as the second: the leaves take 0 and 1, and the childless cell takes 2.
    QModelIndex findLeafInSubtree(const QModelIndex& cell, int section, int& counter) const
    {
        if (!cell.isValid())
            return QModelIndex();
        const QModelIndexList children = childrenOf(cell);
        if (children.isEmpty())
            return ++counter == section ? cell : QModelIndex();
        for (const QModelIndex& child : children) {
            const QModelIndex found = findLeafInSubtree(child, section, counter);
            if (found.isValid())
                return found;
        }
        return QModelIndex();
    }

    QModelIndex leafOfSection(int section) const
    {
        if (!headerModel || section < 0)
            return QModelIndex();
        // Starts one below the first section, because a leaf raises the counter before comparing.
        // A section beyond the last leaf gives an invalid index.
        int counter = -1;
        for (const QModelIndex& top : childrenOf(QModelIndex())) {
            const QModelIndex found = findLeafInSubtree(top, section, counter);
            if (found.isValid())
                return found;
        }
        return QModelIndex();
    }

    // A childless cell is its own single leaf, so the result is never empty.
    QModelIndexList collectLeaves(const QModelIndex& cell) const
    {
        const QModelIndexList children = childrenOf(cell);
        if (children.isEmpty())
            return {cell};
        QModelIndexList leaves;
        for (const QModelIndex& child : children)
            leaves += collectLeaves(child);
        return leaves;
    }

    // Unlike collectLeaves, this gives an empty list for a childless cell. spanStart and
    // spanLength depend on that to tell a leaf, which covers just its own section, from a spanning
    // cell.
    QModelIndexList leavesOf(const QModelIndex& cell) const
    {
        QModelIndexList leaves;
        if (!cell.isValid())
            return leaves;
        for (const QModelIndex& child : childrenOf(cell))
            leaves += collectLeaves(child);
        return leaves;
    }

    // Section number of a leaf: its place among all leaves, depth first.
    int sectionOfLeaf(const QModelIndex& leaf) const
    {
        int section = 0;
        for (const QModelIndex& top : childrenOf(QModelIndex())) {
            const QModelIndexList leaves = collectLeaves(top);
            const int position = leaves.indexOf(leaf);
            if (position >= 0)
                return section + position;
            // Skips the leaves of the top cells already passed. With tops of 2 and 3 leaves, the
            // second leaf of the second top is section 2 + 1 = 3.
            section += leaves.size();
        }
        return -1;
    }

    // Ordered from the top cell down to the leaf, the order in which drawStack lays the cells out.
    static QModelIndexList cellPath(const QModelIndex& leaf)
    {
        QModelIndexList path;
        for (QModelIndex cell = leaf; cell.isValid(); cell = cell.parent())
            path.prepend(cell);
        return path;
    }

    static QModelIndex topCell(const QModelIndex& cell)
    {
        QModelIndex top = cell;
        while (top.parent().isValid())
            top = top.parent();
        return top;
    }

    // Without a usable brush from the model the palette keeps the style's own colour.
    static void applyCellForeground(QStyleOptionHeader& option, const QModelIndex& cell)
    {
        const QVariant value = cell.data(Qt::ForegroundRole);
        if (value.canConvert<QBrush>())
            option.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(value));
    }

    static void applyCellBackground(QStyleOptionHeader& option, const QModelIndex& cell)
    {
        const QVariant value = cell.data(Qt::BackgroundRole);
        if (value.canConvert<QBrush>()) {
            const QBrush brush = qvariant_cast<QBrush>(value);
            // Which of the two palette roles fills a header depends on the style, so both get the
            // brush.
            option.palette.setBrush(QPalette::Button, brush);
            option.palette.setBrush(QPalette::Window, brush);
        }
    }
};

HierarchicalHeaderView::HierarchicalHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent), d(new Private)
{
    // The signal also carries the old and new size; the slot takes only the section.
    connect(this, &QHeaderView::sectionResized, this, &HierarchicalHeaderView::on_sectionResized);
}

HierarchicalHeaderView::~HierarchicalHeaderView()
{
    delete d;
}

QAbstractItemModel* HierarchicalHeaderView::headerModel() const
{
    return d->headerModel;
}

void HierarchicalHeaderView::setModel(QAbstractItemModel* model)
{
    // Taken before the base class switches models, so that sizes asked for during the switch
    // already come from the new tree. A null model clears the old tree here as well.
    d->takeHeaderModel(orientation(), model);
    QHeaderView::setModel(model);
    if (!model)
        return;
    const int count = orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
    if (count > 0)
        initializeSections(0, count - 1);
}

QModelIndex HierarchicalHeaderView::leafOfSection(int section) const
{
    return d->leafOfSection(section);
}

// Builds the look of one section without text or rectangle, which drawCell fills in for each cell
// of the stack.
QStyleOptionHeader HierarchicalHeaderView::styleOptionForCell(int section) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    if (window()->isActiveWindow())
        option.state |= QStyle::State_Active;
    option.textAlignment = Qt::AlignCenter;
    option.iconAlignment = Qt::AlignVCenter;
    option.section = section;

    // Position and neighbours go by visual place, since sections may have been moved; selection is
    // asked by logical number. A single section is tested first, because it is also visual 0.
    const int visual = visualIndex(section);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;

    QItemSelectionModel* selection = selectionModel();
    if (sectionsClickable() && highlightSections() && selection) {
        const bool intersects = orientation() == Qt::Horizontal
                                    ? selection->columnIntersectsSelection(section, rootIndex())
                                    : selection->rowIntersectsSelection(section, rootIndex());
        // One selected cell in the section is enough for the On state; Sunken needs the whole
        // section selected.
        if (intersects)
            option.state |= QStyle::State_On;
        if (isWholeSectionSelected(section))
            option.state |= QStyle::State_Sunken;
    }
    if (selection) {
        // The bounds are tested before logicalIndex is asked, so the first and last sections have
        // no neighbour on their outer side.
        const bool previous = visual > 0 && isWholeSectionSelected(logicalIndex(visual - 1));
        const bool next = visual < count() - 1 && isWholeSectionSelected(logicalIndex(visual + 1));
        if (previous && next)
            option.selectedPosition = QStyleOptionHeader::NextAndPreviousAreSelected;
        else if (previous)
            option.selectedPosition = QStyleOptionHeader::PreviousIsSelected;
        else if (next)
            option.selectedPosition = QStyleOptionHeader::NextIsSelected;
        else
            option.selectedPosition = QStyleOptionHeader::NotAdjacent;
    }
    return option;
}

bool HierarchicalHeaderView::isWholeSectionSelected(int section) const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || section < 0)
        return false;
    return orientation() == Qt::Horizontal ? selection->isColumnSelected(section, rootIndex())
                                           : selection->isRowSelected(section, rootIndex());
}

QSize HierarchicalHeaderView::cellSizeHint(const QModelIndex& cell) const
{
    // The first leaf below the cell lends its section for the style option. A cell that is not in
    // the tree gives -1, which is raised to section 0.
    const int section = d->sectionOfLeaf(d->collectLeaves(cell).value(0));
    return cellSizeHint(cell, styleOptionForCell(qMax(section, 0)));
}

// Only a top cell is measured by its own text and font. A cell below takes its parent's size, with
// the width divided by the number of the parent's visible leaves: 120 over three visible leaves
// gives 40. The height is passed down unchanged.
QSize HierarchicalHeaderView::cellSizeHint(const QModelIndex& cell, const QStyleOptionHeader& option) const
{
    const QModelIndex parent = cell.parent();
    if (parent.isValid()) {
        int visibleLeaves = 0;
        for (const QModelIndex& leaf : d->leavesOf(parent)) {
            const int section = d->sectionOfLeaf(leaf);
            if (section >= 0 && section < count() && !isSectionHidden(section))
                ++visibleLeaves;
        }
        QSize size = cellSizeHint(parent, option);
        // With every leaf of the parent hidden there is nothing to share: keep the parent's size.
        if (visibleLeaves > 0)
            size.setWidth(size.width() / visibleLeaves);
        return size;
    }

    const QVariant sizeHint = cell.data(Qt::SizeHintRole);
    // The model's size hint is a minimum. Without one, the invalid QSize is smaller than any text
    // and has no effect.
    const QSize start = sizeHint.isValid() ? sizeHint.toSize() : QSize();
    QFont font = this->font();
    const QVariant cellFont = cell.data(Qt::FontRole);
    if (cellFont.userType() == QMetaType::QFont)
        font = qvariant_cast<QFont>(cellFont);
    // Measured in bold, so that a label drawn bold also fits.
    font.setBold(true);
    const QFontMetrics metrics(font);
    QSize text = metrics.size(0, cell.data(Qt::DisplayRole).toString());
    // A valid UserRole value marks a cell whose label drawCell turns, so width and height change
    // places.
    if (cell.data(Qt::UserRole).isValid())
        text.transpose();
    const QSize decoration = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    const QSize empty = metrics.size(0, QString());
    // The option carries no label here, so the style measures a section with empty text. Taking
    // the size of an empty text away keeps it from being counted on top of the real one.
    QSize result = start.expandedTo(text + decoration - empty);
    result.rwidth() += 20;
    return result;
}

// Adds the ancestors in the direction in which the cells are stacked: heights in a horizontal
// header, widths in a vertical one. In a horizontal header each level inherits the top cell's
// height, so a leaf at the third level under a top cell 24 high needs 72.
QSize HierarchicalHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QModelIndex leaf = d->headerModel ? d->leafOfSection(logicalIndex) : QModelIndex();
    if (!leaf.isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QStyleOptionHeader option = styleOptionForCell(logicalIndex);
    QSize size = cellSizeHint(leaf, option);
    for (QModelIndex ancestor = leaf.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        const QSize ancestorSize = cellSizeHint(ancestor, option);
        if (orientation() == Qt::Horizontal)
            size.rheight() += ancestorSize.height();
        else
            size.rwidth() += ancestorSize.width();
    }
    return size;
}

// Walks back from the section to the first leaf below the cell. For the third leaf at 200, with
// sections of 60 and 50 before it, the cell starts at 200 - 50 - 60 = 90. This relies on a cell's
// leaves having consecutive section numbers; hidden sections have size 0 and take no room.
int HierarchicalHeaderView::spanStart(const QModelIndex& cell, const QModelIndex& leaf, int section,
                                      int sectionStart) const
{
    const QModelIndexList leaves = d->leavesOf(cell);
    if (leaves.isEmpty())
        return sectionStart;
    const int position = qMax(0, leaves.indexOf(leaf));
    int start = sectionStart;
    for (int i = 1; i <= position; ++i)
        start -= sectionSize(section - i);
    return start;
}

// Adds up the sections of all leaves below the cell, beginning with its first: sizes 60, 50 and 40
// give 150. A leaf is as long as its own section.
int HierarchicalHeaderView::spanLength(const QModelIndex& cell, const QModelIndex& leaf, int section) const
{
    const QModelIndexList leaves = d->leavesOf(cell);
    if (leaves.isEmpty())
        return sectionSize(section);
    const int first = section - qMax(0, leaves.indexOf(leaf));
    int length = 0;
    for (int i = 0; i < leaves.size(); ++i)
        length += sectionSize(first + i);
    return length;
}

// Each section draws its whole stack, spanning ancestors included, so the ancestors are drawn at
// full length beyond rect and again for every section below them.
void HierarchicalHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QModelIndex leaf = rect.isValid() ? d->leafOfSection(logicalIndex) : QModelIndex();
    if (!leaf.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    drawStack(painter, rect, logicalIndex, styleOptionForCell(logicalIndex), leaf);
}

void HierarchicalHeaderView::drawStack(QPainter* painter, const QRect& rect, int section,
                                       const QStyleOptionHeader& option, const QModelIndex& leaf) const
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // The painter belongs to the caller, who goes on using it, so its brush origin is put back at
    // the end.
    const QPointF brushOrigin = painter->brushOrigin();
    // Where the next cell of the path starts across the header: from the top or from the left.
    int at = horizontal ? rect.y() : rect.x();
    const QModelIndexList path = Private::cellPath(leaf);
    for (int i = 0; i < path.size(); ++i) {
        QStyleOptionHeader cellOption = option;
        // Only the leaf shows the pressed or selected look.
        if (i < path.size() - 1)
            cellOption.state &= ~(QStyle::State_Sunken | QStyle::State_On);
        // Each cell returns the edge where it ends, and the next one down the path starts there.
        at = horizontal ? drawHorizontalCell(painter, path.at(i), leaf, section, cellOption, rect, at)
                        : drawVerticalCell(painter, path.at(i), leaf, section, cellOption, rect, at);
    }
    painter->setBrushOrigin(brushOrigin);
}

int HierarchicalHeaderView::drawHorizontalCell(QPainter* painter, const QModelIndex& cell,
                                               const QModelIndex& leaf, int section,
                                               const QStyleOptionHeader& option, const QRect& rect,
                                               int top) const
{
    QStyleOptionHeader cellOption = option;
    Private::applyCellForeground(cellOption, cell);
    Private::applyCellBackground(cellOption, cell);
    // The leaf takes all that is left down to the bottom of the section, so a shallow branch still
    // fills the header: in a section 72 high starting at 0, a leaf that begins at 24 gets 48.
    const int height = cell == leaf ? rect.y() + rect.height() - top : cellSizeHint(cell, option).height();
    const int left = spanStart(cell, leaf, section, rect.left());
    const int width = spanLength(cell, leaf, section);
    drawCell(painter, cell, cellOption, QRect(left, top, width, height));
    return top + height;
}

int HierarchicalHeaderView::drawVerticalCell(QPainter* painter, const QModelIndex& cell,
                                             const QModelIndex& leaf, int section,
                                             const QStyleOptionHeader& option, const QRect& rect,
                                             int left) const
{
    QStyleOptionHeader cellOption = option;
    Private::applyCellForeground(cellOption, cell);
    Private::applyCellBackground(cellOption, cell);
    // The same layout turned: the stack runs from left to right, the leaf fills up to the right
    // edge, and the span runs down the rows.
    const int width = cell == leaf ? rect.x() + rect.width() - left : cellSizeHint(cell, option).width();
    const int top = spanStart(cell, leaf, section, rect.top());
    const int height = spanLength(cell, leaf, section);
    drawCell(painter, cell, cellOption, QRect(left, top, width, height));
    return left + width;
}

// option is taken by value, so the text and rectangle set here do not reach the caller's copy.
void HierarchicalHeaderView::drawCell(QPainter* painter, const QModelIndex& cell, QStyleOptionHeader option,
                                      const QRect& cellRect) const
{
    option.text = cell.data(Qt::DisplayRole).toString();
    painter->save();
    option.rect = cellRect;
    if (cell.data(Qt::UserRole).isValid()) {
        // The frame and background are drawn before the turn and stay upright; only the label is
        // turned.
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // The label reads upwards: turn by -90 degrees and lay the rectangle out turned.
        painter->setWorldTransform(QTransform().rotate(-90), true);
        // Width and height are swapped, and the centre is given in turned coordinates, where a
        // point (x, y) lands on (y, -x). A cell centred on (50, 30) therefore needs the centre
        // (-30, 50).
        QRect turned(0, 0, cellRect.height(), cellRect.width());
        turned.moveCenter(QPoint(-cellRect.center().y(), cellRect.center().x()));
        option.rect = turned;
        style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    } else {
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }
    painter->restore();
}

// A resized section also changes the spanning cells above it, which begin at earlier sections, so
// the view is repainted from those sections on.
void HierarchicalHeaderView::on_sectionResized(int logicalIndex)
{
    if (isSectionHidden(logicalIndex))
        return;
    const QModelIndex leaf = d->leafOfSection(logicalIndex);
    if (!leaf.isValid())
        return;
    // Counts the leaves before this one under the same top cell: for the third leaf it is 2, and
    // the two sections before it are handled. A first leaf gives 0 and a childless top cell gives
    // -1, so the loop does not run.
    const int position = d->leavesOf(Private::topCell(leaf)).indexOf(leaf);
    QWidget* area = viewport();
    for (int i = 1; i <= position; ++i) {
        const int previous = logicalIndex - i;
        const int p = sectionViewportPosition(previous);
        QRect dirty;
        if (orientation() == Qt::Horizontal) {
            // From right to left, the later sections lie to the left, so the area runs from the
            // left edge to the right end of the earlier section.
            if (isRightToLeft())
                dirty = QRect(0, 0, p + sectionSize(previous), area->height());
            else
                dirty = QRect(p, 0, area->width() - p, area->height());
        } else {
            dirty = QRect(0, p, area->width(), area->height() - p);
        }
        area->update(dirty.normalized());
    }
}
