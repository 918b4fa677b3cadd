/*
 * Drives the configuration model through the same string connections the device object uses, with
 * a recording object in place of the connector. A test sets the source and the stored or imported
 * data, then calls load() or save(). Unless the source is offline, the model emits a request and
 * waits until the test answers it by calling loaded() or saved(). The answers to the host gather
 * in a log in the order they came, and the tests compare them together with the item tree, its
 * change marks and whether the pages may update.
 */
#include "configuration.h"
#include "kq57ktesthelpers.h"
#include "model.h"
#include "testenvironment.h"

#include <QMetaMethod>
#include <QTest>

#include <memory>

using Framework::Item;
using kq57ktest::at;
using moduleKQ_57K::Configuration;

namespace {

// Stands for the connector's two configuration slots that the device object wires the
// model's requests to. A load fills the tree as a read of the unit does (stored and
// current values), a save only records what it was given; the test answers both.
class RecordingConnector : public QObject
{
    Q_OBJECT
public:
    QList<Item*> loads;
    QList<Item*> saves;
    QList<QPair<QString, QVariant>> unitValues;

public slots:
    void load(Framework::Item* topItem)
    {
        loads << topItem;
        // setValue() fills the stored and the current value together, so the items do not show as
        // edited; setCurrentValue() would mark them. The result of at() is used unchecked, so each
        // path in the list must exist in the tree.
        for (const auto& value : qAsConst(unitValues))
            at(topItem, value.first)->setValue(value.second);
    }
    void save(Framework::Item* topItem) { saves << topItem; }
};

// The answers of the model in the order they came.
class AnswerLog : public QObject
{
    Q_OBJECT
public:
    QStringList answers;

public slots:
    // The bool is formatted as a number, so the expected texts end in (1) or (0).
    void configurationLoaded(bool ok) { answers << QStringLiteral("configurationLoaded(%1)").arg(ok); }
    void deviceLoaded(bool ok) { answers << QStringLiteral("deviceLoaded(%1)").arg(ok); }
    void configurationSaved(bool ok) { answers << QStringLiteral("configurationSaved(%1)").arg(ok); }
    // The entry bears the name of the signal and not of this slot, so the expected lists read as
    // the model's answers.
    void enableHistory() { answers << QStringLiteral("configurationDiffers()"); }
};

// The model wired as the device object wires it: string connections, each unique.
struct Session
{
    Session() : configuration(&ok)
    {
        const auto unique = Qt::UniqueConnection;
        // A string connection that does not match, or that exists already under UniqueConnection,
        // gives false, and the chain stops there. Each test that uses a session checks this result
        // first, since a missing wire would otherwise look like a missing answer.
        wired = ok &&
                QObject::connect(&configuration, SIGNAL(loadSignal(Framework::Item*)), &connector,
                                 SLOT(load(Framework::Item*)), unique) &&
                QObject::connect(&configuration, SIGNAL(saveSignal(Framework::Item*)), &connector,
                                 SLOT(save(Framework::Item*)), unique) &&
                QObject::connect(&configuration, SIGNAL(configurationLoaded(bool)), &log,
                                 SLOT(configurationLoaded(bool)), unique) &&
                QObject::connect(&configuration, SIGNAL(deviceLoaded(bool)), &log, SLOT(deviceLoaded(bool)),
                                 unique) &&
                QObject::connect(&configuration, SIGNAL(configurationSaved(bool)), &log,
                                 SLOT(configurationSaved(bool)), unique) &&
                QObject::connect(&configuration, SIGNAL(configurationDiffers()), &log, SLOT(enableHistory()),
                                 unique);
    }

    Item* item(const QString& path) { return at(&configuration.topItem, path); }

    // The events model is left out on purpose: loading freezes the other five, while its updates
    // stay enabled.
    QList<Framework::Model*> configurationModels() const
    {
        return {configuration.usersModel, configuration.inputsModel, configuration.outputsModel,
                configuration.textsModel, configuration.informationsModel};
    }
    // True only if all five models are in the given state. Asking for false therefore means that
    // every page is frozen, which is more than the opposite of asking for true.
    bool updatesEnabled(bool on) const
    {
        for (const Framework::Model* model : configurationModels()) {
            if (model->updatesEnabled() != on)
                return false;
        }
        return true;
    }

    // Must stay above the configuration. The constructor hands its address to the configuration,
    // and an initialiser that ran after that would overwrite the result with false.
    bool ok = false;
    bool wired = false;
    Configuration configuration;
    RecordingConnector connector;
    AnswerLog log;
};

// Builds an untouched configuration for each call and gives its tree as text, so the expected
// factory values come from the model itself and need no upkeep here.
QString defaultsText()
{
    bool ok = false;
    Configuration fresh(&ok);
    return fresh.topItem.toJsonString();
}

// What the simulated unit holds where it differs from the factory values.
const QList<QPair<QString, QVariant>> unitValues{
    {"users/names/name", QStringLiteral("Servis")},
    {"users/numbers/number", QStringLiteral("+420603111222")},
    {"inputs/onDelays/onDelay01", 1500},
    {"settings/credit/creditPeriodLabel/period", 7},
    {"informations/values/voltage", QStringLiteral("12.4 V")},
};

QVariant unitValue(const QString& path)
{
    for (const auto& value : unitValues) {
        if (value.first == path)
            return value.second;
    }
    // A path the unit does not differ in gives an invalid value, which the caller recognises with
    // isNull().
    return QVariant();
}

// The stored configuration: the unit's values as they were saved, plus one change.
QByteArray storedConfiguration(const QString& path, const QVariant& value)
{
    bool ok = false;
    Configuration stored(&ok);
    // The unit's values go in first and the change last, so a path present in both ends up with
    // the changed value: onDelay01 is first 1500 and then 2000. An empty path leaves the stored
    // data equal to the unit's.
    for (const auto& unitValue : unitValues)
        at(&stored.topItem, unitValue.first)->setValue(unitValue.second);
    if (!path.isEmpty())
        at(&stored.topItem, path)->setValue(value);
    return stored.topItem.toJsonString().toUtf8();
}

} // namespace

// Each test builds its own session, so no source, edit or answer carries over from one test or
// data row to the next.
class TestKq57kConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void declaredSignalsAndSlots();
    void offlineLoadWithoutStoredDataGivesDefaults();
    void deviceLoadAgainstStoredConfiguration_data();
    void deviceLoadAgainstStoredConfiguration();
    void deviceOnlyReloadLeavesStoredConfigurationOut();
    void failedDeviceRead_data();
    void failedDeviceRead();
    void import_data();
    void import();
    void sourceSwitchesSettingsGroups_data();
    void sourceSwitchesSettingsGroups();
    void saveBySource_data();
    void saveBySource();
};

void TestKq57kConfiguration::declaredSignalsAndSlots()
{
    // The host side connects by these texts, in this order of the meta-object.
    const QMetaObject& meta = Configuration::staticMetaObject;
    // The whole list is compared, signals and slots together, so a method added, renamed or moved
    // fails here even if the connections still work.
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(methods,
             (QStringList{"loadSignal(Framework::Item*)", "saveSignal(Framework::Item*)",
                          "configurationLoaded(bool)", "deviceLoaded(bool)", "configurationSaved(bool)",
                          "configurationDiffers()", "loaded(bool)", "saved(bool)"}));
    Session session;
    QVERIFY(session.wired);
}

void TestKq57kConfiguration::offlineLoadWithoutStoredDataGivesDefaults()
{
    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(2);
    // An edit left over from before is not kept.
    session.item("users/names/name04")->setCurrentValue(QStringLiteral("Zbytek"));
    session.configuration.setDynamicConfiguration(QByteArray());

    // Offline the answer comes from within load() itself. No request reaches the connector, so the
    // test does not call loaded().
    session.configuration.load();
    QCOMPARE(session.log.answers, QStringList{"configurationLoaded(1)"});
    QVERIFY(session.connector.loads.isEmpty());
    QCOMPARE(session.configuration.topItem.toJsonString(), defaultsText());
    QVERIFY(!session.configuration.topItem.flags().testFlag(Item::Changed));
    QVERIFY(session.updatesEnabled(true));
}

void TestKq57kConfiguration::deviceLoadAgainstStoredConfiguration_data()
{
    // The column differs tells whether the host is told of a difference, and showsStored whether
    // the stored value ends up in the tree. No row has both: a value that is taken over from
    // storage is not reported.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("differs");
    QTest::addColumn<bool>("showsStored");

    // Notes live only in the database; unit states are never compared.
    QTest::newRow("same") << QString() << QVariant() << false << false;
    QTest::newRow("users note") << "users/notes/note03" << QVariant("Brána sever") << false << true;
    QTest::newRow("inputs note") << "inputs/notes/note02" << QVariant("Garáž") << false << true;
    QTest::newRow("outputs note") << "outputs/notes/note01" << QVariant("Světlo") << false << true;
    // The unit reports 12.4 V and storage holds 11.8 V. The unit's value stays, and no difference
    // is announced.
    QTest::newRow("unit state") << "informations/values/voltage" << QVariant("11.8 V") << false << false;
    QTest::newRow("user name") << "users/names/name05" << QVariant("Jan Novák") << true << false;
    QTest::newRow("unit value") << "inputs/onDelays/onDelay01" << QVariant(2000) << true << false;
    QTest::newRow("flag") << "settings/settings/limitMaxSms" << QVariant(true) << true << false;
    // The value serves a second purpose: the test looks for it in the messages, because this
    // difference is reported to the host but its text must not be logged.
    QTest::newRow("programming code")
        << "settings/settings/programmingCodeLabel/programmingCode" << QVariant("Q1-secret") << true << false;
}

void TestKq57kConfiguration::deviceLoadAgainstStoredConfiguration()
{
    QFETCH(QString, path);
    QFETCH(QVariant, stored);
    QFETCH(bool, differs);
    QFETCH(bool, showsStored);

    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(0);
    session.connector.unitValues = unitValues;
    session.configuration.setDynamicConfiguration(storedConfiguration(path, stored));
    // Created before load(), so it also catches what is logged while the two configurations are
    // compared.
    kq57ktest::MessageLog messages;

    session.configuration.load();
    // The recording connector has filled the tree by now, but the model still gives no answer. It
    // waits for loaded(), and the pages stay frozen so that they do not show a half-merged state.
    QCOMPARE(session.connector.loads, QList<Item*>{&session.configuration.topItem});
    QVERIFY(session.log.answers.isEmpty());
    QVERIFY(session.updatesEnabled(false));
    QVERIFY(session.configuration.eventsModel->updatesEnabled());

    session.configuration.loaded(true);
    QStringList expected{"configurationLoaded(1)"};
    if (differs)
        expected << "configurationDiffers()";
    QCOMPARE(session.log.answers, expected);

    // The unit's values win, the notes come from storage, and nothing shows as edited.
    for (const auto& unitValue : unitValues) {
        // A value taken over from storage is left out of this check, as it is compared with the
        // stored one below. For the other rows the unit's value must stand, even at the path that
        // was changed in storage.
        if (unitValue.first != path || !showsStored)
            QCOMPARE(session.item(unitValue.first)->value(), unitValue.second);
    }
    if (showsStored)
        QCOMPARE(session.item(path)->value(), stored);
    else if (!path.isEmpty() && unitValue(path).isNull())
        QCOMPARE(session.item(path)->value(), session.item(path)->defaultValue());
    QVERIFY(!session.configuration.topItem.flags().testFlag(Item::Changed));
    QVERIFY(session.updatesEnabled(true));
    QVERIFY(!messages.contains(QStringLiteral("Q1-secret")));
}

void TestKq57kConfiguration::deviceOnlyReloadLeavesStoredConfigurationOut()
{
    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(1);
    session.connector.unitValues = unitValues;
    session.configuration.setDynamicConfiguration(storedConfiguration("users/names/name05", "Jan Novák"));

    // The flag deviceOnly is set from the request until the answer. It makes loaded() answer with
    // deviceLoaded() and leave out both the merge and the comparison.
    session.configuration.reloadFromDevice();
    QCOMPARE(session.connector.loads.size(), 1);
    QVERIFY(session.configuration.deviceOnly);
    QVERIFY(session.updatesEnabled(false));
    session.configuration.loaded(true);
    QCOMPARE(session.log.answers, QStringList{"deviceLoaded(1)"});
    QVERIFY(!session.configuration.deviceOnly);
    // Storage has a name here and the unit has none. An empty item shows that the stored data was
    // not used.
    QCOMPARE(session.item("users/names/name05")->value(), QVariant());
    QVERIFY(session.updatesEnabled(true));

    // The next full load compares with storage again.
    session.configuration.load();
    session.configuration.loaded(true);
    QCOMPARE(session.log.answers,
             (QStringList{"deviceLoaded(1)", "configurationLoaded(1)", "configurationDiffers()"}));
}

void TestKq57kConfiguration::failedDeviceRead_data()
{
    QTest::addColumn<bool>("deviceOnly");
    QTest::addColumn<QString>("answer");
    QTest::newRow("load") << false << "configurationLoaded(0)";
    QTest::newRow("device-only reload") << true << "deviceLoaded(0)";
}

void TestKq57kConfiguration::failedDeviceRead()
{
    QFETCH(bool, deviceOnly);
    QFETCH(QString, answer);

    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(0);
    session.configuration.setDynamicConfiguration(storedConfiguration("users/names/name05", "Jan Novák"));
    // The connector has no unit values in this test, so its load leaves the tree alone. Any change
    // to this edit would come from the model's handling of the failure.
    session.item("users/names/name01")->setCurrentValue(QStringLiteral("Rozpracováno"));

    if (deviceOnly)
        session.configuration.reloadFromDevice();
    else
        session.configuration.load();
    session.configuration.loaded(false);

    QCOMPARE(session.log.answers, QStringList{answer});
    // The flag is cleared after a failure too. Left set, it would turn the next full load into a
    // device-only one.
    QVERIFY(!session.configuration.deviceOnly);
    // Nothing merged, nothing reverted; the pages stay frozen until the next answer.
    QCOMPARE(session.item("users/names/name01")->value(), QVariant(QStringLiteral("Rozpracováno")));
    QCOMPARE(session.item("users/names/name05")->value(), QVariant());
    QVERIFY(session.updatesEnabled(false));
}

void TestKq57kConfiguration::import_data()
{
    QTest::addColumn<int>(
        "filter"); // -1 the host's database filter, 0 and 1 the plug-in's, 2 the first upper-cased
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("applied");

    const QByteArray json = R"({"users": {"names": {"name05": {"_value": "Jan Novák"}}}})";
    // Input that cannot be parsed and contains texts that must not be logged. It tempts an error
    // message to quote the data it failed on.
    const QByteArray secretBytes = "service_pwd=XJ7731 sim_pin=4321 apn_password=tajne\x01\x02 not json";
    QTest::newRow("nothing to import")
        << -1 << QByteArray() << false << "Imported configuration is empty" << false;
    QTest::newRow("database filter, configuration JSON") << -1 << json << true << QString() << true;
    QTest::newRow("database filter, not JSON")
        << -1 << secretBytes << false << "Imported configurations json parse error!" << false;
    QTest::newRow("database filter, array")
        << -1 << QByteArray("[1]") << false << "Json is not an object!" << false;
    QTest::newRow("database filter, empty object")
        << -1 << QByteArray("{}") << false << "Json object is empty!" << false;
    // The plug-in's own formats never go the JSON route, whatever the bytes are.
    QTest::newRow("web-service filter") << 0 << json << false << QString() << false;
    QTest::newRow("KQ-57 filter") << 1 << json << false << QString() << false;
    // The filter is compared with regard to case: the upper-cased text is not taken for the
    // plug-in's own format, so the data goes the JSON route and succeeds.
    QTest::newRow("filter in other case") << 2 << json << true << QString() << true;
}

void TestKq57kConfiguration::import()
{
    QFETCH(int, filter);
    QFETCH(QByteArray, data);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(bool, applied);

    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(0);
    // One edited and one stored value, both away from the factory values. Resetting the edits
    // alone would leave the 9 in place and fail the comparison at the end.
    session.item("users/names/name")->setCurrentValue(QStringLiteral("Rozpracováno"));
    session.item("settings/credit/creditPeriodLabel/period")->setValue(9);

    const QStringList filters = session.configuration.importFilters();
    QCOMPARE(filters, (QStringList{"Nastavení MyQUORVALEN (*.txt)", "Nastavení z KQ-57 (*.kq57)"}));
    const QString chosen = filter < 0   ? QStringLiteral("Databáze Morvane (*.db)")
                           : filter < 2 ? filters.at(filter)
                                        : filters.at(0).toUpper();
    // The data and the filter are only handed over here; the work is done by
    // importConfiguration(), after the message log has been set up.
    session.configuration.setImportedConfiguration(data, chosen);

    kq57ktest::MessageLog messages;
    QCOMPARE(session.configuration.importConfiguration(), result);
    if (!message.isEmpty())
        QVERIFY2(messages.hasLineStartingWith(message), qPrintable(messages.lines().join('\n')));
    // Checks both directions: the parse error appears where it is expected and nowhere else, so
    // the rows with the plug-in's filters show that their data never reached the parser.
    QCOMPARE(messages.contains(QStringLiteral("json parse error")), message.contains("parse error"));
    for (const char* secret : {"XJ7731", "4321", "tajne"})
        QVERIFY2(!messages.contains(QLatin1String(secret)), secret);

    // Without data the import stops before the reset, so the edit made above is still there and
    // the comparison with the factory values does not apply.
    if (data.isEmpty()) {
        QCOMPARE(session.item("users/names/name")->value(), QVariant(QStringLiteral("Rozpracováno")));
        return;
    }
    // Every import starts from the factory values; the JSON's values come on top as edits.
    Item* name = session.item("users/names/name05");
    // The imported name is checked as an edit and then taken back, so that one comparison with the
    // factory text serves all rows, including those where the import failed after the reset.
    if (applied) {
        QCOMPARE(name->value(), QVariant(QStringLiteral("Jan Novák")));
        QVERIFY(name->flags().testFlag(Item::Changed));
        name->setCurrentValue(name->defaultValue());
    }
    QCOMPARE(session.configuration.topItem.toJsonString(), defaultsText());
    QVERIFY(session.updatesEnabled(true));
}

void TestKq57kConfiguration::sourceSwitchesSettingsGroups_data()
{
    QTest::addColumn<QList<int>>("sources");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("gsm");
    QTest::addColumn<bool>("communicationNone");
    QTest::addColumn<bool>("phoneEditable");

    QTest::newRow("local") << QList<int>{0} << true << true << true << false;
    QTest::newRow("remote") << QList<int>{1} << false << false << false << false;
    QTest::newRow("offline") << QList<int>{2} << false << true << true << true;
    // The rows with two sources check that a switch also undoes the last one: the groups that
    // remote disables must be enabled again, and the phone number must lose the editing that
    // offline gave it.
    QTest::newRow("remote, then local") << QList<int>{1, 0} << true << true << true << false;
    QTest::newRow("offline, then remote") << QList<int>{2, 1} << false << false << false << false;
    // A source of 3 enables the same groups as local and leaves the phone number read-only.
    QTest::newRow("remote, then no source") << QList<int>{1, 3} << true << true << true << false;
}

void TestKq57kConfiguration::sourceSwitchesSettingsGroups()
{
    QFETCH(QList<int>, sources);
    QFETCH(bool, time);
    QFETCH(bool, gsm);
    QFETCH(bool, communicationNone);
    QFETCH(bool, phoneEditable);

    Session session;
    QVERIFY(session.wired);
    // The state is checked after the last switch only; the earlier ones just set the starting
    // point.
    for (int source : sources)
        session.configuration.setSource(source);
    QCOMPARE(session.configuration.source, sources.last());
    QCOMPARE(session.item("settings/time")->isEnabled(), time);
    QCOMPARE(session.item("settings/gsm")->isEnabled(), gsm);
    // For a remote source this one choice is disabled while its group stays enabled, so the other
    // choices are not locked along with it.
    QCOMPARE(session.item("settings/communication/buttonGroup/communicationNone")->isEnabled(),
             communicationNone);
    QCOMPARE(session.item("settings/communication")->isEnabled(), true);

    // The unit's own number is typed in only offline; the cell is addressed by column and row.
    Framework::Model* model = session.configuration.informationsModel;
    QCOMPARE(session.item("informations/values/phoneNumber")->editable(),
             phoneEditable ? Item::EditableYes : Item::EditableNo);
    // The arguments of index() are row 11 and column 1. The row before it must be read-only for
    // every source, so a shift of the rows by one shows up in the offline cases.
    QCOMPARE(model->flags(model->index(11, 1)).testFlag(Qt::ItemIsEditable), phoneEditable);
    QVERIFY(!model->flags(model->index(10, 1)).testFlag(Qt::ItemIsEditable));
}

void TestKq57kConfiguration::saveBySource_data()
{
    // The column applied tells whether the edit has become the stored value once the answer is in.
    // For a local source that is false even on success, as the stored value is left to the read
    // that follows.
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("applied");

    // Offline nothing is written; a local save is followed by a fresh read of the unit.
    QTest::newRow("offline") << 2 << true << false;
    QTest::newRow("local") << 0 << true << false;
    QTest::newRow("local, failed") << 0 << false << false;
    QTest::newRow("remote") << 1 << true << true;
    // A save the unit did not take keeps the edits marked, so they are not lost unseen.
    QTest::newRow("remote, failed") << 1 << false << false;
}

void TestKq57kConfiguration::saveBySource()
{
    QFETCH(int, source);
    QFETCH(bool, ok);
    QFETCH(bool, applied);

    Session session;
    QVERIFY(session.wired);
    session.configuration.setSource(source);
    // Imported data is only set and not imported, so that the test can see whether the answer to a
    // save discards it.
    session.configuration.setImportedConfiguration("{\"users\": {}}", QStringLiteral("x"));
    Item* name = session.item("users/names/name");
    name->setCurrentValue(QStringLiteral("Nový"));

    session.configuration.save();
    // Offline the model answers on its own within save(). For the other sources the request goes
    // out first and the test gives the unit's answer with saved().
    if (source == 2) {
        QVERIFY(session.connector.saves.isEmpty());
        QCOMPARE(session.log.answers, QStringList{"configurationSaved(1)"});
    } else {
        QCOMPARE(session.connector.saves, QList<Item*>{&session.configuration.topItem});
        QVERIFY(session.log.answers.isEmpty());
        session.configuration.saved(ok);
        QCOMPARE(session.log.answers, QStringList{QStringLiteral("configurationSaved(%1)").arg(ok)});
        // The imported data is dropped and the pages update again after a failed save as well as
        // after a good one.
        QVERIFY(session.configuration.importedConfiguration.isEmpty());
        QVERIFY(session.updatesEnabled(true));
    }
    QCOMPARE(name->value(), QVariant(QStringLiteral("Nový")));
    // The edit stays visible in every case. What differs is whether it counts as stored, and the
    // change mark of the top item is exactly the opposite: set until the edit has been taken over.
    QCOMPARE(name->storedValue() == QVariant(QStringLiteral("Nový")), applied);
    QCOMPARE(session.configuration.topItem.flags().testFlag(Item::Changed), !applied);
}

// The two helper classes above have slots of their own, so the .moc include below serves them as
// well as the test class.
MORVANE_TEST_MAIN(TestKq57kConfiguration)
#include "tst_kq57kconfiguration.moc"
