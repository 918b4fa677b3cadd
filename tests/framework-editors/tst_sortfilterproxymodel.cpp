/*
 * Checks how the proxy orders the rows of a one-column model: text by locale and without regard to
 * case, numbers by value, and empty texts last in either direction. Each table row builds a fresh
 * proxy and model, sorts once and reads the column back through the proxy. The last test edits the
 * source after sorting and expects the new order without another call to sort().
 */
#include "sortfilterproxymodel.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStandardItemModel>
#include <QTest>

using Framework::SortFilterProxyModel;

class TestSortFilterProxyModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sort_data();
    void sort();
    void resortsAfterChangeWithRememberedOrder();
};

void TestSortFilterProxyModel::initTestCase()
{
    // Text order follows the locale; fix it so the expectations hold on any machine.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
}

namespace {
QStandardItemModel* makeModel(const QVariantList& values, QObject* parent)
{
    // The parent owns the model; the tests pass the proxy, so both go together. Values are stored
    // as variants, which keeps an int an int for the sort by value.
    auto* model = new QStandardItemModel(values.size(), 1, parent);
    for (int row = 0; row < values.size(); ++row)
        model->setData(model->index(row, 0), values.at(row), Qt::DisplayRole);
    return model;
}

QStringList column(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return texts;
}
} // namespace

void TestSortFilterProxyModel::sort_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("sorted");

    const QVariantList mixedCase{"b", "A", "a", "B"};
    // Equal upper-case forms keep their source order (the sort is stable).
    QTest::newRow("case ignored, ascending")
        << mixedCase << Qt::AscendingOrder << QStringList{"A", "a", "b", "B"};
    // Not the ascending result reversed, which would be B, b, a, A: in the source b stands before
    // B and A before a, and that order stays.
    QTest::newRow("case ignored, descending")
        << mixedCase << Qt::DescendingOrder << QStringList{"b", "B", "A", "a"};

    const QVariantList withEmpty{"", "Beta", "", "alfa", "Gama"};
    QTest::newRow("empty last, ascending")
        << withEmpty << Qt::AscendingOrder << QStringList{"alfa", "Beta", "Gama", "", ""};
    QTest::newRow("empty last, descending")
        << withEmpty << Qt::DescendingOrder << QStringList{"Gama", "Beta", "alfa", "", ""};

    // Czech order: C, Č, D, H, CH.
    QTest::newRow("locale order") << QVariantList{"chata", "dub", "čáp", "hrad", "cesta"}
                                  << Qt::AscendingOrder
                                  << QStringList{"cesta", "čáp", "dub", "hrad", "chata"};

    // Compared as text, 10 would come before 2.
    QTest::newRow("numbers by value")
        << QVariantList{10, 2, 33, 1} << Qt::AscendingOrder << QStringList{"1", "2", "10", "33"};
    QTest::newRow("numbers by value, descending")
        << QVariantList{10, 2, 33, 1} << Qt::DescendingOrder << QStringList{"33", "10", "2", "1"};
}

void TestSortFilterProxyModel::sort()
{
    QFETCH(QVariantList, values);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, sorted);

    SortFilterProxyModel proxy(nullptr);
    proxy.setSourceModel(makeModel(values, &proxy));
    proxy.sort(0, order);
    QCOMPARE(column(proxy), sorted);
}

void TestSortFilterProxyModel::resortsAfterChangeWithRememberedOrder()
{
    SortFilterProxyModel proxy(nullptr);
    QStandardItemModel* model = makeModel({"b", "", "a"}, &proxy);
    proxy.setSourceModel(model);
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(column(proxy), (QStringList{"b", "a", ""}));

    // A later edit re-sorts dynamically in the same order, empties still last.
    model->setData(model->index(0, 0), QString());
    // The source now holds an empty text, c and a, in that order. The row emptied above drops to
    // the end, and c takes the top in descending order.
    model->setData(model->index(1, 0), QStringLiteral("c"));
    QCOMPARE(column(proxy), (QStringList{"c", "a", ""}));
}

MORVANE_TEST_GUILESS_MAIN(TestSortFilterProxyModel)
#include "tst_sortfilterproxymodel.moc"
