// Import of the web service's configuration page into the KQ-57K parameter tree: the page
// reader on a tree built from the plug-in's description, and the model's import route.
#include "configuration.h"
#include "kq57ktesthelpers.h"
#include "model.h"
#include "testenvironment.h"
#include "webimportparser.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using Framework::Item;
using moduleKQ_57K::Configuration;
using moduleKQ_57K::WebImportParser;

namespace {

using Values = QList<QPair<QString, QVariant>>;

// The item at a path of object names; "#n" picks the row with index n.
Item* item(Item* root, const QString& path)
{
    // The walk starts at root and takes one step per path part: "users/numbers/#2" goes to the
    // child "users", then to "numbers", then to the third row. A part that matches nothing makes
    // the result null, and callers that dereference it without a check need a path that exists.
    Item* current = root;
    for (const QString& step : path.split(QLatin1Char('/'))) {
        // Tested at the start of a step, so a miss on the previous part ends the walk before
        // children() is called on null. A miss on the last part falls out of the loop and is
        // returned as null as well.
        if (!current)
            return nullptr;
        if (step.startsWith(QLatin1Char('#'))) {
            // "#2" becomes index 2, counted from 0. value() gives null for an index outside the
            // list. Text after the "#" that is not a number converts to 0 and so picks the first
            // row.
            current = current->children().value(step.mid(1).toInt());
            continue;
        }
        Item* next = nullptr;
        // The loop runs on after a match, so among children with the same name the last one is
        // taken. The comparison respects case, which matters for the two input columns
        // "OffReports" and "offReports".
        for (Item* child : current->children()) {
            if (child->objectName() == step)
                next = child;
        }
        current = next;
    }
    return current;
}

// Stops the whole program if the file can't be opened. Returning empty bytes instead would let a
// test that expects a refused page pass without its page.
QByteArray fixture(const char* name)
{
    QFile file(testsupport::fixturePath(QStringLiteral("kq57k-webimport/%1").arg(QLatin1String(name))));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Paths as item() walks them from the top item. The value item sits one step beneath its label, so
// a path that stops at the label would reach a different item.
const QString code = QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");
const QString status = QStringLiteral("settings/settings/statusCommandLabel/statusCommand");
const QString service1 = QStringLiteral("settings/settings/serviceNumber1Label/serviceNumber1");
const QString service2 = QStringLiteral("settings/settings/serviceNumber2Label/serviceNumber2");
const QString creditCommand = QStringLiteral("settings/credit/creditCommandLabel/command");
const QString creditPeriod = QStringLiteral("settings/credit/creditPeriodLabel/period");
const QString creditMinimum = QStringLiteral("settings/credit/creditMinimumLabel/minimum");
const QString creditPosition = QStringLiteral("settings/credit/creditPositionLabel/position");

QString users(const QString& column, int row)
{
    // Rows count from 0: users("numbers", 2) gives "users/numbers/#2", the third row.
    return QStringLiteral("users/%1/#%2").arg(column).arg(row);
}
QString outputs(const QString& column, int row)
{
    return QStringLiteral("outputs/%1/#%2").arg(column).arg(row);
}
QString inputs(const QString& column, int row)
{
    return QStringLiteral("inputs/%1/#%2").arg(column).arg(row);
}
QString option(const char* name)
{
    return QStringLiteral("settings/settings/%1").arg(QLatin1String(name));
}

// One user row as the import writes it.
Values user(int row, const QString& number, bool callX, int limitX, bool callY, int limitY,
            const QString& reports)
{
    // Builds the full set of columns for one row, with false and 0 included, so a row test also
    // fails if the import sets a call flag or limit that the page did not ask for.
    Values values{{users("numbers", row), number},
                  {users("callsX", row), callX},
                  {users("callY", row), callY},
                  {users("limitsX", row), limitX},
                  {users("limitsY", row), limitY}};
    // The page has one report list per input, and being on it turns on both the "on" and the "off"
    // report. With reports "AD" the four columns of A and D are expected true and the four of B
    // and C false.
    for (const char input : {'A', 'B', 'C', 'D'}) {
        const bool on = reports.contains(QLatin1Char(input));
        values += {users(QStringLiteral("inputsOnReports%1").arg(input), row), on};
        values += {users(QStringLiteral("inputsOffReports%1").arg(input), row), on};
    }
    return values;
}

// Values a tree holds before a page is read into it, so that untouched items show.
const Values previous{
    {outputs("functions", 0), 1},          {outputs("onTimes", 0), 7000},
    {outputs("functions", 1), 1},          {outputs("onTimes", 1), 7000},
    {inputs("ringAfterSendSms", 1), true}, {option("unknownSmsToService"), true},
    {option("confirmSms"), true},          {creditPeriod, 9},
    {users("numbers", 2), "+420999"},
};

// Every option and call-after-report flag false, as a page without them leaves them.
Values flagsOff()
{
    // Ten flags: one for each of the four inputs and six options. Three of them are true in the
    // previous values, so a reader that leaves absent flags alone fails the comparison.
    Values values;
    for (int row = 0; row < 4; ++row)
        values += {inputs("ringAfterSendSms", row), false};
    for (const char* name : {"unknownSmsToService", "ringServiceEvery24", "copyToService", "limitMaxSms",
                             "confirmRingBySms", "confirmSms"})
        values += {option(name), false};
    return values;
}

// Replaces values in place, and just for paths that base already holds. A change for another path
// has no effect here; such a value has to be appended with +, as is done for the rows that are not
// flags.
Values with(Values base, const Values& changes)
{
    for (const auto& change : changes) {
        for (auto& value : base) {
            if (value.first == change.first)
                value.second = change.second;
        }
    }
    return base;
}

QByteArray textarea(const char* key, const QByteArray& text)
{
    // The text goes in as it is, without escaping, so a row can put raw line breaks or markup
    // characters on the page. The line feed after the closing tag keeps elements on separate
    // lines.
    return "<textarea name=\"c[" + QByteArray(key) + "]\" rows=\"4\">" + text + "</textarea>\n";
}

QByteArray input(const char* key, const QByteArray& value)
{
    // The value is not escaped either, which the row with the bare ampersand relies on. The tag
    // has no closing slash and ends right before a line feed, a form the reader accepts.
    return "<input type=\"text\" value=\"" + value + "\" name=\"c[" + QByteArray(key) + "]\">\n";
}

} // namespace

// Lets a list of values travel through a test data column as a QVariant. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace in which Values is declared.
Q_DECLARE_METATYPE(Values)

class TestKq57kWebImport : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its "_data" slot by name: the data slot fills the table, then the
    // test slot runs once per row. Renaming one without the other breaks the pair.
    void pages_data();
    void pages();
    void missingSectionEndsTheImport();
    void importRoute_data();
    void importRoute();
    void brokenPage_data();
    void brokenPage();
};

// Rows pair a page with the result of the reader and the values expected afterwards. Items outside
// "expected" are not looked at one by one, and a path in "invalid" counts just when it is also in
// "expected". For a page that is not read, pages() compares the whole tree as well.
void TestKq57kWebImport::pages_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("read");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<QStringList>("invalid");

    // For a page that yields nothing, the values set beforehand have to be found again, flags
    // included.
    const Values unread = previous;
    // A page that reaches no item still writes the flags.
    const Values flagsOnly = flagsOff() + Values{{outputs("functions", 0), 1},
                                                 {outputs("onTimes", 0), 7000},
                                                 {outputs("functions", 1), 1},
                                                 {outputs("onTimes", 1), 7000},
                                                 {creditPeriod, 9}};

    // Differs from the accepted checked box further down by the carriage return between ">" and
    // the line feed. It costs the whole page: the code 1234 is not taken either.
    QTest::newRow("carriage returns leave a box open")
        << QByteArray("<fieldset>\r\n<input type=\"checkbox\" name=\"c[DIPc]\" checked>\r\n"
                      "<input type=\"text\" value=\"1234\" name=\"c[NPC]\">\r\n</fieldset>\r\n")
        << false << unread << QStringList();
    // The second field is well formed, yet it is lost with the first. A page goes in as a whole or
    // not at all.
    QTest::newRow("unescaped ampersand")
        << input("NPC", "R&D") + input("STS", "STAV") << false << unread << QStringList();
    // Markup that parses but holds no name with a value counts as not read, and then the flags are
    // not cleared either.
    QTest::newRow("no pair at all") << QByteArray("<p>Konfigurace</p>\n<br/>\n") << false << unread
                                    << QStringList();
    // One pair is enough for the page to count as read, and from then on the nine flags it does
    // not mention are written as false.
    QTest::newRow("checked box at the end of its line")
        << QByteArray("<input type=\"checkbox\" name=\"c[DIPc]\" checked>\n") << true
        << with(flagsOff(), {{option("copyToService"), true}}) << QStringList();
    // The box is the sole field and contributes nothing, so this page is treated like one without
    // fields: the flags keep their previous values instead of turning false.
    QTest::newRow("unchecked box gives no pair")
        << QByteArray("<input type=\"checkbox\" name=\"c[DIPc]\">\n") << false << unread << QStringList();
    // "c[]" and "[A]" are both three characters long, one short of the shortest name that can
    // carry a key.
    QTest::newRow("names of three characters give no key")
        << QByteArray("<input value=\"1\" name=\"c[]\"/>\n<input value=\"2\" name=\"[A]\"/>\n") << false
        << unread << QStringList();
    // "c[A]" has just enough characters. No item belongs to this key, but the pair makes the page
    // count as read, so the flags are cleared while on-times and credit period stay.
    QTest::newRow("a name of four characters is a key")
        << QByteArray("<input value=\"1\" name=\"c[A]\"/>\n") << true << flagsOnly << QStringList();
    // Pairs with the next row: one line feed makes no pair and the page is not read, while two
    // make a pair, so the page is read though the status text keeps its factory value.
    QTest::newRow("a single line feed is no value")
        << textarea("STS", "\n") << false << unread << QStringList();
    // The unit takes a text as one line: line breaks are dropped, and only they set nothing.
    QTest::newRow("line breaks alone set no text")
        << textarea("STS", "\n\n") << true << Values{{status, "STATUS"}} << QStringList();
    // The input has no value of its own, so the text in front of it is used: a line feed and two
    // blanks. The line feed is dropped and the blanks stay, since command texts keep their blanks.
    QTest::newRow("indentation pairs with a following name")
        << QByteArray("<fieldset>\n  <input name=\"c[ARX]\"/>\n</fieldset>\n") << true
        << Values{{outputs("onCommands", 0), "  "}} << QStringList();
    // Carriage return and line feed both go, within the text and at its end: "VYP", CR, LF, "Y",
    // LF becomes "VYPY".
    QTest::newRow("multi-line text joined") << textarea("DRY", "VYP\r\nY\n") << true
                                            << Values{{outputs("offCommands", 1), "VYPY"}} << QStringList();
    // The break is removed without putting anything in its place. The comma before it still
    // separates the two service numbers, and the credit command split after "*10" comes out as
    // "*101#".
    QTest::newRow("multi-line numbers and credit command joined")
        << textarea("STN", "+420 111,\n+420 222") + textarea("CRD", "*10\n1#,7,50,3") << true
        << Values{{service1, "+420111"}, {service2, "+420222"}, {creditCommand, "*101#"}} << QStringList();
    // The pairs are applied so that the last one for a key counts; 1111 must not remain.
    QTest::newRow("later duplicate wins")
        << input("NPC", "1111") + input("NPC", "2222") << true << Values{{code, "2222"}} << QStringList();
    // The input columns "OffReports" and "offReports" differ just in the case of their first
    // letter. ATD fills row 3 of the first and DTB row 1 of the second. Row 0 of the first is not
    // on the page and keeps its factory text "A1".
    QTest::newRow("texts of inputs and outputs")
        << input("ARY", "ZAP Y") + input("ATD", "POPLACH D") + input("DTB", "KLID B") << true
        << Values{{outputs("onCommands", 1), "ZAP Y"},
                  {inputs("OffReports", 3), "POPLACH D"},
                  {inputs("offReports", 1), "KLID B"},
                  {inputs("OffReports", 0), "A1"}}
        << QStringList();

    // A line is a number and an optional limit after a comma. Blanks are dropped, so "+1 23, 5"
    // gives +123 with limit 5, and "+45" gets limit 0. Row 2 keeps its old number: the reader does
    // not empty rows beyond the users it found.
    QTest::newRow("two call lines make two users")
        << textarea("ALDX", "+1 23, 5\n+45") << true
        << user(0, "+123", true, 5, false, 0, "") + user(1, "+45", true, 0, false, 0, "") +
               Values{{users("numbers", 2), "+420999"}}
        << QStringList();
    // A number that occurs in a report list alone still gets a user row, with both call
    // permissions off and both limits 0.
    QTest::newRow("a number only among the reports")
        << textarea("TNB", "+420 111\n") << true << user(0, "+420111", false, 0, false, 0, "B")
        << QStringList();
    // The number is what joins the lists: its three occurrences make one row, with the limit 7
    // from the call list for Y and the reports of inputs A and D.
    QTest::newRow("one user from calls and reports")
        << textarea("ALDY", "+420111,7") + textarea("TNA", "+420111") + textarea("TND", "+420111") << true
        << user(0, "+420111", false, 0, true, 7, "AD") << QStringList();
    // Rows follow the text order of the numbers, not the order on the page. The empty number of
    // ",7" sorts before "+45" and therefore takes row 0, with its limit 7 kept.
    QTest::newRow("a line without a number sorts first")
        << textarea("ALDX", "+45\n,7") << true
        << user(0, "", true, 7, false, 0, "") + user(1, "+45", true, 0, false, 0, "") << QStringList();
    // 300, -1 and a number too large for an integer all become 255, which the item marks as
    // invalid instead of cutting it to a plausible limit. "x" is no number and counts as 0, which
    // is valid, and the third part "8" is ignored. 99 is accepted.
    QTest::newRow("limits outside a byte stay out of range")
        << textarea("ALDX", "+1,300\n+2,-1\n+3,99999999999999999999\n+4,x,8") + textarea("ALDY", "+5,99")
        << true
        << user(0, "+1", true, 255, false, 0, "") + user(1, "+2", true, 255, false, 0, "") +
               user(2, "+3", true, 255, false, 0, "") + user(3, "+4", true, 0, false, 0, "") +
               user(4, "+5", false, 0, true, 99, "")
        << QStringList{users("limitsX", 0), users("limitsX", 1), users("limitsX", 2)};

    // One number per line from 1 to 101, for a table of 100 rows. Sorted as text they begin "1",
    // "10", "100", so "100" lands in row 2, and "98" is the hundredth and fills row 99. The line
    // feed after the last number adds no user; an empty number would sort first and shift the
    // rows.
    QByteArray many;
    for (int n = 1; n <= 101; ++n)
        many += QByteArray::number(n) + '\n';
    // In text order "99" is the 101st number and finds no row.
    QTest::newRow("more numbers than rows")
        << textarea("TNC", many) << true
        << user(0, "1", false, 0, false, 0, "C") + user(2, "100", false, 0, false, 0, "C") +
               user(99, "98", false, 0, false, 0, "C")
        << QStringList();

    // 1 h and 30 min are 3600 + 1800 = 5400 s, stored as 5400000 ms. A time above zero selects
    // function 1. Output Y has no time field on this page and keeps its 7000 ms.
    QTest::newRow("hours and minutes make a pulse") << input("TMXh", "1") + input("TMXm", "30") << true
                                                    << Values{{outputs("functions", 0), 1},
                                                              {outputs("onTimes", 0), 5400000},
                                                              {outputs("functions", 1), 1},
                                                              {outputs("onTimes", 1), 7000}}
                                                    << QStringList();
    // A time field that is present with 0 does write: function and on-time of the first output go
    // from 1 and 7000 to 0. That is different from a missing field, which leaves both alone.
    QTest::newRow("zero seconds switch")
        << input("TMXs", "0") << true
        << Values{{outputs("functions", 0), 0}, {outputs("onTimes", 0), 0}, {outputs("onTimes", 1), 7000}}
        << QStringList();
    // The hours "x" count as 0 and do not spoil the seconds: 0 + 5 s gives 5000 ms.
    QTest::newRow("output Y, not a number counts 0")
        << input("TMYh", "x") + input("TMYs", "5") << true
        << Values{{outputs("functions", 1), 1}, {outputs("onTimes", 1), 5000}, {outputs("onTimes", 0), 7000}}
        << QStringList();
    // 597 h are 2149200000 ms, just above the 32-bit maximum of 2147483647. The value is kept in
    // full and marked invalid rather than wrapping to a negative time. The qint64 here keeps the
    // expected product itself from overflowing.
    QTest::newRow("an on-time beyond 32 bits of milliseconds")
        << input("TMXh", "597") << true
        << Values{{outputs("functions", 0), 1}, {outputs("onTimes", 0), qint64(597) * 3600 * 1000}}
        << QStringList{outputs("onTimes", 0)};
    // Hours times 3600 already exceed 64 bits, so the result is held at the largest qint64 instead
    // of wrapping round, and the item is marked invalid.
    QTest::newRow("an on-time beyond 64 bits")
        << input("TMXh", "9000000000000000000") + input("TMXs", "9000000000000000000") << true
        << Values{{outputs("functions", 0), 1}, {outputs("onTimes", 0), std::numeric_limits<qint64>::max()}}
        << QStringList{outputs("onTimes", 0)};

    // With fewer than four parts none of the credit items is written: the period keeps 9, and
    // command and minimum still have no value.
    QTest::newRow("credit with three parts")
        << input("CRD", "*101#, 7, 50") << true
        << Values{{creditCommand, QVariant()}, {creditPeriod, 9}, {creditMinimum, QVariant()}}
        << QStringList();
    // Four parts are command, period, minimum and position in this order, with the blanks around
    // them removed. The fifth part, 8, is ignored.
    QTest::newRow("credit with four parts")
        << input("CRD", "*101#, 7, 50, 3, 8") << true
        << Values{{creditCommand, "*101#"}, {creditPeriod, 7}, {creditMinimum, 50}, {creditPosition, 3}}
        << QStringList();
    // Empty parts are removed before the numbers are assigned, so "+45" becomes the second service
    // number although it is the third part.
    QTest::newRow("service numbers drop empty parts")
        << input("STN", "+1 23,,+45") << true << Values{{service1, "+123"}, {service2, "+45"}}
        << QStringList();
    // The empty parts at both ends fall away and "+123" comes first. The second number is not set,
    // and the status field that follows is still read.
    QTest::newRow("one service number")
        << input("STN", ",+1 23,") + input("STS", "STAV") << true
        << Values{{service1, "+123"}, {service2, QVariant()}, {status, "STAV"}} << QStringList();
    // Just the lower-case word "true" switches a flag on; "TRUE" and "1" count as false.
    QTest::newRow("flags only when exactly true")
        << input("DNB", "true") + input("DND", "TRUE") + input("DIPf", "true") + input("DIPa", "1") << true
        << with(flagsOff(), {{inputs("ringAfterSendSms", 1), true}, {option("confirmSms"), true}})
        << QStringList();
}

// Sets the previous values, reads the page straight into the tree without the model's import
// route, and then checks the result, the listed values and their Invalid flags.
void TestKq57kWebImport::pages()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, read);
    QFETCH(Values, expected);
    QFETCH(QStringList, invalid);

    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    Item* root = &configuration.topItem;
    for (const auto& value : previous)
        item(root, value.first)->setValue(value.second);
    // Taken after the previous values are set, so for a page that is not read the comparison
    // covers the complete tree, including items that the row does not list.
    const QString before = root->toJsonString();

    kq57ktest::MessageLog log;
    QCOMPARE(WebImportParser::parse(page, root), read);
    if (!read)
        QCOMPARE(root->toJsonString(), before);
    // The null check has to come first, since the value and the flags are read through the
    // pointer. The messages name the path, because many paths are checked per row.
    for (const auto& value : expected) {
        Item* target = item(root, value.first);
        QVERIFY2(target, qPrintable(value.first));
        QVERIFY2(target->value() == value.second,
                 qPrintable(value.first + QStringLiteral(": ") + target->value().toString()));
        // Works in both directions: a listed value outside its range must be marked, and one
        // within it must not be.
        QCOMPARE(target->flags().testFlag(Item::Invalid), invalid.contains(value.first));
    }
    // The last user row is the only one in reach of a 101st number.
    QVERIFY(item(root, users("numbers", 99))->value() != QVariant(QStringLiteral("99")));
}

// Shows that the result says whether the page could be read, not whether its fields found a place:
// it stays true when sections are absent.
void TestKq57kWebImport::missingSectionEndsTheImport()
{
    // A tree of the users section only: the users are written, the rest is skipped.
    QJsonObject description;
    {
        // The users section is built from the plug-in's own description, so its columns and rows
        // are those of the full tree.
        QFile file(QStringLiteral(":/KQ57K.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        description = QJsonDocument::fromJson(file.readAll()).object();
    }
    Item root(QStringLiteral("topItem"));
    new Item(QStringLiteral("users"), &root, description.value(QStringLiteral("users")).toObject());

    // The call list has a place in this tree; the on-time, the input flag and the option belong to
    // sections it lacks. Reading them must not go through a null section.
    const QByteArray page =
        textarea("ALDX", "+45,3") + input("TMXh", "1") + input("DNA", "true") + input("DIPa", "true");
    QVERIFY(WebImportParser::parse(page, &root));
    QCOMPARE(item(&root, users("numbers", 0))->value(), QVariant(QStringLiteral("+45")));
    QCOMPARE(item(&root, users("limitsX", 0))->value(), QVariant(3));

    // A page of texts with no section for any of them.
    QVERIFY(WebImportParser::parse(input("NPC", "1234") + input("ARX", "ZAP") + input("STN", "+1"), &root));
}

void TestKq57kWebImport::importRoute_data()
{
    // The value is the index into importFilters(). Both entries get the same page and the same
    // expected values, so the route must not depend on which of the two was chosen.
    QTest::addColumn<int>("filter");
    QTest::newRow("web service page") << 0;
    QTest::newRow("KQ-57 settings file") << 1;
}

void TestKq57kWebImport::importRoute()
{
    QFETCH(int, filter);
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    configuration.setSource(0);
    Item* root = &configuration.topItem;
    // As read from a unit: stored and current.
    item(root, code)->setValue(QStringLiteral("4711"));
    // The page sets neither this name nor a fifth user. After the import both must be back at
    // their factory values, which shows that the old configuration is not merged with the page.
    item(root, users("names", 0))->setValue(QStringLiteral("Servis"));
    item(root, users("numbers", 4))->setValue(QStringLiteral("+420600000000"));

    // Content and filter are handed over first; importConfiguration() then works on them and
    // reports the result directly.
    configuration.setImportedConfiguration(fixture("service-page.txt"),
                                           configuration.importFilters().at(filter));
    kq57ktest::MessageLog log;
    QVERIFY(configuration.importConfiguration());

    struct Expected
    {
        QString path;
        QVariant value;
        // Tells whether the imported value differs from the factory value, not whether the page
        // mentions it: the status text is expected as "STATUS" and yet unchanged.
        bool changed;
    };
    const QList<Expected> expected{
        {code, "8642", true},
        {status, "STATUS", false}, // the factory text
        {service1, "+420601111222", true},
        {service2, "+420602333444", true},
        {creditCommand, "*101#", true},
        {creditPeriod, 30, true},
        {creditMinimum, 50, true},
        {creditPosition, 3, true},
        {outputs("onCommands", 0), "ZAP X", true},
        {outputs("offCommands", 0), "VYPX", true},
        {outputs("functions", 0), 1, true},
        {outputs("onTimes", 0), 5400000, true},
        {outputs("functions", 1), 0, false},
        {outputs("onTimes", 1), 0, false},
        {inputs("OffReports", 0), "POPLACH A", true},
        {inputs("offReports", 0), "KLID A", true},
        {inputs("ringAfterSendSms", 0), true, true},
        {inputs("ringAfterSendSms", 1), false, false},
        {users("numbers", 0), "+420601111222", true},
        {users("callsX", 0), true, true},
        {users("limitsX", 0), 5, true},
        {users("inputsOnReportsA", 0), true, true},
        {users("inputsOffReportsA", 0), true, true},
        {users("numbers", 1), "+420603444555", true},
        {users("callY", 1), true, true},
        {users("limitsY", 1), 12, true},
        {users("numbers", 2), "+420777000111", true},
        {users("callsX", 2), false, false},
        {option("unknownSmsToService"), true, true},
        {option("copyToService"), true, true},
        {option("confirmSms"), false, false},
    };
    // Compares both value and flag, so an item that got the right value without being marked as
    // changed fails too, as does one marked needlessly.
    for (const Expected& e : expected) {
        Item* target = item(root, e.path);
        QVERIFY2(target->value() == e.value,
                 qPrintable(e.path + QStringLiteral(": ") + target->value().toString()));
        QVERIFY2(target->flags().testFlag(Item::Changed) == e.changed, qPrintable(e.path));
    }
    // Every import starts from the factory values: nothing of the unit's configuration is left.
    QCOMPARE(item(root, users("names", 0))->value(), item(root, users("names", 0))->defaultValue());
    QVERIFY(item(root, users("numbers", 4))->value().toString().isEmpty());
    QVERIFY(root->flags().testFlag(Item::Changed));
    // An import that returned with updates still switched off in one of the models would fail
    // here.
    for (Framework::Model* model :
         {configuration.usersModel, configuration.inputsModel, configuration.outputsModel,
          configuration.textsModel, configuration.informationsModel})
        QVERIFY(model->updatesEnabled());
    // 8642 is the imported programming code and 4711 the one it replaced. Neither may turn up in
    // the messages logged during the import.
    for (const char* secret : {"8642", "4711"})
        QVERIFY2(!log.contains(QLatin1String(secret)), secret);
}

void TestKq57kWebImport::brokenPage_data()
{
    // "line" is the line number that the logged message has to give, and "secrets" are texts that
    // must not be found in the log.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("secrets");
    // The page's own lines: the wrapper adds none.
    QTest::newRow("lines ending in carriage returns")
        << fixture("service-page-crlf.txt") << 8 << QStringList{"8642"};
    QTest::newRow("undeclared entity in the code")
        << fixture("broken-page.txt") << 4 << QStringList{"code77", "x&"};
}

// A failed import must do three things: leave factory values in the tree, log where the page
// breaks without quoting it, and allow the stored configuration to be loaded again.
void TestKq57kWebImport::brokenPage()
{
    QFETCH(QByteArray, page);
    QFETCH(int, line);
    QFETCH(QStringList, secrets);

    kq57ktest::MessageLog log;
    bool ok = false;
    Configuration configuration(&ok);
    QVERIFY(ok);
    configuration.setSource(2);
    Item* root = &configuration.topItem;
    Configuration reference(&ok);
    // Both trees get the same values, so that a difference found later comes from the failed
    // import and not from the starting point.
    for (Item* tree : {root, &reference.topItem}) {
        item(tree, code)->setValue(QStringLiteral("4711"));
        item(tree, users("numbers", 0))->setValue(QStringLiteral("+420600000000"));
    }
    // Has to be taken before the import, which discards these values. It is the copy handed back
    // at the end of the test.
    const QByteArray stored = root->toJsonString().toUtf8();
    // The second tree is reset directly, without an import, and gives the state to compare with.
    reference.topItem.reset(1);
    const QString defaults = reference.topItem.toJsonString();

    configuration.setImportedConfiguration(page, configuration.importFilters().at(0));
    QVERIFY(!configuration.importConfiguration());
    // Nothing of the page went in: the tree holds the factory values the import started from.
    QCOMPARE(root->toJsonString(), defaults);

    // The reader's message with the page's line and a column.
    const QRegularExpression position(QStringLiteral("^\\S.* (\\d+) (\\d+)$"));
    bool logged = false;
    for (const QString& text : log.lines()) {
        const QRegularExpressionMatch match = position.match(text);
        if (match.hasMatch() && match.captured(1).toInt() == line && match.captured(2).toInt() > 0)
            logged = true;
    }
    // Prints the collected lines if no message fits, since the position alone would not show what
    // was logged instead.
    QVERIFY2(logged, qPrintable(log.lines().join(QLatin1Char('\n'))));
    for (const QString& secret : secrets + QStringList{"4711"})
        QVERIFY2(!log.contains(secret), qPrintable(secret));

    // The device object then has the host hand the stored configuration over again.
    configuration.setDynamicConfiguration(stored);
    // Works on the configuration handed over in the line above, so the order of the two calls
    // matters. The values are checked right after the call, without waiting for a signal.
    configuration.load();
    QCOMPARE(item(root, code)->value(), QVariant(QStringLiteral("4711")));
    QCOMPARE(item(root, users("numbers", 0))->value(), QVariant(QStringLiteral("+420600000000")));
    // The restored values differ from the factory ones, but they are the stored state, so the tree
    // must not count as changed.
    QVERIFY(!root->flags().testFlag(Item::Changed));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below;
// without it the meta-object code is missing at link time.
MORVANE_TEST_GUILESS_MAIN(TestKq57kWebImport)
#include "tst_kq57kwebimport.moc"
