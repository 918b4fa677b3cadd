/*
 * Checks how a tree of items writes its configuration as JSON text and reads it back. Trees come
 * from shared fixtures or are put together by hand; toJsonString gives the text, and fromJson
 * applies a parsed object and returns a count, compared here with the differences planted before.
 * Its two flags decide whether a value read also becomes the stored one or is measured against the
 * default. setValue moves the current and the stored value together, while setCurrentValue moves
 * the current one alone and so can mark the item Changed.
 */
#include "item.h"
#include "testenvironment.h"
#include "treehelpers.h"

#include <QCoreApplication>
#include <QSize>
#include <QTest>

#include <limits>

using Framework::Item;
using treehelpers::at;

namespace {

std::unique_ptr<Item> fixtureTree()
{
    // Qt Test fails a test whose announced message does not come, so both must be logged by every
    // build of this fixture, and the calls have to precede it.
    QTest::ignoreMessage(QtDebugMsg, "Json contains unsupported key _advancedSettings");
    QTest::ignoreMessage(QtDebugMsg, "Unknown role bogus");
    return treehelpers::buildTree(treehelpers::readJsonFixture(QStringLiteral("description.json")));
}

QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// A message handler is a plain function with no context argument, so the text it collects has to
// live outside the test class. Clear it before use.
QStringList capturedLog;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedLog << text;
}

} // namespace

// Qt Test runs the private slots in the order declared here. readingModes_data is not a test of
// its own: it fills the rows readingModes is run with.
class TestConfigurationJson : public QObject
{
    Q_OBJECT
private slots:
    void goldenText();
    void textIsWhatTheDocumentWriterWrites();
    void roundTripKeepsValuesAndTypes();
    void dynamicStateIsWrittenButNeverRead();
    void readingModes_data();
    void readingModes();
    void changedValuesAreLoggedByNameOnly();
    void membersThatAreNotObjectsApplyNothing();
    void everyMemberReachesItsChild();
};

void TestConfigurationJson::goldenText()
{
    // The database keeps this text as it is written: its form must not drift.
    auto root =
        treehelpers::buildTree(treehelpers::readJsonFixture(QStringLiteral("golden-description.json")));
    // Quotes and a letter outside ASCII bring escaping and UTF-8 into the comparison.
    at(root.get(), "page/name")->setCurrentValue(QStringLiteral("Kotelna \"ž\""));
    QFile golden(testsupport::fixturePath(QStringLiteral("framework/golden-configuration.json")));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    QCOMPARE(root->toJsonString(), QString::fromUtf8(golden.readAll()));
}

void TestConfigurationJson::textIsWhatTheDocumentWriterWrites()
{
    // The text is written directly; it must be exactly what QJsonDocument makes of the items'
    // objects, for every kind of value, key and nesting.
    auto root = std::make_unique<Item>(QStringLiteral("topItem"));
    // The numbers go past the limits of int and of what a double holds exactly: -9007199254740993
    // is one beyond -2^53 and has no exact double. The strings include control characters and lone
    // surrogate halves, and QSize is a type without a JSON form.
    const QVariantList values{
        true,
        false,
        0,
        -1,
        2147483647,
        uint(4000000000u),
        qint64(4611686018427387904LL),
        qint64(-9007199254740993LL),
        0.5,
        1.0 / 3,
        -0.0,
        43200000.0,
        1e300,
        -1e-7,
        9007199254740994.0,
        1e20,
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        QString(),
        QStringLiteral("Kotelna \"ž\" \\ / \x01\b\f\n\r\t\x7f č😀"),
        QString(QChar(0xd800)) + QLatin1Char('x'),
        QString(QChar(0xdc00)),
        QVariantList{1, QStringLiteral("a"), QVariantList{}, QVariantMap{}},
        QVariantMap{{QStringLiteral("k"), QVariantList{2.5, true}}, {QStringLiteral("e"), QVariantMap{}}},
        QVariant(),
        QVariant::fromValue(QSize(1, 2))};
    // The children role makes the cells below write their values; without a saving role they would
    // come out as empty objects.
    Item* page = new Item(QStringLiteral("page"), root.get(), QJsonObject{{"_children_role", "dynamic"}});
    // An explicit index keeps the cells in step with the list; sorted by name, v10 would come
    // before v2.
    for (int i = 0; i < values.size(); ++i)
        new Item(QStringLiteral("v%1").arg(i), page, i);
    int i = 0;
    for (Item* item : page->children())
        item->setValue(values.at(i++));
    // Names that sort before and after "_role" and "_value", equal names, a name with an
    // escape, an empty subtree, and a page whose own value and role are written.
    Item* state = new Item(QStringLiteral("state"), root.get(),
                           QJsonObject{{"_default_value", "Stav"}, {"_children_role", "dynamicState"}});
    for (const char* name : {"Upper", "9", "zeta", "_value", "a\"b", "same", "same", "_rolf"})
        new Item(QString::fromUtf8(name), state);
    new Item(QStringLiteral("empty"), root.get());
    new Item(QStringLiteral("page"), root.get()); // the same name as the first page

    QJsonObject expected;
    // insert replaces a member of the same name, so of the two children called "page" the one
    // walked last is expected in the text.
    for (const Item* child : root->children())
        expected.insert(child->objectName(), child->toJsonObject());
    QCOMPARE(root->toJsonString(),
             QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Indented)));
    // Compared by itself as well, because the root's text has room for one "page" member and may
    // not show these values.
    QCOMPARE(page->toJsonString(),
             QString::fromUtf8(QJsonDocument(page->toJsonObject()).toJson(QJsonDocument::Indented)));
    QCOMPARE(Item(QStringLiteral("bare")).toJsonString(), QStringLiteral("{\n}\n"));
}

void TestConfigurationJson::roundTripKeepsValuesAndTypes()
{
    auto source = fixtureTree();
    // Four values are altered here, three as if reported and one as an edit. A fresh tree must
    // later count exactly these four.
    at(source.get(), "settings/ratio")->setValue(0.125);
    at(source.get(), "settings/big")->setValue(qint64(9000000000LL));
    at(source.get(), "settings/onTime")->setValue(43200000);
    at(source.get(), "users/name/name01")->setCurrentValue(QStringLiteral("Jana Dvořáková"));
    const QString text = source->toJsonString();

    // The same tree reads its own text without a change.
    QCOMPARE(source->fromJson(parse(text.toUtf8()), false, false), 0);
    // The edits in this page went through setValue, which moved the stored values too, so nothing
    // differs.
    QVERIFY(!at(source.get(), "settings")->flags().testFlag(Item::Changed));

    auto target = fixtureTree();
    QCOMPARE(target->fromJson(parse(text.toUtf8()), false, false), 4);
    const QList<QPair<QString, QVariant>> expected{
        {"settings/ratio", QVariant(0.125)},
        {"settings/big", QVariant(qint64(9000000000LL))},
        {"settings/onTime", QVariant(43200000)},
        {"settings/million", QVariant(1000000)},
        {"users/name/name01", QVariant(QStringLiteral("Jana Dvořáková"))},
    };
    for (const auto& e : expected) {
        const QVariant value = at(target.get(), e.first)->value();
        QCOMPARE(value, e.second);
        // The type is checked apart from the value, since QVariant can find numbers of different
        // types equal. JSON has one number type, so 43200000 must come back as int and 9000000000,
        // above 2147483647, as qint64.
        QCOMPARE(value.userType(), e.second.userType());
    }
    // The values now match the text, so a second read finds nothing left to change.
    QCOMPARE(target->fromJson(parse(text.toUtf8()), false, false), 0);
}

void TestConfigurationJson::dynamicStateIsWrittenButNeverRead()
{
    auto root = fixtureTree();
    const QJsonObject users = parse(root->toJsonString().toUtf8()).value("users").toObject();
    const QJsonObject state = users.value("state").toObject();
    QCOMPARE(state.value("_value").toString(), QStringLiteral("Stav"));
    QCOMPARE(state.value("_role").toString(), QStringLiteral("dynamicState"));
    // Its cells inherit no saving role: present, but empty.
    QCOMPARE(state.value("state02").toObject(), QJsonObject());
    // Static cells write no value either.
    QCOMPARE(users.value("index").toObject().value("number").toObject(), QJsonObject());

    const QJsonObject changed = parse(R"({"users": {"state": {"_value": "Jiný", "_role": "DynamicState"}}})");
    // Two passes: first against the default, then as stored. Neither may touch the value or count
    // it, even with the role spelled in another case.
    for (bool asStored : {false, true}) {
        QCOMPARE(root->fromJson(changed, asStored, !asStored), 0);
        QCOMPARE(at(root.get(), "users/state")->value(), QVariant(QStringLiteral("Stav")));
    }
}

void TestConfigurationJson::readingModes_data()
{
    QTest::addColumn<bool>("asStored");
    QTest::addColumn<bool>("againstDefault");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVariant>("ratioStored");
    QTest::addColumn<bool>("ratioChanged");
    QTest::addColumn<bool>("pinChanged");

    // Counted are ratio, 0.25 to 0.75, and pin, 5555 to 1234. million is 7 on both sides, and the
    // note becomes a stored value at once, so neither adds to the count.
    QTest::newRow("plain: differences from the device")
        << false << false << 2 << QVariant(0.25) << true << true;
    // What is read becomes the stored value too, so ratio ends with 0.75 for both and nothing is
    // left to count.
    QTest::newRow("stored") << true << false << 0 << QVariant(0.75) << false << false;
    // Against the default: 0.75 differs from 0.5, the pin equals its default.
    QTest::newRow("against default") << false << true << 0 << QVariant(0.25) << true << false;
}

void TestConfigurationJson::readingModes()
{
    QFETCH(bool, asStored);
    QFETCH(bool, againstDefault);
    QFETCH(int, count);
    QFETCH(QVariant, ratioStored);
    QFETCH(bool, ratioChanged);
    QFETCH(bool, pinChanged);

    auto root = fixtureTree();
    // What the device reported.
    at(root.get(), "settings/ratio")->setValue(0.25);
    at(root.get(), "settings/pin")->setValue(QStringLiteral("5555"));
    at(root.get(), "settings/million")->setValue(7);

    // "unknown" and "absent" have no item in the tree; they must be passed over without adding to
    // the count.
    const QJsonObject configuration = parse(R"({
        "settings": {"ratio": {"_value": 0.75}, "pin": {"_value": "1234"}, "million": {"_value": 7},
                     "unknown": {"_value": 1}},
        "users": {"notes": {"note01": {"_value": "kotelna"}}},
        "absent": {"_value": 3}})");
    QCOMPARE(root->fromJson(configuration, asStored, againstDefault), count);

    Item* ratio = at(root.get(), "settings/ratio");
    QCOMPARE(ratio->value(), QVariant(0.75));
    QCOMPARE(ratio->storedValue(), ratioStored);
    QCOMPARE(ratio->flags().testFlag(Item::Changed), ratioChanged);
    QCOMPARE(at(root.get(), "settings/pin")->flags().testFlag(Item::Changed), pinChanged);

    // Values that live only in the database become stored values unless read against the default.
    Item* note = at(root.get(), "users/notes/note01");
    QCOMPARE(note->value(), QVariant(QStringLiteral("kotelna")));
    if (!againstDefault) {
        QCOMPARE(note->storedValue(), note->value());
        QVERIFY(!note->flags().testFlag(Item::Changed));
    }
}

void TestConfigurationJson::changedValuesAreLoggedByNameOnly()
{
    // Built before the handler is swapped, because the messages fixtureTree announces must reach
    // Qt Test's own handler.
    auto root = fixtureTree();
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const int count = root->fromJson(parse(R"({"settings": {"pin": {"_value": "8642"}}})"), false, false);
    // Restored ahead of the first check: a failing QCOMPARE returns at once and would leave the
    // capturing handler installed.
    qInstallMessageHandler(previous);

    QCOMPARE(count, 1);
    const QString log = capturedLog.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QStringLiteral("pin")), qPrintable(log));
    // Neither the new pin nor the old one, 1234, may reach the log.
    QVERIFY2(!log.contains(QStringLiteral("8642")) && !log.contains(QStringLiteral("1234")), qPrintable(log));
}

void TestConfigurationJson::membersThatAreNotObjectsApplyNothing()
{
    auto root = fixtureTree();
    const QString before = root->toJsonString();
    // First whole pages of the wrong shape, then single values given bare instead of inside an
    // object with "_value".
    QCOMPARE(root->fromJson(parse(R"({"settings": [1, 2], "users": "text"})"), false, false), 0);
    QCOMPARE(root->fromJson(parse(R"({"settings": {"ratio": 0.9, "pin": ["x"]}})"), false, false), 0);
    QCOMPARE(root->toJsonString(), before);
}

void TestConfigurationJson::everyMemberReachesItsChild()
{
    // Members and children are paired in one walk by name; names whose order differs between
    // UTF-16 and code points, names without member, and two children of one name all count.
    const QStringList names{QStringLiteral("a"), QString(QChar(0xe000)), QString::fromUcs4(U"\U00010000"),
                            QStringLiteral("b"), QStringLiteral("same"), QStringLiteral("same"),
                            QStringLiteral("z")};
    Item root(QStringLiteral("topItem"));
    Item* page = new Item(QStringLiteral("page"), &root, QJsonObject{{"_children_role", "dynamic"}});
    for (const QString& name : names)
        new Item(name, page, QJsonObject{{"_default_value", 0}});
    QJsonObject members;
    for (const QString& name : names) {
        // "b" gets no member and must keep its default 0. The second "same" overwrites the first,
        // so one member has to serve both children.
        if (name != QLatin1String("b"))
            members.insert(name, QJsonObject{{"_value", 7}});
    }
    members.insert(QStringLiteral("unknown"), QJsonObject{{"_value", 7}});
    const QJsonObject read = parse(QJsonDocument(QJsonObject{{"page", members}}).toJson());
    // Seven names less "b" gives six changes; "unknown" matches no child and is not counted.
    QCOMPARE(root.fromJson(read, false, false), names.size() - 1);
    for (const Item* child : page->children())
        QCOMPARE(child->value(), QVariant(child->objectName() == QLatin1String("b") ? 0 : 7));
}

MORVANE_TEST_GUILESS_MAIN(TestConfigurationJson)
#include "tst_configurationjson.moc"
