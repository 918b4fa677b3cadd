#include "item.h"
#include "markededits.h"
#include "testenvironment.h"
#include "treehelpers.h"

#include <QJsonDocument>
#include <QTest>

using Framework::Item;
using Framework::MarkedEdits;
using treehelpers::at;

namespace {

// A page with two settings, a silent one, and a table of three rows.
std::unique_ptr<Item> tree()
{
    return treehelpers::buildTree(QJsonDocument::fromJson(R"({
        "page": {
            "_children_role": "dynamic",
            "name": {"_default_value": "KQ31"},
            "code": {"_default_value": 1},
            "quiet": {"_default_value": "q", "_silent": true},
            "table": {"_row_count": 3, "numbers": {"number": {"_default_value": ""}}}
        }
    })")
                                      .object());
}

// What a read of the unit does to an item: stored and current value, unmarked.
void read(Item* root, const QString& path, const QVariant& value)
{
    at(root, path)->setValue(value);
}

bool marked(Item* root, const QString& path)
{
    return at(root, path)->flags().testFlag(Item::Changed);
}

} // namespace

class TestMarkedEdits : public QObject
{
    Q_OBJECT
private slots:
    // The rule: over a fresh read only the marked values come back; every other value is what the
    // read brought, also where the tree held something else before.
    void onlyTheMarkedValuesComeBack()
    {
        auto root = tree();
        Item* page = at(root.get(), "page");
        at(root.get(), "page/code")->setCurrentValue(7);
        at(root.get(), "page/quiet")->setCurrentValue(QStringLiteral("ticho"));
        at(root.get(), "page/table/numbers/number01")->setCurrentValue(QStringLiteral("+420123"));
        // Values the tree holds but nobody marked: a read brings another name.
        MarkedEdits edits;
        edits.take(root.get());
        QCOMPARE(edits.size(), 3);

        read(root.get(), "page/name", QStringLiteral("SKLEP"));
        read(root.get(), "page/code", 2);
        read(root.get(), "page/quiet", QStringLiteral("q"));
        read(root.get(), "page/table/numbers/number01", QStringLiteral("+420999"));
        QVERIFY(!page->flags().testFlag(Item::Changed));
        QCOMPARE(edits.putBack(root.get()), 3);
        QVERIFY(edits.isEmpty());

        QCOMPARE(at(root.get(), "page/name")->value().toString(), QStringLiteral("SKLEP"));
        QVERIFY(!marked(root.get(), "page/name"));
        QCOMPARE(at(root.get(), "page/code")->value().toInt(), 7);
        QCOMPARE(at(root.get(), "page/code")->storedValue().toInt(), 2);
        QVERIFY(marked(root.get(), "page/code"));
        QCOMPARE(at(root.get(), "page/quiet")->value().toString(), QStringLiteral("ticho"));
        QCOMPARE(at(root.get(), "page/table/numbers/number01")->value().toString(),
                 QStringLiteral("+420123"));
        QVERIFY(page->flags().testFlag(Item::Changed));
        QVERIFY(!marked(root.get(), "page/table/numbers/number02"));
    }

    // An edit that the unit now holds is no edit any more; a second put-back brings nothing; a
    // new take replaces the old record.
    void editsTheReadHoldsAreNotMarked()
    {
        auto root = tree();
        at(root.get(), "page/code")->setCurrentValue(7);
        MarkedEdits edits;
        edits.take(root.get());
        read(root.get(), "page/code", 7);
        QCOMPARE(edits.putBack(root.get()), 1);
        QVERIFY(!marked(root.get(), "page/code"));
        QCOMPARE(edits.putBack(root.get()), 0);

        at(root.get(), "page/name")->setCurrentValue(QStringLiteral("DVUR"));
        edits.take(root.get());
        at(root.get(), "page/name")->setCurrentValue(QStringLiteral("KQ31"));
        edits.take(root.get());
        QVERIFY(edits.isEmpty());
    }

    // Rows are found by their place, also when the table was made anew; a row that is gone is
    // skipped.
    void rowsMadeAnewAndRowsGone()
    {
        auto root = tree();
        Item* table = at(root.get(), "page/table");
        Item* numbers = at(root.get(), "page/table/numbers");
        numbers->children().value(1)->setCurrentValue(QStringLiteral("+1"));
        numbers->children().value(2)->setCurrentValue(QStringLiteral("+2"));
        MarkedEdits edits;
        edits.take(root.get());
        table->setRowCount(2);
        table->setRowCount(3);
        QCOMPARE(edits.putBack(root.get()), 2);
        QCOMPARE(numbers->children().value(2)->value().toString(), QStringLiteral("+2"));
        QVERIFY(numbers->children().value(2)->flags().testFlag(Item::Changed));

        edits.take(root.get());
        table->setRowCount(2);
        QCOMPARE(edits.putBack(root.get()), 1);
        QCOMPARE(numbers->children().value(1)->value().toString(), QStringLiteral("+1"));
        QCOMPARE(numbers->children().size(), 2);
    }
};

MORVANE_TEST_MAIN(TestMarkedEdits)
#include "tst_markededits.moc"
