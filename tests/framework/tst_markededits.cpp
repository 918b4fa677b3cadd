#include "item.h"
#include "markededits.h"
#include "testenvironment.h"
#include "treehelpers.h"
#include "valuesnapshot.h"

#include <QJsonDocument>
#include <QTest>

using Framework::Item;
using Framework::MarkedEdits;
using treehelpers::at;

namespace {

// A page with two settings, a silent one, a radio group whose value is the group's own beside
// its buttons, and a table of three rows with a column of ticks that each have an empty child.
std::unique_ptr<Item> tree()
{
    return treehelpers::buildTree(QJsonDocument::fromJson(R"({
        "page": {
            "_children_role": "dynamic",
            "name": {"_default_value": "KQ31"},
            "code": {"_default_value": 1},
            "quiet": {"_default_value": "q", "_silent": true},
            "power": {"_default_value": 0, "off": {"_default_value": "Vypnuté"},
                      "last": {"_default_value": "Poslední stav"}},
            "table": {"_row_count": 3, "numbers": {"number": {"_default_value": ""}},
                      "reports": {"_default_value": "A", "report": {"_default_value": false, "tick": {}}}}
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
        at(root.get(), "page/power")->setCurrentValue(1);
        at(root.get(), "page/table/reports/report01")->setCurrentValue(true);
        // Values the tree holds but nobody marked: a read brings another name.
        MarkedEdits edits;
        edits.take(root.get());
        QCOMPARE(edits.size(), 5);

        read(root.get(), "page/name", QStringLiteral("SKLEP"));
        read(root.get(), "page/code", 2);
        read(root.get(), "page/quiet", QStringLiteral("q"));
        read(root.get(), "page/table/numbers/number01", QStringLiteral("+420999"));
        read(root.get(), "page/power", 0);
        read(root.get(), "page/table/reports/report01", false);
        QVERIFY(!page->flags().testFlag(Item::Changed));
        QCOMPARE(edits.putBack(root.get()), 5);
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
        // An item with children is kept like any other; its children stay as they are.
        QCOMPARE(at(root.get(), "page/power")->value().toInt(), 1);
        QVERIFY(marked(root.get(), "page/power"));
        QCOMPARE(at(root.get(), "page/power/last")->value().toString(), QStringLiteral("Poslední stav"));
        QVERIFY(!marked(root.get(), "page/power/last"));
        QCOMPARE(at(root.get(), "page/table/reports/report01")->value().toBool(), true);
        QVERIFY(marked(root.get(), "page/table/reports/report01"));
        QVERIFY(!marked(root.get(), "page/table/reports/report02"));
        QCOMPARE(at(root.get(), "page/table/reports")->value().toString(), QStringLiteral("A"));
    }

    // The edits of a write the unit did not take stay marked over every read, also where the read
    // answers them (the unit holds lines it never stored) and where the user took one back since,
    // until a write it took carried them; a view shown and left keeps their marks.
    void editsOfAWriteNotTakenStayMarked()
    {
        auto root = tree();
        at(root.get(), "page/code")->setCurrentValue(7);
        at(root.get(), "page/table/reports/report")->setCurrentValue(true);
        at(root.get(), "page/name")->setCurrentValue(QStringLiteral("DVUR"));
        MarkedEdits edits;
        edits.writeNotTaken(root.get());
        at(root.get(), "page/name")->setCurrentValue(QStringLiteral("KQ31"));
        QVERIFY(!marked(root.get(), "page/name"));

        auto readTheWrite = [&] {
            edits.take(root.get());
            QCOMPARE(edits.size(), 3);
            read(root.get(), "page/code", 7);
            read(root.get(), "page/table/reports/report", true);
            read(root.get(), "page/name", QStringLiteral("DVUR"));
            QCOMPARE(edits.putBack(root.get()), 3);
        };
        for (int read = 0; read < 2; ++read) {
            readTheWrite();
            QCOMPARE(at(root.get(), "page/code")->value().toInt(), 7);
            QVERIFY(marked(root.get(), "page/code"));
            QVERIFY(marked(root.get(), "page/table/reports/report"));
            QCOMPARE(at(root.get(), "page/name")->value().toString(), QStringLiteral("KQ31"));
            QVERIFY(marked(root.get(), "page/name"));
            QVERIFY(!marked(root.get(), "page/table/reports/report01"));
        }

        Framework::ValueSnapshot shown(root.get());
        at(root.get(), "page/code")->setValue(3);
        shown.restore();
        QCOMPARE(at(root.get(), "page/code")->value().toInt(), 7);
        QVERIFY(marked(root.get(), "page/code"));

        edits.forgetUnconfirmed();
        edits.take(root.get());
        read(root.get(), "page/code", 7);
        read(root.get(), "page/table/reports/report", true);
        read(root.get(), "page/name", QStringLiteral("KQ31"));
        edits.putBack(root.get());
        QVERIFY(!root->flags().testFlag(Item::Changed));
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
