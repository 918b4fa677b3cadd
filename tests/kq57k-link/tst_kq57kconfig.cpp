// Configuration read and write of the KQ-57K link against the simulated unit, on a
// parameter tree built from a description by the framework's reader.
#include "linkfixture.h"
#include "sectionpasses.h"
#include "testenvironment.h"

#include <QtTest>

using Framework::Item;
using kq57ksim::Faults;
using kq57ksim::SimulatedUnit;
using moduleKQ_57K::Connector;
using moduleKQ_57K::LocalConnector;
namespace S = moduleKQ_57K::SectionPasses;

namespace {

// Lines the unit received, without the status poll.
QStringList received(const SimulatedUnit& unit)
{
    // The poll repeats on its own interval, so how many of these lines fall between the others
    // varies from run to run. Exact comparisons of lines need them removed.
    QStringList lines = unit.log();
    lines.removeAll(QStringLiteral("status?"));
    return lines;
}

// Reduces events to their first argument, enough for the loader signals, which carry a single
// number.
QList<int> values(const QList<kq57ktest::Recorder::Event>& events)
{
    QList<int> result;
    for (const auto& e : events)
        result += e.args.at(0).toInt();
    return result;
}

// Every message of the process while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        captured().clear();
        // Messages are kept and not passed on, so the previous handler prints nothing during a
        // capture. They may come from the worker thread, hence the lock.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            QMutexLocker lock(&mutex());
            captured() += text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QString text() const
    {
        QMutexLocker lock(&mutex());
        return captured().join(QLatin1Char('\n'));
    }

private:
    // Static because the handler is a plain function without an object. This storage is separate
    // from that of kq57ktest::LogCapture, so the two classes do not clear each other's lines.
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    QtMessageHandler previous = nullptr;
};

// A connected link and a tree loaded from the unit.
struct LoadedLink
{
    // The fixture has to be declared first: members are initialised in order of declaration, and
    // unit is made by calling it.
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    kq57ktest::DescriptionTree tree;

    // The values go into the unit before the load, so the tree starts out with them as unchanged
    // items. A failure ends the process, since a check that merely returned from the constructor
    // would let the test go on with an unloaded tree.
    explicit LoadedLink(const QMap<QString, QString>& unitValues = {})
    {
        for (auto it = unitValues.constBegin(); it != unitValues.constEnd(); ++it)
            unit.setConfiguration(it.key(), it.value());
        if (!tree.isComplete() || fixture.connectTo(unit) != Connector::Connected)
            qFatal("no connection");
        // Comparing with a filled optional rejects both an answer of false and no answer at all.
        if (fixture.load(&tree.top) != std::optional<bool>(true))
            qFatal("no load");
        // Drops the lines and signals of connecting and loading, so a test sees only what it
        // causes itself.
        unit.clearLog();
        fixture.recorder().clear();
    }
    Item* cell(int section, int column, int row) { return tree.cell(section, column, row); }
    Item* setting(const char* name) { return tree.named(S::Settings, QLatin1String(name)); }
};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for its namesake.
// Every test builds its own fixture, unit and tree, so nothing carries over from one to the next.
class TestKq57kConfig : public QObject
{
    Q_OBJECT

private slots:
    void loadFillsTheTreeFromTheUnit();
    void saveWritesChangedItemsAsLines();
    void saveWithoutChangesOnlyCommits();
    void saveFailsWithoutCommit_data();
    void saveFailsWithoutCommit();
    void failedReadLeavesTheTree_data();
    void failedReadLeavesTheTree();
    void largeIntegersAreWrittenInDecimal();
    void valueWithLineBreaksStaysOneLine();
    void logHoldsNoSecrets();
    void unitCommands_data();
    void unitCommands();
};

// Fills the unit with known values, loads them into a fresh tree, then checks in turn the thread
// of the changes, the progress signals, the lines asked for and the resulting items.
void TestKq57kConfig::loadFillsTheTreeFromTheUnit()
{
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    // The unit counts from 1 and the tree from 0: config.user[1] is row 0 and config.user[100] is
    // row 99. Text is stored with its quotes, and the items are expected without them.
    const QMap<QString, QString> store{
        {"config.user[1].name", "\"Alice\""},
        {"config.user[1].phone_number", "\"+420601000001\""},
        {"config.user[1].input_permissions[2].report_on", "true"},
        {"config.user[1].input_permissions[4].report_off", "true"},
        {"config.user[1].relay_permissions[2].can_sms", "true"},
        {"config.user[1].relay_permissions[1].can_call", "true"},
        {"config.user[1].relay_permissions[1].usage_limit", "7"},
        {"config.user[100].name", "\"Last\""},
        {"config.input[2].name", "\"Gate\""},
        {"config.input[2].on_text", "\"GATE OPEN\""},
        {"config.input[2].call_after_sms", "true"},
        {"config.input[4].turn_off_delay", "1500"},
        {"config.relay[1].name", "\"Pump\""},
        {"config.relay[2].on_time", "5"},
        {"config.relay[2].use_call_permissions", "false"},
        {"config.system.service_phone_number[2]", "\"+420777\""},
        {"config.system.ussd.period", "30"},
        {"config.system.dip.sms_limit", "true"},
        {"config.system.dst_enable", "false"},
        {"config.system.text.status", "\"STAV:\""},
        {"config.system.device_phone_number", "\"+420700123456\""},
    };
    for (auto it = store.constBegin(); it != store.constEnd(); ++it)
        unit.setConfiguration(it.key(), it.value());
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    kq57ktest::DescriptionTree tree;
    QVERIFY(tree.isComplete());

    // Items are the GUI thread's: every change must happen there.
    QSet<QThread*> changedIn;
    const QList<Item*> items = kq57ktest::allItems(tree.top);
    // Guards the thread check below, which would mean little on a tree with hardly any items.
    QVERIFY(items.size() > 2000);
    // A direct connection runs the lambda in whichever thread changes the item, so currentThread()
    // names the one that did it. A queued one would always run in the item's own thread and hide a
    // change made by the worker.
    for (Item* item : items)
        QObject::connect(
            item, &Item::valueChanged, item, [&] { changedIn.insert(QThread::currentThread()); },
            Qt::DirectConnection);
    unit.clearLog();

    QCOMPARE(fixture.load(&tree.top), std::optional<bool>(true));
    // Equality with a set of one demands two things: something did change, and no change came from
    // another thread.
    QCOMPARE(changedIn, QSet<QThread*>{QThread::currentThread()});
    kq57ktest::Recorder& r = fixture.recorder();
    // Seven steps, as many as the tree has sections, with the value rising by one up to the
    // maximum.
    QCOMPARE(values(r.named("setLoaderMax")).last(), 7);
    QCOMPARE(values(r.named("setLoaderValue")), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // A load must not leave items marked as edited, or the next save would write them back to the
    // unit.
    QVERIFY(!tree.top.flags().testFlag(Item::Changed));

    // The first line tells the unit this computer's name, cut to 30 characters, and only then is
    // the configuration requested.
    const QStringList lines = received(unit);
    QCOMPARE(lines.mid(0, 2),
             (QStringList{"status.hostname=" + QSysInfo::machineHostName().left(30), "config?"}));
    // Items with a key of their own are asked one by one; label items' values come from "config?".
    QVERIFY(lines.contains("config.system.dip.sms_limit?"));
    QVERIFY(lines.contains("config.system.gprs.enable_logging?"));
    QVERIFY(!lines.contains("config.system.ussd.period?"));

    struct Expected
    {
        int section, column, row;
        QVariant value;
    };
    // The permission columns follow from the unit's index k: report_on is column 2 + k, report_off
    // 6 + k, can_sms 10 + k, can_call 12 + k and usage_limit 14 + k. So
    // input_permissions[4].report_off lands in column 10 and relay_permissions[2].can_sms in
    // column 12. Values absent from the store above, such as "PROGRAM OK", come from the simulated
    // unit's own configuration.
    const QList<Expected> expected{
        {S::Users, 1, 0, "Alice"},
        {S::Users, 2, 0, "+420601000001"},
        {S::Users, 3, 0, false},
        {S::Users, 4, 0, true},  // report on B
        {S::Users, 10, 0, true}, // report off D
        {S::Users, 12, 0, true}, // sms Y
        {S::Users, 13, 0, true}, // call X
        {S::Users, 15, 0, 7},
        {S::Users, 16, 0, 0},
        {S::Users, 1, 99, "Last"},
        {S::Users, 1, 98, ""},
        {S::Users, 0, 99, 100}, // the position column is not the unit's
        {S::Inputs, 1, 1, "Gate"},
        {S::Inputs, 2, 1, "GATE OPEN"},
        {S::Inputs, 3, 1, "B0"},
        {S::Inputs, 4, 1, true},
        {S::Inputs, 6, 3, 500},
        {S::Inputs, 7, 3, 1500},
        {S::Outputs, 1, 0, "Pump"},
        {S::Outputs, 2, 0, 0}, // on-time 0: switched
        {S::Outputs, 5, 0, 0},
        {S::Outputs, 2, 1, 1}, // on-time 5 s: pulsed, in milliseconds
        {S::Outputs, 5, 1, 5000},
        {S::Outputs, 6, 0, false}, // the unit checks permissions: not anybody
        {S::Outputs, 6, 1, true},
        {S::Outputs, 7, 1, false},
        {S::Texts, 1, 7, "STAV:"},
        {S::Texts, 1, 0, "PROGRAM OK"},
        {S::Informations, 1, 11, "+420700123456"},
    };
    for (const Expected& e : expected) {
        const Item* item = tree.cell(e.section, e.column, e.row);
        QVERIFY(item);
        // The message carries the position and the value found, because a failure inside the loop
        // would otherwise not tell which entry it was.
        QVERIFY2(item->value() == e.value, qPrintable(QStringLiteral("section %1 column %2 row %3: %4")
                                                          .arg(e.section)
                                                          .arg(e.column)
                                                          .arg(e.row)
                                                          .arg(item->value().toString())));
    }
    // The time cell is usable only for a pulsed output. Relay 1 has on-time 0 and its cell is
    // disabled; relay 2 has 5 seconds and its cell is enabled.
    QVERIFY(!tree.cell(S::Outputs, 5, 0)->isEnabled());
    QVERIFY(tree.cell(S::Outputs, 5, 1)->isEnabled());

    // Settings are found by object name instead of by column and row. Some of them, such as "apn",
    // are not in the store above and show the unit's own values.
    const QList<QPair<const char*, QVariant>> settings{
        {"serviceNumber2", "+420777"},
        {"programmingCode", "svc-secret"},
        {"period", 30},
        {"limitMaxSms", true},
        {"dst", false},
        {"gprsEnabled", true},
        {"timeSourceComboBox", 1},
        {"apn", "internet"},
    };
    for (const auto& s : settings) {
        const Item* item = tree.named(S::Settings, QLatin1String(s.first));
        QVERIFY2(item && item->value() == s.second, s.first);
    }
}

// Edits items of several sections and compares the exact lines sent, spaces and quotes included,
// so a change in how a line is formatted fails here too.
void TestKq57kConfig::saveWritesChangedItemsAsLines()
{
    LoadedLink l;
    l.cell(S::Users, 1, 0)->setCurrentValue("Bob");
    l.cell(S::Users, 3, 0)->setCurrentValue(true);   // report on A
    l.cell(S::Users, 11, 0)->setCurrentValue(true);  // sms X
    l.cell(S::Users, 16, 1)->setCurrentValue(12);    // limit Y
    l.cell(S::Users, 17, 2)->setCurrentValue("not"); // a note is never the unit's
    l.cell(S::Inputs, 2, 0)->setCurrentValue("IN ON");
    l.cell(S::Inputs, 7, 0)->setCurrentValue(2000);
    l.cell(S::Outputs, 2, 0)->setCurrentValue(1);
    // Milliseconds in the tree, whole seconds in the unit: 2500 is written as on_time = 2. The
    // function set to 1 just above gets no line of its own.
    l.cell(S::Outputs, 5, 0)->setCurrentValue(2500);
    // The sense is reversed on the way out: true in this column means that anybody may call, so
    // the line says use_call_permissions = false.
    l.cell(S::Outputs, 6, 0)->setCurrentValue(true);
    l.cell(S::Outputs, 7, 1)->setCurrentValue(true);
    l.setting("programmingCode")->setCurrentValue("1234");
    // The unit holds this limit in thousandths, so 1.5 is sent as 1500.
    l.setting("minimum")->setCurrentValue(1.5);
    l.setting("dst")->setCurrentValue(false);
    l.setting("gprsEnabled")->setCurrentValue(false);
    l.cell(S::Texts, 1, 7)->setCurrentValue("STAV:");

    QCOMPARE(l.fixture.save(&l.tree.top), std::optional<bool>(true));
    // The lines come section by section, in the order users, inputs, outputs, settings, texts. The
    // commit has to be last, after every changed value has been sent. Names and input texts go out
    // bare, while text settings and status texts are quoted.
    QCOMPARE(received(l.unit), (QStringList{
                                   "config.user[1].name = Bob",
                                   "config.user[1].input_permissions[1].report_on=true",
                                   "config.user[1].relay_permissions[1].can_sms = true",
                                   "config.user[2].relay_permissions[2].usage_limit = 12",
                                   "config.input[1].on_text = IN ON",
                                   "config.input[1].turn_off_delay = 2000",
                                   "config.relay[1].on_time = 2",
                                   "config.relay[1].use_call_permissions = false",
                                   "config.relay[2].use_sms_permissions = false",
                                   "config.system.service_pwd = \"1234\"",
                                   "config.system.ussd.credit_limit = 1500",
                                   "config.system.dst_enable = false",
                                   "config.system.gprs.enable = false",
                                   "config.system.text.status = \"STAV:\"",
                                   "config.commit=1",
                               }));
    // A save reports six steps, against seven for a load.
    QCOMPARE(values(l.fixture.recorder().named("setLoaderValue")), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(l.unit.commits(), 1);
    // The line carried the name without quotes, yet the unit stores it quoted like its other
    // texts.
    QCOMPARE(l.unit.configuration().value("config.user[1].name"), QStringLiteral("\"Bob\""));
    QCOMPARE(l.unit.configuration().value("config.relay[1].on_time"), QStringLiteral("2"));

    // The function has no key in the unit; like every edit it waits for the read that follows a
    // save, and stays an edit if the save is not taken.
    QVERIFY(l.cell(S::Outputs, 2, 0)->flags().testFlag(Item::Changed));
    QVERIFY(l.cell(S::Outputs, 5, 0)->flags().testFlag(Item::Changed));
}

// A tree just loaded holds no edits, so no value line may appear. The commit is sent all the same.
void TestKq57kConfig::saveWithoutChangesOnlyCommits()
{
    LoadedLink l;
    QCOMPARE(l.fixture.save(&l.tree.top), std::optional<bool>(true));
    QCOMPARE(received(l.unit), QStringList{"config.commit=1"});
}

void TestKq57kConfig::saveFailsWithoutCommit_data()
{
    // The cause selects the branch that prepares the failure in the test below; the lines are what
    // the unit should still have received. With the link not open that is nothing at all.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("lines");
    // The users' last column is gone: the section is written up to it, and not committed.
    QTest::newRow("users column missing")
        << "column" << QStringList{"config.user[1].name = Bob", "config.input[1].name = Door"};
    QTest::newRow("not connected") << "disconnected" << QStringList{};
    // A search probed the port and closed it, and nothing opened it again.
    QTest::newRow("port closed") << "closed" << QStringList{};
}

// In each case save() has to answer false and the unit must count no commit, even where some
// values were already sent.
void TestKq57kConfig::saveFailsWithoutCommit()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, lines);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    // connectTo() would leave the link open, so this case runs only the search. The one
    // deviceFound event proves that the port really was probed.
    if (cause == "closed") {
        fixture.lister().entries = {{unit.linkPath(), QString::fromLatin1(LocalConnector::portDescription)}};
        fixture.inWorker([&] { fixture.connector().getSerialDevices(); });
        QCOMPARE(fixture.recorder().count("deviceFound"), 1);
    } else {
        QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    }
    QJsonObject description = kq57ktest::DescriptionTree::read();
    if (cause == "column") {
        // value() returns a copy, so the reduced object has to be inserted again. The tree still
        // counts as complete, since the "users" section itself is present.
        QJsonObject users = description.value("users").toObject();
        users.remove("limitsY");
        description.insert("users", users);
    }
    kq57ktest::DescriptionTree tree(description);
    QVERIFY(tree.isComplete());
    // One edit in the damaged section and one in the next. With the column missing, both lines are
    // still expected, which shows that the later section is written although the first one failed.
    tree.cell(S::Users, 1, 0)->setCurrentValue("Bob");
    tree.cell(S::Inputs, 1, 0)->setCurrentValue("Door");
    if (cause == "disconnected")
        fixture.inWorker([&] { fixture.connector().disconnectDevice(); });
    unit.clearLog();
    // Started after the preparation, so the message looked for below can only come from the save.
    LogCapture log;

    // The optional must hold false. A save that never answers would give an empty one and fail
    // here.
    QCOMPARE(fixture.save(&tree.top), std::optional<bool>(false));
    // Retried because the unit reads its end of the pseudo-terminal independently of the answer to
    // the save.
    QTRY_COMPARE(received(unit), lines);
    QCOMPARE(unit.commits(), 0);
    QVERIFY2(log.text().contains("Save stopped before config.commit=1: nothing committed"),
             qPrintable(log.text()));
}

void TestKq57kConfig::failedReadLeavesTheTree_data()
{
    QTest::addColumn<QString>("fault");
    // The first three texts each switch on one of the unit's faults. The last matches none of them
    // and closes the link instead.
    QTest::newRow("no answer") << "silent";
    QTest::newRow("refused") << "errors";
    QTest::newRow("unreadable value") << "badValue";
    QTest::newRow("not connected") << "disconnected";
}

// Whatever makes the read fail, the tree must stay exactly as it was: a load applies its values
// completely or not at all.
void TestKq57kConfig::failedReadLeavesTheTree()
{
    QFETCH(QString, fault);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    // A value that the fresh tree does not have, so a partly applied read would become visible.
    unit.setConfiguration("config.user[1].name", "\"Alice\"");
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    kq57ktest::DescriptionTree tree;
    // A snapshot of the whole tree as text, which catches a change in any item that the JSON
    // covers, not only in the name checked at the end.
    const QString before = tree.top.toJsonString();

    // Set after connecting, so that the link opens normally and only the load meets the fault.
    Faults faults;
    faults.silent = fault == "silent";
    faults.errorReplies = fault == "errors";
    faults.badValue = fault == "badValue";
    unit.setFaults(faults);
    if (fault == "disconnected")
        fixture.inWorker([&] { fixture.connector().disconnectDevice(); });

    // The load has to end with an answer even when the unit stays silent. The fixture waits 20000
    // ms by default, longer than the 15000 ms that the short timing allows for an exchange.
    QCOMPARE(fixture.load(&tree.top), std::optional<bool>(false));
    QCOMPARE(tree.top.toJsonString(), before);
    // Confirms that the snapshot itself did not already contain the unit's value, which would make
    // the comparison above meaningless.
    QVERIFY(tree.cell(S::Users, 1, 0)->value() != QVariant(QStringLiteral("Alice")));
}

void TestKq57kConfig::largeIntegersAreWrittenInDecimal()
{
    // 3000000000 is above the largest int, 2147483647, but still fits an unsigned 32-bit number.
    // The 5000000000 used further down exceeds that as well and needs 64 bits.
    LoadedLink l({{"config.system.ussd.credit_limit", "3000000000"}});
    Item* minimum = l.setting("minimum");
    QCOMPARE(minimum->value(), QVariant(3000000000u)); // beyond int: unsigned

    // Unchanged it is not written; a merged 64-bit number is written whole.
    minimum->setCurrentValue(qint64(5000000000));
    l.setting("period")->setCurrentValue(3000000001u);
    QCOMPARE(l.fixture.save(&l.tree.top), std::optional<bool>(true));
    // The period comes first although it was edited second, so the order follows the tree and not
    // the edits. Whole numbers are sent unscaled here, unlike the fractional 1.5 that becomes 1500
    // in saveWritesChangedItemsAsLines.
    QCOMPARE(received(l.unit),
             (QStringList{"config.system.ussd.period = 3000000001",
                          "config.system.ussd.credit_limit = 5000000000", "config.commit=1"}));
}

// Only the line-break characters are dropped and the rest of the value stays, so "Eve", CR, LF,
// "config.reset = 1" becomes one name, "Eveconfig.reset = 1".
void TestKq57kConfig::valueWithLineBreaksStaysOneLine()
{
    LoadedLink l;
    // As an imported file may bring them: a second line would be a command of its own.
    l.cell(S::Users, 1, 1)->setCurrentValue("Eve\r\nconfig.reset = 1");
    l.cell(S::Texts, 1, 0)->setCurrentValue("PROGRAM\nOK");
    // Set in the unit after the load, so the tree does not know it and the save does not write it.
    // It serves as a marker to show that the embedded text was not carried out as a command.
    l.unit.setConfiguration("config.user[3].name", "\"Kept\"");

    QCOMPARE(l.fixture.save(&l.tree.top), std::optional<bool>(true));
    QCOMPARE(received(l.unit),
             (QStringList{"config.user[2].name = Eveconfig.reset = 1",
                          "config.system.text.program_ok = \"PROGRAMOK\"", "config.commit=1"}));
    QCOMPARE(l.unit.configuration().value("config.user[3].name"), QStringLiteral("\"Kept\""));
}

void TestKq57kConfig::logHoldsNoSecrets()
{
    // Started before the link exists, so the messages of connecting and loading are searched as
    // well.
    LogCapture log;
    {
        // The inner scope ends the link before the text is read, which brings the messages of its
        // shutdown into the search.
        LoadedLink l;
        l.setting("programmingCode")->setCurrentValue("new-code-77");
        l.setting("pinCode")->setCurrentValue("new-pin-88");
        l.setting("password")->setCurrentValue("new-apn-pw-99");
        QCOMPARE(l.fixture.save(&l.tree.top), std::optional<bool>(true));
        // Proves that an edited secret really went out to the unit; otherwise its absence from the
        // log would say nothing.
        QVERIFY(received(l.unit).contains("config.system.sim_pin = \"new-pin-88\""));
    }
    const QString text = log.text();
    QVERIFY(text.contains("load(")); // the capture works
    // The first four belong to the simulated unit and the last three are the edits made above, so
    // both reading and writing are covered.
    for (const char* secret : {"svc-secret", "8426", "gprs-secret", "rk-secret-0042", "new-code-77",
                               "new-pin-88", "new-apn-pw-99"})
        QVERIFY2(!text.contains(QLatin1String(secret)), secret);
}

// Outputs and counters are numbered from 0 in the connector's calls and from 1 in the unit's
// lines: testOutput(0) must send status.relay[1], and resetInputCounter(2) must send
// status.input_counter[3].
void TestKq57kConfig::unitCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("statusKey");
    QTest::addColumn<QString>("statusValue");
    QTest::newRow("test output X") << 0 << "status.relay[1]=true"
                                   << "status.relay[1]"
                                   << "true";
    QTest::newRow("test output Y") << 1 << "status.relay[2]=true"
                                   << "status.relay[2]"
                                   << "true";
    QTest::newRow("input counter C") << 2 << "status.input_counter[3]=0"
                                     << "status.input_counter[3]"
                                     << "0";
    QTest::newRow("output counter Y") << 3 << "status.relay_counter[2]=0"
                                      << "status.relay_counter[2]"
                                      << "0";
    QTest::newRow("sent SMS") << 4 << "status.gsm.sms_sent = 0"
                              << "status.gsm.sms_sent"
                              << "0";
    QTest::newRow("sent service SMS") << 5 << "status.gsm.service_sms_sent = 0"
                                      << "status.gsm.service_sms_sent"
                                      << "0";
}

void TestKq57kConfig::unitCommands()
{
    QFETCH(int, command);
    QFETCH(QString, line);
    QFETCH(QString, statusKey);
    QFETCH(QString, statusValue);
    kq57ktest::LinkFixture fixture;
    SimulatedUnit& unit = fixture.addUnit();
    QCOMPARE(fixture.connectTo(unit), Connector::Connected);
    LocalConnector& link = fixture.connector();
    // Done before the log and the recorder are cleared, so whatever it sends or signals is not
    // counted below.
    fixture.inWorker([&] { link.ping(true); });
    unit.clearLog();
    fixture.recorder().clear();

    // Runs the command in the connector's thread and returns once it is done and its signals are
    // recorded.
    fixture.inWorker([&] {
        switch (command) {
        case 0:
        case 1:
            link.testOutput(command);
            break;
        case 2:
            link.resetInputCounter(2);
            break;
        case 3:
            link.resetOutputCounter(1);
            break;
        case 4:
            link.resetSentSms();
            break;
        // Command 5, the last row of the data.
        default:
            link.resetSentServiceSms();
        }
    });
    // The command has to be the first line after the clearing, with no status poll ahead of it.
    // value(0) gives an empty text while the log is still empty, so the check can be repeated
    // without an index error.
    QTRY_COMPARE(unit.log().value(0), line);
    // Checks the effect as well as the line: the unit must have understood the command and changed
    // its status.
    QTRY_COMPARE(unit.status().value(statusKey), statusValue);
    if (command <= 1) {
        // The switched relay shows at once; a second test switches it back.
        QCOMPARE(fixture.recorder().named("outputStatesChanged").size(), 1);
        // The event carries one number per output, so the command number is also the position of
        // the output that was switched.
        QCOMPARE(fixture.recorder().named("outputStatesChanged").first().args.at(command).toInt(),
                 int(IoStateActive));
        // The same call is expected to send the opposite state this time, so the connector must
        // have kept the state from the first test.
        fixture.inWorker([&] { link.testOutput(command); });
        QTRY_COMPARE(unit.status().value(statusKey), QStringLiteral("false"));
    }
}

MORVANE_TEST_GUILESS_MAIN(TestKq57kConfig)
#include "tst_kq57kconfig.moc"
