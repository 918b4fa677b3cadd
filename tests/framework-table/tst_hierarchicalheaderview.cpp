#include "hierarchicalheaderview.h"
#include "model.h"
#include "testenvironment.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A table model that hands out a header model the way Framework::Model does.
class TableModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() && role == Framework::Model::HeaderModelRole && header)
            return QVariant::fromValue<QObject*>(header);
        if (!index.isValid() && role == Framework::Model::VerticalHeaderModelRole && verticalHeader)
            return QVariant::fromValue<QObject*>(verticalHeader);
        return QStandardItemModel::data(index, role);
    }
    QPointer<QStandardItemModel> header;
    QPointer<QStandardItemModel> verticalHeader;
};

// Top-level cells N, U and R; U spans the leaves A and B. Sections: 0 N, 1 A, 2 B, 3 R.
QStandardItemModel* makeHeader(QObject* parent)
{
    auto* header = new QStandardItemModel(parent);
    auto* upper = new QStandardItem(QStringLiteral("Ovládání výstupu SMS"));
    upper->appendColumn({new QStandardItem(QStringLiteral("REL1"))});
    upper->appendColumn({new QStandardItem(QStringLiteral("REL2"))});
    auto* turned = new QStandardItem(QStringLiteral("Otočený popis"));
    turned->setData(true, Qt::UserRole);
    header->appendRow({new QStandardItem(QStringLiteral("Jméno")), upper, turned});
    return header;
}

// Collects the regions of the paint events a widget gets.
class PaintRegions : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

// The style shades the cell's brush a little.
bool yellowish(const QColor& color)
{
    return color.red() > 200 && color.green() > 200 && color.blue() < 130;
}

struct Fixture
{
    Fixture()
    {
        model.header = makeHeader(&model);
        header = new HierarchicalHeaderView(Qt::Horizontal, &view);
        view.setModel(&model);
        view.setHorizontalHeader(header);
        view.resize(600, 200);
        for (int section = 0; section < 5; ++section)
            header->resizeSection(section, 50 + 10 * section);
    }
    QModelIndex cell(int column, const QModelIndex& parent = QModelIndex()) const
    {
        return model.header->index(0, column, parent);
    }
    TableModel model{2, 5};
    QTableView view;
    HierarchicalHeaderView* header;
};

} // namespace

class TestHierarchicalHeaderView : public QObject
{
    Q_OBJECT
private slots:
    void leavesAndSections();
    void spans();
    void sizeHints();
    void allLeavesHidden();
    void plainWithoutHeaderModel();
    void paintsOffscreen();
};

void TestHierarchicalHeaderView::leavesAndSections()
{
    Fixture f;
    const QModelIndex upper = f.cell(1);
    QCOMPARE(f.header->headerModel(), f.model.header.data());
    QCOMPARE(f.header->leafOfSection(0), f.cell(0));
    QCOMPARE(f.header->leafOfSection(1), f.cell(0, upper));
    QCOMPARE(f.header->leafOfSection(2), f.cell(1, upper));
    QCOMPARE(f.header->leafOfSection(3), f.cell(2));
    // Beyond the last leaf the plain header takes over.
    QVERIFY(!f.header->leafOfSection(4).isValid());
    QVERIFY(!f.header->leafOfSection(-1).isValid());
}

void TestHierarchicalHeaderView::spans()
{
    Fixture f;
    const QModelIndex upper = f.cell(1);
    const QModelIndex a = f.cell(0, upper);
    const QModelIndex b = f.cell(1, upper);
    const int startA = f.header->sectionPosition(1);
    const int startB = f.header->sectionPosition(2);

    // Painted for either leaf, U covers A and B.
    QCOMPARE(f.header->spanStart(upper, a, 1, startA), startA);
    QCOMPARE(f.header->spanStart(upper, b, 2, startB), startA);
    QCOMPARE(f.header->spanLength(upper, a, 1), 60 + 70);
    QCOMPARE(f.header->spanLength(upper, b, 2), 60 + 70);
    // A leaf covers its own section only.
    QCOMPARE(f.header->spanStart(b, b, 2, startB), startB);
    QCOMPARE(f.header->spanLength(b, b, 2), 70);

    f.header->hideSection(2);
    QCOMPARE(f.header->spanLength(upper, a, 1), 60);
}

void TestHierarchicalHeaderView::sizeHints()
{
    Fixture f;
    const QModelIndex name = f.cell(0);
    const QModelIndex upper = f.cell(1);
    const QModelIndex turned = f.cell(2);

    // A given size hint wider than the text: that width and 20 more.
    f.model.header->setData(name, QSize(300, 5), Qt::SizeHintRole);
    QCOMPARE(f.header->cellSizeHint(name).width(), 320);

    // The text is measured in bold; a turned text with width and height exchanged.
    QFont bold = f.header->font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(upper.data().toString());
    QVERIFY(f.header->cellSizeHint(upper).width() >= textWidth + 20);
    const QSize turnedSize = f.header->cellSizeHint(turned);
    QVERIFY2(turnedSize.height() > QFontMetrics(bold).horizontalAdvance(turned.data().toString()),
             qPrintable(QStringLiteral("%1x%2").arg(turnedSize.width()).arg(turnedSize.height())));

    // A lower cell shares its parent's width among the visible leaves; its own text does not count.
    const QSize parent = f.header->cellSizeHint(upper);
    const QModelIndex a = f.cell(0, upper);
    QCOMPARE(f.header->cellSizeHint(a), QSize(parent.width() / 2, parent.height()));
    f.model.header->setData(a, QStringLiteral("velmi dlouhý text nižší buňky"));
    QCOMPARE(f.header->cellSizeHint(a), QSize(parent.width() / 2, parent.height()));
    f.header->hideSection(2);
    QCOMPARE(f.header->cellSizeHint(a), parent);
}

void TestHierarchicalHeaderView::allLeavesHidden()
{
    Fixture f;
    const QModelIndex upper = f.cell(1);
    f.header->hideSection(1);
    f.header->hideSection(2);
    // Nothing to share: the parent's size, no division by zero.
    QCOMPARE(f.header->cellSizeHint(f.cell(0, upper)), f.header->cellSizeHint(upper));
    QCOMPARE(f.header->spanLength(upper, f.cell(0, upper), 1), 0);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QVERIFY(!f.view.grab().isNull());
}

void TestHierarchicalHeaderView::plainWithoutHeaderModel()
{
    TableModel model(2, 3);
    HierarchicalHeaderView header(Qt::Horizontal);
    QHeaderView plain(Qt::Horizontal);
    header.setModel(&model);
    plain.setModel(&model);
    QVERIFY(!header.headerModel());
    QCOMPARE(header.sizeHint(), plain.sizeHint());

    // A header model that goes away turns the view back into a plain header.
    model.header = makeHeader(nullptr);
    header.setModel(&model);
    QVERIFY(header.headerModel());
    QVERIFY(header.sizeHint().height() > plain.sizeHint().height());
    delete model.header.data();
    QVERIFY(!header.headerModel());
    QVERIFY(!header.leafOfSection(0).isValid());

    header.setModel(nullptr);
    QCOMPARE(header.count(), 0);
}

void TestHierarchicalHeaderView::paintsOffscreen()
{
    Fixture f;
    f.model.header->setData(f.cell(1), QBrush(Qt::yellow), Qt::BackgroundRole);
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QImage image = f.view.grab().toImage();
    image.save(testsupport::buildPath(QStringLiteral("hierarchicalheader.png")));
    // The upper cell is one cell across A and B: its background runs over the border between them.
    const QPoint border = f.header->mapTo(&f.view, QPoint(f.header->sectionViewportPosition(2), 4));
    QVERIFY2(yellowish(image.pixelColor(border)), qPrintable(image.pixelColor(border).name()));
    QVERIFY(!yellowish(image.pixelColor(border + QPoint(0, f.header->height() - 8))));

    // After B grows, U is repainted over its new span, from A on: the header by itself
    // repaints only from B on, which would leave U's old right part on A's side.
    QCoreApplication::processEvents();
    PaintRegions painted;
    f.header->viewport()->installEventFilter(&painted);
    f.header->resizeSection(2, 160);
    QTRY_VERIFY(!painted.region.isEmpty());
    const int a = f.header->sectionViewportPosition(1);
    QVERIFY(painted.region.contains(QPoint(a + 1, 4)));
    QVERIFY(painted.region.contains(QPoint(f.header->sectionViewportPosition(3) - 5, 4)));
    // Section N, left of the span, is not repainted.
    QVERIFY(!painted.region.contains(QPoint(a - 5, 4)));

    // A vertical header reads its own role and walks the same shape of tree.
    TableModel model(5, 2);
    model.verticalHeader = makeHeader(&model);
    HierarchicalHeaderView vertical(Qt::Vertical);
    vertical.setModel(&model);
    QCOMPARE(vertical.headerModel(), model.verticalHeader.data());
    QCOMPARE(vertical.leafOfSection(2), model.verticalHeader->index(0, 1, model.verticalHeader->index(0, 1)));
}

MORVANE_TEST_MAIN(TestHierarchicalHeaderView)
#include "tst_hierarchicalheaderview.moc"
