// The item suite: flags through edits, defaults, revert and apply, rows and translations.

#include "tst_item.h"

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
