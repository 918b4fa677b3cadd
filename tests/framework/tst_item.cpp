#include "item.h"
#include "testenvironment.h"
#include "treehelpers.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

using Framework::Item;
using treehelpers::at;

namespace {

class CatalogueTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString key = QLatin1String(context) + QLatin1Char('|') + QString::fromUtf8(source);
        static const QHash<QString, QString> texts{
            {QStringLiteral("hint|Model"), QStringLiteral("Typ")},
            {QStringLiteral("hint|36000000__hint"), QStringLiteral("Doba sepnutí")},
            {QStringLiteral("hint|1234__hint"), QStringLiteral("PIN")},
            {QStringLiteral("value|KQ"), QStringLiteral("KQ-31")},
            {QStringLiteral("value|1234"), QStringLiteral("nikdy")},
            {QStringLiteral("value|Stav"), QStringLiteral("Status")},
            {QStringLiteral("value|Uživatelé"), QStringLiteral("Users")},
        };
        return texts.value(key);
    }
    bool isEmpty() const override { return false; }
};

std::unique_ptr<Item> fixtureTree()
{
    QTest::ignoreMessage(QtDebugMsg, "Json contains unsupported key _advancedSettings");
    QTest::ignoreMessage(QtDebugMsg, "Unknown role bogus");
    return treehelpers::buildTree(treehelpers::readJsonFixture(QStringLiteral("description.json")));
}

std::unique_ptr<Item> itemFrom(const QByteArray& json, const QString& name = QStringLiteral("item"))
{
    QJsonObject description = QJsonDocument::fromJson(json).object();
    return std::make_unique<Item>(name, nullptr, description);
}

QStringList childNames(const Item* item)
{
    QStringList names;
    for (const Item* child : item->children())
        names << child->objectName();
    return names;
}

} // namespace

class TestItem : public QObject
{
    Q_OBJECT
private slots:
    void descriptionReader();
    void rolesAndEditability_data();
    void rolesAndEditability();
    void numberRule_data();
    void numberRule();
    void rowClones();
    void firstRowMissing();
    void duplicateIndexReplacesEarlierChild();
    void validation_data();
    void validation();
    void typedDefaultOnFirstWrite();
    void stateRisesToParentExceptSilent();
    void ownValueOfParentKeepsChildFlags();
    void parentFlagsFollowChildrenThroughEdits();
    void integerEdgesOfTheDescription_data();
    void integerEdgesOfTheDescription();
    void resetToDefaults();
    void defaultsAsCurrentValuesKeepTheStoredOnes();
    void revertKeepsDatabaseOnlyEdits();
    void applyMakesEditsStored();
    void rowCountGrowAndShrink();
    void rowCountZeroAndUnevenColumns();
    void newRowsStartWithoutMarks();
    void translations();
    void stateMetaType();
};

void TestItem::descriptionReader()
{
    auto root = fixtureTree();
    QCOMPARE(childNames(root.get()), (QStringList{"users", "settings"}));

    Item* settings = at(root.get(), "settings");
    // Children without an index are numbered in key order.
    QCOMPARE(childNames(settings), (QStringList{"big", "counter", "enabled", "million", "mode", "model",
                                                "onTime", "pin", "ratio"}));
    QCOMPARE(at(root.get(), "settings/ratio")->index(), 8);

    Item* onTime = at(root.get(), "settings/onTime");
    QCOMPARE(onTime->maximum(), qint64(359999900));
    QCOMPARE(onTime->minimum(), qint64(-1));
    QCOMPARE(onTime->hint(false), QStringLiteral("36000000__hint"));
    QCOMPARE(onTime->value(), QVariant(36000000));
    QCOMPARE(onTime->storedValue(), QVariant(36000000));
    QCOMPARE(onTime->defaultValue(), QVariant(36000000));
    QCOMPARE(onTime->flags(), Item::State(Item::Bold));

    Item* model = at(root.get(), "settings/model");
    QCOMPARE(model->command(), QStringLiteral("$MODEL"));
    QCOMPARE(model->hint(false), QStringLiteral("Model"));

    Item* mode = at(root.get(), "settings/mode");
    QVERIFY(!mode->value().isValid());
    QVERIFY(!mode->storedValue().isValid());
    QCOMPARE(mode->hint(false), QStringLiteral("mode__hint"));
    QCOMPARE(mode->maximum(), Item::UnsetLimit);

    QVERIFY(at(root.get(), "settings/counter")->flags().testFlag(Item::Silent));
    QVERIFY(at(root.get(), "settings/pin")->flags().testFlag(Item::DoNotTranslate));
    QVERIFY(at(root.get(), "users/index")->flags().testFlag(Item::AutoIncrement));
    QCOMPARE(at(root.get(), "users")->rowCount(), 4);
    QVERIFY(!at(root.get(), "users/index")->flags().testFlag(Item::Bold));
    QCOMPARE(at(root.get(), "users")->label(), QStringLiteral("Uživatelé"));

    // Keys the reader knows are consumed from the caller's object.
    QJsonObject description{{"_default_value", 3}, {"_label", "x"}, {"_foo", 1}};
    QTest::ignoreMessage(QtDebugMsg, "Json contains unsupported key _foo");
    Item plain(QStringLiteral("plain"), nullptr, description);
    QCOMPARE(description.keys(), QStringList{"_foo"});
}

void TestItem::rolesAndEditability_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("editable");

    QTest::newRow("page inherits nothing") << "users" << int(Item::NONE) << int(Item::EditableYes);
    QTest::newRow("column with children role") << "users/index" << int(Item::NONE) << int(Item::EditableNo);
    QTest::newRow("static row") << "users/index/number" << int(Item::STATIC) << int(Item::EditableNo);
    QTest::newRow("static clone") << "users/index/number02" << int(Item::STATIC) << int(Item::EditableNo);
    QTest::newRow("dynamic cell") << "users/name/name" << int(Item::DYNAMIC) << int(Item::EditableYes);
    QTest::newRow("dynamicState column itself")
        << "users/state" << int(Item::DYNAMICSTATE) << int(Item::EditableYes);
    QTest::newRow("dynamicState cells keep inheriting")
        << "users/state/state01" << int(Item::NONE) << int(Item::EditableYes);
    QTest::newRow("dynamicOnly children role")
        << "users/notes/note" << int(Item::DYNAMICONLY) << int(Item::EditableYes);
    QTest::newRow("dynamicOnly on a clone")
        << "users/notes/note03" << int(Item::DYNAMICONLY) << int(Item::EditableYes);
    QTest::newRow("editable auto") << "settings/enabled" << int(Item::DYNAMIC) << int(Item::EditableAuto);
    QTest::newRow("own role wins") << "settings/model" << int(Item::STATIC) << int(Item::EditableYes);
    QTest::newRow("unknown role ignored") << "settings/mode" << int(Item::DYNAMIC) << int(Item::EditableYes);
}

void TestItem::rolesAndEditability()
{
    QFETCH(QString, path);
    QFETCH(int, role);
    QFETCH(int, editable);
    auto root = fixtureTree();
    Item* item = at(root.get(), path);
    QVERIFY(item);
    QCOMPARE(int(item->role()), role);
    QCOMPARE(int(item->editable()), editable);
}

void TestItem::numberRule_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("small integer") << QByteArray("1000") << QVariant(1000);
    QTest::newRow("negative") << QByteArray("-7") << QVariant(-7);
    QTest::newRow("smallest int") << QByteArray("-2147483648") << QVariant(int(-2147483647 - 1));
    QTest::newRow("one million") << QByteArray("1e6") << QVariant(1000000);
    QTest::newRow("ten hours") << QByteArray("36000000") << QVariant(36000000);
    QTest::newRow("integral with point") << QByteArray("43200000.0") << QVariant(43200000);
    QTest::newRow("beyond 32 bits") << QByteArray("5000000000") << QVariant(qint64(5000000000LL));
    QTest::newRow("fraction") << QByteArray("0.5") << QVariant(0.5);
    QTest::newRow("seven digits exact") << QByteArray("123456.789") << QVariant(123456.789);
    QTest::newRow("beyond 64 bits") << QByteArray("1e300") << QVariant(1e300);
}

void TestItem::numberRule()
{
    QFETCH(QByteArray, number);
    QFETCH(QVariant, expected);
    auto item = itemFrom("{\"_default_value\": " + number + "}");
    QCOMPARE(item->defaultValue().userType(), expected.userType());
    QCOMPARE(item->defaultValue(), expected);
    QCOMPARE(item->value(), expected);
}

void TestItem::rowClones()
{
    auto root = fixtureTree();
    Item* index = at(root.get(), "users/index");
    QCOMPARE(childNames(index), (QStringList{"number", "number01", "number02", "number03"}));
    QList<QVariant> numbers;
    for (const Item* row : index->children())
        numbers << row->storedValue();
    QCOMPARE(numbers, (QList<QVariant>{1, 2, 3, 4}));

    // Clones keep the prototype's limits and show their stored value like the rows the reader built.
    Item* name02 = at(root.get(), "users/name/name02");
    QCOMPARE(name02->maximum(), qint64(20));
    QCOMPARE(name02->value(), QVariant(QString()));
    QVERIFY(name02->value().isValid());
    QCOMPARE(name02->parentItem(), at(root.get(), "users/name"));

    Item* prototype = at(root.get(), "users/index/number");
    Item column(QStringLiteral("column"));
    const QList<int> keys{1, 12, 100};
    QStringList names;
    for (int key : keys)
        names << (new Item(prototype, &column, key))->objectName();
    QCOMPARE(names, (QStringList{"number01", "number12", "number100"}));
    QCOMPARE(column.children().value(12)->index(), 12);
}

void TestItem::firstRowMissing()
{
    QTest::ignoreMessage(QtDebugMsg, "First row item is missing!");
    auto table = itemFrom(R"({"_row_count": 3,
        "a": {"_index": 0, "x": {"_index": 1}},
        "b": {"_index": 1, "y": {"_index": 0}}})");
    QCOMPARE(table->children().value(0)->children().size(), 1);
    QCOMPARE(table->children().value(1)->children().size(), 1);
}

void TestItem::duplicateIndexReplacesEarlierChild()
{
    auto page =
        itemFrom(R"({"a": {"_index": 0, "_default_value": 1}, "b": {"_index": 0, "_default_value": 2}})");
    QCOMPARE(page->children().size(), 1);
    QCOMPARE(page->children().value(0)->objectName(), QStringLiteral("b"));
}

void TestItem::validation_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("invalid");

    const QString twentyBytes = QString(10, QChar(0x017E)); // ž takes two bytes in UTF-8
    QTest::newRow("int over max") << QByteArray(R"({"_max": 10})") << QVariant(11) << true;
    QTest::newRow("int at max") << QByteArray(R"({"_max": 10})") << QVariant(10) << false;
    QTest::newRow("max 0 limits nothing") << QByteArray(R"({"_max": 0})") << QVariant(99999) << false;
    QTest::newRow("unset max") << QByteArray("{}") << QVariant(99999) << false;
    QTest::newRow("double over max") << QByteArray(R"({"_max": 10})") << QVariant(10.5) << true;
    QTest::newRow("64-bit value over max")
        << QByteArray(R"({"_max": 10})") << QVariant(qint64(4294967297LL)) << true;
    QTest::newRow("text of 21 UTF-8 bytes")
        << QByteArray(R"({"_max": 20})") << QVariant(twentyBytes + QLatin1Char('a')) << true;
    QTest::newRow("text of 20 UTF-8 bytes")
        << QByteArray(R"({"_max": 20})") << QVariant(twentyBytes) << false;
    QTest::newRow("bool never invalid") << QByteArray(R"({"_max": 1})") << QVariant(true) << false;
}

void TestItem::validation()
{
    QFETCH(QByteArray, description);
    QFETCH(QVariant, value);
    QFETCH(bool, invalid);
    auto item = itemFrom(description);
    QSignalSpy state(item.get(), &Item::stateChanged);
    QVERIFY(item->setCurrentValue(value));
    QCOMPARE(item->flags().testFlag(Item::Invalid), invalid);
    QVERIFY(item->flags().testFlag(Item::Changed));
    QCOMPARE(state.count(), 1);

    // The same value again changes nothing and says nothing.
    QVERIFY(!item->setCurrentValue(value));
    QCOMPARE(state.count(), 1);
}

void TestItem::typedDefaultOnFirstWrite()
{
    const QList<QPair<QVariant, QVariant>> cases{
        {QVariant(true), QVariant(false)},
        {QVariant(5), QVariant(0)},
        {QVariant(qint64(5)), QVariant(0)},
        {QVariant(2.5), QVariant(0.0)},
        {QVariant(QStringLiteral("x")), QVariant(QString())},
    };
    for (const auto& c : cases) {
        Item item(QStringLiteral("bare"));
        QSignalSpy values(&item, &Item::valueChanged);
        item.setValue(c.first);
        QCOMPARE(item.defaultValue(), c.second);
        QCOMPARE(item.defaultValue().userType(), c.second.userType());
        QCOMPARE(item.value(), c.first);
        QCOMPARE(item.storedValue(), c.first);
        QVERIFY(!item.flags().testFlag(Item::Changed));
        item.setValue(c.first);
        QCOMPARE(values.count(), 1);
    }
    auto withMinimum = itemFrom(R"({"_min": 3})");
    withMinimum->setValue(7);
    QCOMPARE(withMinimum->defaultValue(), QVariant(3));

    // Against the default: Changed compares with the default, the stored value stays.
    auto item = itemFrom(R"({"_default_value": 4})");
    item->setValue(9);
    item->setCurrentValueAgainstDefault(4);
    QVERIFY(!item->flags().testFlag(Item::Changed));
    QCOMPARE(item->storedValue(), QVariant(9));
    item->setValue(5, true);
    QVERIFY(item->flags().testFlag(Item::Changed));
}

void TestItem::stateRisesToParentExceptSilent()
{
    auto root = fixtureTree();
    Item* settings = at(root.get(), "settings");
    Item* ratio = at(root.get(), "settings/ratio");
    Item* counter = at(root.get(), "settings/counter");
    Item* pin = at(root.get(), "settings/pin");
    QSignalSpy rootState(root.get(), &Item::stateChanged);

    ratio->setCurrentValue(0.75);
    QVERIFY(settings->flags().testFlag(Item::Changed));
    QVERIFY(root->flags().testFlag(Item::Changed));
    QCOMPARE(rootState.count(), 1);

    QSignalSpy counterState(counter, &Item::stateChanged);
    counter->setCurrentValue(5);
    QVERIFY(counter->flags().testFlag(Item::Changed));
    QCOMPARE(counterState.count(), 0);
    ratio->setCurrentValue(0.5);
    QVERIFY(!settings->flags().testFlag(Item::Changed));
    QVERIFY(!root->flags().testFlag(Item::Changed));

    // Flags set directly on a silent child do not rise either.
    counter->setFlags(counter->flags() | Item::Error);
    QVERIFY(!settings->flags().testFlag(Item::Error));

    pin->setCurrentValue(QStringLiteral("123456789"));
    QVERIFY(root->flags().testFlag(Item::Invalid));
    pin->setFlags(pin->flags() | Item::Error);
    QVERIFY(root->flags().testFlag(Item::Error));
    pin->setFlags(pin->flags() & ~Item::State(Item::Error));
    pin->setCurrentValue(QStringLiteral("1234"));
    QCOMPARE(root->flags() & (Item::Changed | Item::Invalid | Item::Error), Item::State());
}

void TestItem::ownValueOfParentKeepsChildFlags()
{
    // Columns carry a value of their own (the header text). Writing it must not hide what
    // their cells still have, or the page would report nothing to save or nothing invalid.
    auto table = itemFrom(R"({"_row_count": 2, "_children_role": "dynamic",
        "notes": {"_index": 0, "_default_value": "Poznámka", "_children_role": "dynamicOnly",
                  "note": {"_index": 0, "_default_value": "", "_max": 4}},
        "names": {"_index": 1, "_default_value": "Jméno",
                  "name": {"_index": 0, "_default_value": ""}}})");
    Item* note01 = at(table.get(), "notes/note01");
    Item* name = at(table.get(), "names/name");

    // A database-only note over its limit survives the revert and stays invalid.
    note01->setCurrentValue(QStringLiteral("kotelna"));
    table->reset(0);
    QCOMPARE(note01->value(), QVariant(QStringLiteral("kotelna")));
    QVERIFY(note01->flags().testFlag(Item::Invalid));
    QVERIFY(at(table.get(), "notes")->flags().testFlag(Item::Invalid));
    QVERIFY(table->flags().testFlag(Item::Invalid));

    // A configuration that only names the column leaves the edited cell changed.
    name->setCurrentValue(QStringLiteral("Jana"));
    QCOMPARE(
        table->fromJson(QJsonDocument::fromJson(R"({"names": {"_value": "Jméno"}})").object(), false, false),
        0);
    QVERIFY(name->flags().testFlag(Item::Changed));
    QVERIFY(at(table.get(), "names")->flags().testFlag(Item::Changed));
    QVERIFY(table->flags().testFlag(Item::Changed));

    // Nor do the cells erase the column's own mark when they are put right.
    Item* names = at(table.get(), "names");
    names->setCurrentValue(QStringLiteral("Příjmení"));
    name->setCurrentValue(name->storedValue());
    QVERIFY(!name->flags().testFlag(Item::Changed));
    QVERIFY(names->flags().testFlag(Item::Changed));
    QVERIFY(table->flags().testFlag(Item::Changed));
    names->setCurrentValue(QStringLiteral("Jméno"));
    QVERIFY(!names->flags().testFlag(Item::Changed));
}

void TestItem::parentFlagsFollowChildrenThroughEdits()
{
    // Parents keep their children's marks by counting; after any mix of edits, flag writes,
    // reverts and row-count changes every parent must show exactly the union of its
    // non-silent children's marks (no parent here has a value of its own).
    auto table = itemFrom(R"({"_row_count": 6, "_children_role": "dynamic",
        "a": {"_index": 0, "a": {"_index": 0, "_default_value": 1, "_max": 5}},
        "b": {"_index": 1, "b": {"_index": 0, "_default_value": "x", "_max": 3}},
        "c": {"_index": 2, "c": {"_index": 0, "_default_value": 0, "_silent": true}},
        "d": {"_index": 3, "_silent": true, "d": {"_index": 0, "_default_value": 0}}})");
    const Item::State marks = Item::Changed | Item::Invalid | Item::Error;
    auto check = [&](int step) {
        for (Item* parent : QList<Item*>{table.get()} + table->children().values()) {
            Item::State expected;
            for (const Item* child : parent->children()) {
                if (!child->flags().testFlag(Item::Silent))
                    expected |= child->flags() & marks;
            }
            if ((parent->flags() & marks) != expected) {
                qWarning("step %d: %s carries %x instead of %x", step, qPrintable(parent->objectName()),
                         uint(parent->flags() & marks), uint(expected));
                return false;
            }
        }
        return true;
    };

    QRandomGenerator random(10);
    for (int step = 0; step < 600; ++step) {
        Item* column = table->children().value(int(random.bounded(4)));
        Item* cell = column->children().value(int(random.bounded(column->children().size())));
        const bool text = column->index() == 1;
        switch (random.bounded(6)) {
        case 0:
        case 1:
            cell->setCurrentValue(text ? QVariant(QString(int(random.bounded(6)), QLatin1Char('x')))
                                       : QVariant(int(random.bounded(8))));
            break;
        case 2:
            cell->setFlags(cell->flags() ^ Item::Error);
            break;
        case 3:
            table->setRowCount(int(random.bounded(10)));
            break;
        case 4:
            cell->setValue(text ? QVariant(QStringLiteral("x")) : QVariant(1));
            break;
        default:
            random.bounded(2) ? table->apply() : table->reset(0);
            break;
        }
        QVERIFY(check(step));
    }
    // Cells with marks are left, so the last checks were not all of an empty union.
    table->setRowCount(8);
    table->children().value(0)->children().value(7)->setCurrentValue(9);
    QVERIFY(table->flags().testFlag(Item::Changed) && table->flags().testFlag(Item::Invalid));
    QVERIFY(check(-1));
}

void TestItem::integerEdgesOfTheDescription_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QVariantList>("lastColumnValues");

    // The last key an int holds leaves no next key for a sibling without an index.
    QTest::newRow("index at the largest int")
        << QByteArray(R"({"a": {"_index": 2147483647, "_default_value": 1}, "b": {"_default_value": 2}})")
        << "No free index for b in item" << QStringList{"a"} << QVariantList{};
    QTest::newRow("rows after the largest key") << QByteArray(R"({"_row_count": 3, "c": {"_index": 0,
               "r": {"_index": 0, "_default_value": 1}, "s": {"_index": 2147483647, "_default_value": 2}}})")
                                                << "" << QStringList{"c"} << QVariantList{1, 2};
    QTest::newRow("auto increment stops at the largest int")
        << QByteArray(R"({"_row_count": 3, "c": {"_index": 0, "_auto_increment": true,
               "r": {"_index": 0, "_default_value": 2147483646}}})")
        << "" << QStringList{"c"} << QVariantList{2147483646, 2147483647, 2147483647};
    QTest::newRow("row count above a million")
        << QByteArray(
               R"({"_row_count": 1000001, "c": {"_index": 0, "r": {"_index": 0, "_default_value": 1}}})")
        << "Row count out of range 1000001 in item" << QStringList{"c"} << QVariantList{1};
}

void TestItem::integerEdgesOfTheDescription()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, log);
    QFETCH(QStringList, children);
    QFETCH(QVariantList, lastColumnValues);
    if (!log.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
    auto item = itemFrom(description);
    QCOMPARE(childNames(item.get()), children);
    QVariantList values;
    const Item* column = item->children().last();
    for (const Item* row : column->children())
        values << row->storedValue();
    if (!lastColumnValues.isEmpty())
        QCOMPARE(values, lastColumnValues);
    QVERIFY(item->rowCount() <= 3);
    // Growing a column whose last key is the largest int ends instead of looping.
    item->setRowCount(5);
    QVERIFY(column->children().size() <= 5);
}

void TestItem::resetToDefaults()
{
    auto root = fixtureTree();
    Item* ratio = at(root.get(), "settings/ratio");
    Item* model = at(root.get(), "settings/model");
    Item* number = at(root.get(), "users/index/number02");
    model->setCurrentValue(QStringLiteral("X"));
    Item* onTime = at(root.get(), "settings/onTime");
    onTime->setValue(1000);
    QSignalSpy ratioState(ratio, &Item::stateChanged);

    root->reset(1);
    // Every item that is not static is marked, also where the value already was the default.
    QVERIFY(ratio->flags().testFlag(Item::Changed));
    QCOMPARE(ratioState.count(), 1);
    QCOMPARE(onTime->value(), QVariant(36000000));
    QCOMPARE(onTime->storedValue(), QVariant(36000000));
    QVERIFY(root->flags().testFlag(Item::Changed));
    // Static items keep what they hold.
    QCOMPARE(model->value(), QVariant(QStringLiteral("X")));
    QCOMPARE(number->value(), QVariant(3));
}

void TestItem::defaultsAsCurrentValuesKeepTheStoredOnes()
{
    auto root = fixtureTree();
    Item* ratio = at(root.get(), "settings/ratio");
    Item* onTime = at(root.get(), "settings/onTime");
    Item* model = at(root.get(), "settings/model");
    onTime->setValue(1000); // what the unit holds
    model->setCurrentValue(QStringLiteral("X"));

    root->reset(2);
    // The default becomes the value shown, marked only where the unit holds another one.
    QCOMPARE(onTime->value(), QVariant(36000000));
    QCOMPARE(onTime->storedValue(), QVariant(1000));
    QVERIFY(onTime->flags().testFlag(Item::Changed));
    QVERIFY(!ratio->flags().testFlag(Item::Changed));
    QCOMPARE(model->value(), QVariant(QStringLiteral("X"))); // static
    QVERIFY(root->flags().testFlag(Item::Changed));

    // Back to what the unit holds.
    root->reset(0);
    QCOMPARE(onTime->value(), QVariant(1000));
    QVERIFY(!root->flags().testFlag(Item::Changed));
}

void TestItem::revertKeepsDatabaseOnlyEdits()
{
    auto root = fixtureTree();
    Item* ratio = at(root.get(), "settings/ratio");
    Item* note = at(root.get(), "users/notes/note");
    Item* note02 = at(root.get(), "users/notes/note02");
    Item* name01 = at(root.get(), "users/name/name01");
    ratio->setCurrentValue(0.75);
    note->setCurrentValue(QStringLiteral("kotelna"));
    note02->setCurrentValue(QStringLiteral("garáž"));
    name01->setFlags(name01->flags() | Item::RowChanged);

    root->reset(0);
    QCOMPARE(ratio->value(), QVariant(0.5));
    // Row 0 and its clones alike keep the edit as their stored value.
    for (Item* item : {note, note02}) {
        QCOMPARE(item->storedValue(), item->value());
        QVERIFY(!item->flags().testFlag(Item::Changed));
    }
    QCOMPARE(note->value(), QVariant(QStringLiteral("kotelna")));
    QCOMPARE(note02->value(), QVariant(QStringLiteral("garáž")));
    QVERIFY(!name01->flags().testFlag(Item::RowChanged));
    QVERIFY(!root->flags().testFlag(Item::Changed));
}

void TestItem::applyMakesEditsStored()
{
    auto root = fixtureTree();
    Item* ratio = at(root.get(), "settings/ratio");
    Item* name = at(root.get(), "users/name/name");
    ratio->setCurrentValue(0.75);
    name->setFlags(name->flags() | Item::RowChanged);

    root->apply();
    QCOMPARE(ratio->storedValue(), QVariant(0.75));
    QVERIFY(!ratio->flags().testFlag(Item::Changed));
    QVERIFY(!root->flags().testFlag(Item::Changed));
    QVERIFY(!name->flags().testFlag(Item::RowChanged));
}

void TestItem::rowCountGrowAndShrink()
{
    auto root = fixtureTree();
    Item* users = at(root.get(), "users");
    QSignalSpy aboutToAdd(users, &Item::rowsAboutToBeAdded);
    QSignalSpy added(users, &Item::rowsAdded);
    QSignalSpy aboutToRemove(users, &Item::rowsAboutToBeRemoved);
    QSignalSpy removed(users, &Item::rowsRemoved);

    users->setRowCount(6);
    QCOMPARE(aboutToAdd.count(), 1);
    QCOMPARE(aboutToAdd.first(), (QList<QVariant>{4, 6}));
    QCOMPARE(added.count(), 1);
    for (const Item* column : users->children())
        QCOMPARE(column->children().size(), 6);
    // A clone of a clone passes its suffixed name on.
    Item* row4 = users->children().value(0)->children().value(4);
    QCOMPARE(row4->objectName(), QStringLiteral("number0304"));
    // Every new row is a clone of the row that was last before: names do not grow with the count.
    QCOMPARE(users->children().value(0)->children().value(5)->objectName(), QStringLiteral("number0305"));
    QVERIFY(!row4->value().isValid());
    QCOMPARE(int(row4->role()), int(Item::STATIC));
    QCOMPARE(users->rowCount(), 6);

    users->setRowCount(6);
    QCOMPARE(aboutToAdd.count(), 1);

    // Edits on rows that go away stop counting as changes of the page.
    at(root.get(), "users/name/name03")->setCurrentValue(QStringLiteral("Jana"));
    QVERIFY(users->flags().testFlag(Item::Changed));
    users->setRowCount(2);
    QCOMPARE(aboutToRemove.count(), 1);
    QCOMPARE(aboutToRemove.first(), (QList<QVariant>{6, 2}));
    QCOMPARE(removed.count(), 1);
    for (const Item* column : users->children())
        QCOMPARE(childNames(column).size(), 2);
    QVERIFY(!users->flags().testFlag(Item::Changed));
    QVERIFY(!root->flags().testFlag(Item::Changed));
}

void TestItem::rowCountZeroAndUnevenColumns()
{
    auto root = fixtureTree();
    Item* users = at(root.get(), "users");
    QSignalSpy aboutToRemove(users, &Item::rowsAboutToBeRemoved);
    users->setRowCount(0);
    QCOMPARE(aboutToRemove.first(), (QList<QVariant>{4, 1}));
    QCOMPARE(users->rowCount(), 1);
    for (const Item* column : users->children()) {
        QCOMPARE(column->children().size(), 1);
        QVERIFY(!column->children().first()->value().isValid());
    }

    // Shorter columns are filled up silently before the announced change.
    auto table = itemFrom(R"({
        "a": {"_index": 0, "r0": {"_index": 0, "_default_value": 1}, "r1": {"_index": 1}, "r2": {"_index": 2}},
        "b": {"_index": 1, "s": {"_index": 0, "_default_value": 7}},
        "c": {"_index": 2}})");
    QSignalSpy removeSpy(table.get(), &Item::rowsAboutToBeRemoved);
    QSignalSpy addSpy(table.get(), &Item::rowsAboutToBeAdded);
    table->setRowCount(2);
    QCOMPARE(addSpy.count(), 0);
    QCOMPARE(removeSpy.first(), (QList<QVariant>{3, 2}));
    Item* b = table->children().value(1);
    QCOMPARE(b->children().size(), 2);
    QCOMPARE(b->children().value(1)->objectName(), QStringLiteral("s01"));
    QVERIFY(!b->children().value(1)->value().isValid());
    QCOMPARE(b->children().value(0)->value(), QVariant(7));
    QVERIFY(table->children().value(2)->children().isEmpty());
}

void TestItem::newRowsStartWithoutMarks()
{
    auto table = itemFrom(R"({"_row_count": 2,
        "texts": {"_index": 0, "_children_role": "dynamic",
                  "text": {"_index": 0, "_default_value": "", "_max": 3, "_doNotTranslate": true}}})");
    Item* last = at(table.get(), "texts/text01");
    last->setCurrentValue(QStringLiteral("too long"));
    last->setFlags(last->flags() | Item::Error | Item::RowChanged | Item::HideText);

    table->setRowCount(4);
    for (int row : {2, 3}) {
        const Item::State flags = table->children().value(0)->children().value(row)->flags();
        QCOMPARE(flags & (Item::Changed | Item::Invalid | Item::Error | Item::RowChanged), Item::State());
        // What the row is, not what was done to it, is copied.
        QVERIFY(flags.testFlag(Item::DoNotTranslate) && flags.testFlag(Item::HideText));
    }

    // Once the edited row is put right, nothing is left to report.
    last->setFlags(last->flags() & ~Item::State(Item::Error | Item::RowChanged));
    last->setCurrentValue(last->storedValue());
    QCOMPARE(table->flags() & (Item::Changed | Item::Invalid | Item::Error), Item::State());
}

void TestItem::translations()
{
    CatalogueTranslator translator;
    QCoreApplication::installTranslator(&translator);
    auto root = fixtureTree();

    Item* model = at(root.get(), "settings/model");
    QCOMPARE(model->hint(false), QStringLiteral("Model"));
    QCOMPARE(model->hint(true), QStringLiteral("<span>Typ</span>"));
    QCOMPARE(model->value(true), QVariant(QStringLiteral("KQ-31")));
    QCOMPARE(model->value(false), QVariant(QStringLiteral("KQ")));
    QCOMPARE(at(root.get(), "settings/onTime")->hint(true), QStringLiteral("<span>Doba sepnutí</span>"));
    // A generated key without translation gives no tooltip.
    QCOMPARE(at(root.get(), "users/index/number")->hint(true), QString());
    // Items marked not to translate show their text as it is and no tooltip.
    Item* pin = at(root.get(), "settings/pin");
    QCOMPARE(pin->hint(true), QString());
    QCOMPARE(pin->value(true), QVariant(QStringLiteral("1234")));
    QCOMPARE(at(root.get(), "users")->label(), QStringLiteral("Users"));

    // Defaults are loaded in their translated form.
    Item* state = at(root.get(), "users/state");
    state->reset(1);
    QCOMPARE(state->storedValue(), QVariant(QStringLiteral("Status")));
    QVERIFY(state->flags().testFlag(Item::Changed));

    QCoreApplication::removeTranslator(&translator);
}

void TestItem::stateMetaType()
{
    Item item(QStringLiteral("x"));
    const int id = QMetaType::type("Framework::Item::State");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<Item::State>());
    const QVariant v = QVariant::fromValue(Item::State(Item::Changed | Item::Error));
    QCOMPARE(v.value<Item::State>(), Item::State(Item::Changed | Item::Error));
}

MORVANE_TEST_GUILESS_MAIN(TestItem)
#include "tst_item.moc"
