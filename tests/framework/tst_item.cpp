// The item suite: the description reader, rules, validation and the state marks.

#include "tst_item.h"

void TestItem::descriptionReader()
{
    auto root = fixtureTree();
    // QJsonObject keeps its keys sorted, which would put settings first; the order of the children
    // is therefore not simply key order.
    QCOMPARE(childNames(root.get()), (QStringList{"users", "settings"}));

    Item* settings = at(root.get(), "settings");
    // Children without an index are numbered in key order.
    QCOMPARE(childNames(settings), (QStringList{"big", "counter", "enabled", "million", "mode", "model",
                                                "onTime", "pin", "ratio"}));
    // Last of nine names, counted from zero.
    QCOMPARE(at(root.get(), "settings/ratio")->index(), 8);

    Item* onTime = at(root.get(), "settings/onTime");
    QCOMPARE(onTime->maximum(), qint64(359999900));
    QCOMPARE(onTime->minimum(), qint64(-1));
    QCOMPARE(onTime->hint(false), QStringLiteral("36000000__hint"));
    QCOMPARE(onTime->value(), QVariant(36000000));
    // The default fills the current and the stored value alike, which is why the flags below hold
    // Bold and no Changed.
    QCOMPARE(onTime->storedValue(), QVariant(36000000));
    QCOMPARE(onTime->defaultValue(), QVariant(36000000));
    QCOMPARE(onTime->flags(), Item::State(Item::Bold));

    Item* model = at(root.get(), "settings/model");
    QCOMPARE(model->command(), QStringLiteral("$MODEL"));
    QCOMPARE(model->hint(false), QStringLiteral("Model"));

    Item* mode = at(root.get(), "settings/mode");
    // Without a usable default both values stay invalid variants rather than becoming 0 or an
    // empty text. The hint then starts with the object name, where that of onTime starts with
    // 36000000.
    QVERIFY(!mode->value().isValid());
    QVERIFY(!mode->storedValue().isValid());
    QCOMPARE(mode->hint(false), QStringLiteral("mode__hint"));
    QCOMPARE(mode->maximum(), Item::UnsetLimit);

    QVERIFY(at(root.get(), "settings/counter")->flags().testFlag(Item::Silent));
    QVERIFY(at(root.get(), "settings/pin")->flags().testFlag(Item::DoNotTranslate));
    QVERIFY(at(root.get(), "users/index")->flags().testFlag(Item::AutoIncrement));
    // The row count includes the first row: one prototype and three clones.
    QCOMPARE(at(root.get(), "users")->rowCount(), 4);
    QVERIFY(!at(root.get(), "users/index")->flags().testFlag(Item::Bold));
    QCOMPARE(at(root.get(), "users")->label(), QStringLiteral("Uživatelé"));

    // Keys the reader knows are consumed from the caller's object.
    QJsonObject description{{"_default_value", 3}, {"_label", "x"}, {"_foo", 1}};
    QTest::ignoreMessage(QtDebugMsg, "Json contains unsupported key _foo");
    Item plain(QStringLiteral("plain"), nullptr, description);
    // The constructor takes the object by reference and leaves behind what it did not understand.
    // Pass a copy if the description is needed again.
    QCOMPARE(description.keys(), QStringList{"_foo"});
}

void TestItem::rolesAndEditability_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("editable");

    QTest::newRow("page inherits nothing") << "users" << int(Item::NONE) << int(Item::EditableYes);
    // A children role applies to the cells below and not to the column that carries it, so index
    // itself stays at NONE while its rows are STATIC.
    QTest::newRow("column with children role") << "users/index" << int(Item::NONE) << int(Item::EditableNo);
    QTest::newRow("static row") << "users/index/number" << int(Item::STATIC) << int(Item::EditableNo);
    QTest::newRow("static clone") << "users/index/number02" << int(Item::STATIC) << int(Item::EditableNo);
    QTest::newRow("dynamic cell") << "users/name/name" << int(Item::DYNAMIC) << int(Item::EditableYes);
    // The opposite case: a role of the column's own marks the column and is not handed down, so
    // state01 below has NONE.
    QTest::newRow("dynamicState column itself")
        << "users/state" << int(Item::DYNAMICSTATE) << int(Item::EditableYes);
    QTest::newRow("dynamicState cells keep inheriting")
        << "users/state/state01" << int(Item::NONE) << int(Item::EditableYes);
    QTest::newRow("dynamicOnly children role")
        << "users/notes/note" << int(Item::DYNAMICONLY) << int(Item::EditableYes);
    QTest::newRow("dynamicOnly on a clone")
        << "users/notes/note03" << int(Item::DYNAMICONLY) << int(Item::EditableYes);
    QTest::newRow("editable auto") << "settings/enabled" << int(Item::DYNAMIC) << int(Item::EditableAuto);
    // STATIC goes with EditableYes here but with EditableNo in users/index, so editability has to
    // be read separately and cannot be derived from the role.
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
    // A path that leads nowhere gives null; stopping here fails the row instead of crashing on the
    // calls below.
    QVERIFY(item);
    QCOMPARE(int(item->role()), role);
    QCOMPARE(int(item->editable()), editable);
}

// The rule the rows pin down: a number without a fraction becomes int if it fits 32 bits and
// qint64 if it needs more; the rest stay double. How the number is spelled, as 1e6 or 43200000.0,
// makes no difference.
void TestItem::numberRule_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("small integer") << QByteArray("1000") << QVariant(1000);
    QTest::newRow("negative") << QByteArray("-7") << QVariant(-7);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would start
    // from a wider type.
    QTest::newRow("smallest int") << QByteArray("-2147483648") << QVariant(int(-2147483647 - 1));
    QTest::newRow("one million") << QByteArray("1e6") << QVariant(1000000);
    QTest::newRow("ten hours") << QByteArray("36000000") << QVariant(36000000);
    QTest::newRow("integral with point") << QByteArray("43200000.0") << QVariant(43200000);
    QTest::newRow("beyond 32 bits") << QByteArray("5000000000") << QVariant(qint64(5000000000LL));
    QTest::newRow("fraction") << QByteArray("0.5") << QVariant(0.5);
    QTest::newRow("seven digits exact") << QByteArray("123456.789") << QVariant(123456.789);
    // Has no fraction either, but no 64-bit integer can hold it, so it must remain a double.
    QTest::newRow("beyond 64 bits") << QByteArray("1e300") << QVariant(1e300);
}

void TestItem::numberRule()
{
    QFETCH(QByteArray, number);
    QFETCH(QVariant, expected);
    // The number is spliced in without quotes, so the JSON parser sees exactly the spelling of the
    // row.
    auto item = itemFrom("{\"_default_value\": " + number + "}");
    // Checked first and separately, because int and qint64 variants of one number can compare as
    // equal.
    QCOMPARE(item->defaultValue().userType(), expected.userType());
    QCOMPARE(item->defaultValue(), expected);
    QCOMPARE(item->value(), expected);
}

void TestItem::rowClones()
{
    auto root = fixtureTree();
    Item* index = at(root.get(), "users/index");
    // The prototype keeps its plain name; the clones add their row number, padded to two digits.
    QCOMPARE(childNames(index), (QStringList{"number", "number01", "number02", "number03"}));
    QList<QVariant> numbers;
    for (const Item* row : index->children())
        numbers << row->storedValue();
    // The column counts up by itself: the prototype holds 1 and clone number02, two rows on, holds
    // 3.
    QCOMPARE(numbers, (QList<QVariant>{1, 2, 3, 4}));

    // Clones keep the prototype's limits and show their stored value like the rows the reader built.
    Item* name02 = at(root.get(), "users/name/name02");
    QCOMPARE(name02->maximum(), qint64(20));
    QCOMPARE(name02->value(), QVariant(QString()));
    // An empty text is still a value. The comparison above is backed by this check so that an
    // unset variant cannot pass for it.
    QVERIFY(name02->value().isValid());
    QCOMPARE(name02->parentItem(), at(root.get(), "users/name"));

    Item* prototype = at(root.get(), "users/index/number");
    Item column(QStringLiteral("column"));
    // Keys with gaps, one of them above two digits: 1 is padded to 01, while 100 keeps its three
    // digits uncut.
    const QList<int> keys{1, 12, 100};
    QStringList names;
    for (int key : keys)
        names << (new Item(prototype, &column, key))->objectName();
    QCOMPARE(names, (QStringList{"number01", "number12", "number100"}));
    // children() is looked up by key and not by position; the column has three children, yet 12
    // finds one.
    QCOMPARE(column.children().value(12)->index(), 12);
}

void TestItem::firstRowMissing()
{
    QTest::ignoreMessage(QtDebugMsg, "First row item is missing!");
    // Rows are cloned from the cell at index 0, which column a lacks. Column b has one, yet it
    // must stay at a single child too: one missing first cell stops the cloning for the whole
    // table.
    auto table = itemFrom(R"({"_row_count": 3,
        "a": {"_index": 0, "x": {"_index": 1}},
        "b": {"_index": 1, "y": {"_index": 0}}})");
    QCOMPARE(table->children().value(0)->children().size(), 1);
    QCOMPARE(table->children().value(1)->children().size(), 1);
}

void TestItem::duplicateIndexReplacesEarlierChild()
{
    // Keys are read in sorted order, so b comes after a and takes over index 0. The size of 1
    // shows that a is not kept elsewhere among the children.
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

    // Ten characters, twenty bytes: the limit of a text counts bytes, so a check by length() would
    // let the 21-byte text below pass as eleven characters.
    const QString twentyBytes = QString(10, QChar(0x017E)); // ž takes two bytes in UTF-8
    QTest::newRow("int over max") << QByteArray(R"({"_max": 10})") << QVariant(11) << true;
    QTest::newRow("int at max") << QByteArray(R"({"_max": 10})") << QVariant(10) << false;
    QTest::newRow("max 0 limits nothing") << QByteArray(R"({"_max": 0})") << QVariant(99999) << false;
    QTest::newRow("unset max") << QByteArray("{}") << QVariant(99999) << false;
    // Cut to an integer this would be 10 and pass, so doubles have to be compared as doubles.
    QTest::newRow("double over max") << QByteArray(R"({"_max": 10})") << QVariant(10.5) << true;
    // 4294967297 is 2^32 + 1; narrowed to 32 bits it would become 1 and slip under the limit.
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
    // The spy must exist before the write. Changed and Invalid may both be set by one write, yet
    // they are announced by one signal.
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
        // A new item for each case, since the default is settled by the first write and a reused
        // item would keep the earlier type.
        Item item(QStringLiteral("bare"));
        QSignalSpy values(&item, &Item::valueChanged);
        item.setValue(c.first);
        QCOMPARE(item.defaultValue(), c.second);
        QCOMPARE(item.defaultValue().userType(), c.second.userType());
        QCOMPARE(item.value(), c.first);
        QCOMPARE(item.storedValue(), c.first);
        QVERIFY(!item.flags().testFlag(Item::Changed));
        item.setValue(c.first);
        // Two writes of the same value, one signal.
        QCOMPARE(values.count(), 1);
    }
    auto withMinimum = itemFrom(R"({"_min": 3})");
    withMinimum->setValue(7);
    // A minimum takes the place of zero as the default made by the first write.
    QCOMPARE(withMinimum->defaultValue(), QVariant(3));

    // Against the default: Changed compares with the default, the stored value stays.
    auto item = itemFrom(R"({"_default_value": 4})");
    item->setValue(9);
    item->setCurrentValueAgainstDefault(4);
    QVERIFY(!item->flags().testFlag(Item::Changed));
    QCOMPARE(item->storedValue(), QVariant(9));
    // A plain setValue leaves Changed clear, as the loop above checks. With true as second
    // argument 5 is judged against the default 4 and gets the mark.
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

    // Differs from the stored 0.5, so the mark climbs from ratio through settings to the root,
    // which announces it once.
    ratio->setCurrentValue(0.75);
    QVERIFY(settings->flags().testFlag(Item::Changed));
    QVERIFY(root->flags().testFlag(Item::Changed));
    QCOMPARE(rootState.count(), 1);

    QSignalSpy counterState(counter, &Item::stateChanged);
    counter->setCurrentValue(5);
    QVERIFY(counter->flags().testFlag(Item::Changed));
    // A silent item still marks itself, but it sends no signal.
    QCOMPARE(counterState.count(), 0);
    ratio->setCurrentValue(0.5);
    // counter is still Changed at this point, so the parent's mark must leave silent children out
    // when it is worked out again.
    QVERIFY(!settings->flags().testFlag(Item::Changed));
    QVERIFY(!root->flags().testFlag(Item::Changed));

    // Flags set directly on a silent child do not rise either.
    counter->setFlags(counter->flags() | Item::Error);
    QVERIFY(!settings->flags().testFlag(Item::Error));

    // Nine characters are over the pin's limit, which raises Invalid as well as Changed.
    pin->setCurrentValue(QStringLiteral("123456789"));
    QVERIFY(root->flags().testFlag(Item::Invalid));
    pin->setFlags(pin->flags() | Item::Error);
    QVERIFY(root->flags().testFlag(Item::Error));
    pin->setFlags(pin->flags() & ~Item::State(Item::Error));
    pin->setCurrentValue(QStringLiteral("1234"));
    // The marks of pin are gone from the root, although the silent counter still carries Changed
    // and Error.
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
    // The text equals the header the column already has, so the count is 0. Even so the column's
    // marks must still reflect the edited cell below it.
    QCOMPARE(
        table->fromJson(QJsonDocument::fromJson(R"({"names": {"_value": "Jméno"}})").object(), false, false),
        0);
    QVERIFY(name->flags().testFlag(Item::Changed));
    QVERIFY(at(table.get(), "names")->flags().testFlag(Item::Changed));
    QVERIFY(table->flags().testFlag(Item::Changed));

    // Nor do the cells erase the column's own mark when they are put right.
    Item* names = at(table.get(), "names");
    // Now both the column and its cell differ. Putting the cell right removes one reason for the
    // mark, and the column's own text must keep it up.
    names->setCurrentValue(QStringLiteral("Příjmení"));
    name->setCurrentValue(name->storedValue());
    QVERIFY(!name->flags().testFlag(Item::Changed));
    QVERIFY(names->flags().testFlag(Item::Changed));
    QVERIFY(table->flags().testFlag(Item::Changed));
    names->setCurrentValue(QStringLiteral("Jméno"));
    // With the cell and the header both back at their stored values, no reason is left and the
    // mark goes.
    QVERIFY(!names->flags().testFlag(Item::Changed));
}

MORVANE_TEST_GUILESS_MAIN(TestItem)
