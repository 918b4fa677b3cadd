// The KQ-31 connector suite: the page mappings' fields, the function pages, the reports,
// the events, the commands, the texts and the configuration file.

#include "tst_kq31connector.h"

#include "kqconfigimportparser.h"
#include "linktiming.h"

#include <QTest>

#include <stdexcept>

using namespace moduleKQ_31;
using Framework::Item;
using kq31sim::Fault;
using kq31sim::SimBus;
using kq31sim::SimUnit;
using kq31test::cell;
using kq31test::find;
using namespace kq31connectortest;

// Each row gives the item to edit, the value put into it, the configuration field to read back and
// the value expected there. The edits come as text, integer, double or boolean on purpose, because
// the conversion from such a variant is part of what is checked.
void TestKq31Connector::collectedFields_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    const QString settings = QStringLiteral("settings/");
    // Accented letters are reduced to their ASCII base, so "Žďár" is stored as "Zdar".
    QTest::newRow("name with accents") << settings + "gbPasswords/lName/leName" << QVariant("Chata Žďár")
                                       << QString("name") << QVariant("Chata Zdar");
    // Cyrillic letters have no ASCII base and are dropped, which leaves an empty name and not a
    // row of replacement characters.
    QTest::newRow("name without ASCII base")
        << settings + "gbPasswords/lName/leName" << QVariant("Дача") << QString("name") << QVariant("");
    // The tree carries times as milliseconds since midnight: 43200000 / 3600000 is 12 hours. The
    // number may arrive as a double and must give the same time as an integer.
    QTest::newRow("auto SMS noon as double")
        << settings + "gbAutoSMS/lAutoSMS2/cbAutoSMSHH" << QVariant(43200000.0) << QString("autoSmsTime")
        << QVariant(QTime(12, 0));
    // The last minute of the day is 23 * 3600000 + 59 * 60000 = 86340000.
    QTest::newRow("auto SMS 23:59") << settings + "gbAutoSMS/lAutoSMS2/cbAutoSMSHH" << QVariant(86340000)
                                    << QString("autoSmsTime") << QVariant(QTime(23, 59));
    // 30659999 is 8:30:59.999. The field holds whole minutes, so the last 59999 ms are cut off and
    // not rounded up to 8:31.
    QTest::newRow("credit seconds dropped")
        << settings + "gbCredit/lCreditPerioda3/leCreditHH" << QVariant(qint64(30659999))
        << QString("creditTime") << QVariant(QTime(8, 30));
    QTest::newRow("credit time as double")
        << settings + "gbCredit/lCreditPerioda3/leCreditHH" << QVariant(30600000.0) << QString("creditTime")
        << QVariant(QTime(8, 30));
    // The limit is stored in eight bits: 300 - 256 leaves 44, without clamping to 255.
    QTest::newRow("SMS limit low bits")
        << settings + "gbGSM/lLimitSMS/sbLimitSMS" << QVariant(300) << QString("smsLimit") << QVariant(44);
    // The temperature limit is a signed byte, so the low bits of 200 read back as 200 - 256 = -56.
    QTest::newRow("ATH low bits signed") << QString("thermometer/gbNastaveniHlidTeploty/lATH/leATH")
                                         << QVariant(200) << QString("upperTempLimit") << QVariant(-56);
    QTest::newRow("ATL as text") << QString("thermometer/gbNastaveniHlidTeploty/lATL/leATL")
                                 << QVariant("-12") << QString("lowerTempLimit") << QVariant(-12);
    // A decimal comma is accepted in the typed counter value and read like a point.
    QTest::newRow("counter decimal comma")
        << QString("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter") << QVariant("17,25")
        << QString("counterStartValue") << QVariant(17.25);
    // Text that is no number gives 0.0. It is not reported and does not keep the earlier value.
    QTest::newRow("counter no number") << QString("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter")
                                       << QVariant("abc") << QString("counterStartValue") << QVariant(0.0);
    // Two items feed simPin. The test body puts 1111 into the one under gbPasswords for every row,
    // so 9999 here shows which of them decides.
    QTest::newRow("PIN of the GSM group wins")
        << settings + "gbGSM/lPINSIM/lePINSIM" << QVariant("9999") << QString("simPin") << QVariant("9999");
    // The switch is turned on in the settings page, yet the field stays false: collecting takes no
    // value from this item.
    QTest::newRow("settings report switch not read")
        << settings + "gbSMSReport/lSMSReportTempHigh/cbSMSReportTempHigh" << QVariant(true)
        << QString("reportTempHigh") << QVariant(false);
    // The text typed on the thermostat page ends in the relay 1 field. Nothing else in the tree,
    // left as the import filled it, may put the earlier command back.
    QTest::newRow("thermostat command over outputs")
        << QString("thermostat/gbNastaveniTermostat/lSMSTC/leSMSTC") << QVariant("TOPIT")
        << QString("rel1OnCommand") << QVariant("TOPIT");
}

void TestKq31Connector::collectedFields()
{
    QFETCH(QString, path);
    QFETCH(QVariant, edit);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // The import of a default configuration gives the tree a known state, so a row's result
    // depends on its own edit and the PIN set below.
    link->dataImported(KQ31_Config(), root.get());
    find(root.get(), "settings/gbPasswords/lPINSIM/lePINSIM")->setCurrentValue(QStringLiteral("1111"));
    find(root.get(), path)->setCurrentValue(edit);
    link->collectPages(root.get());
    const KQ31_Config c = link->config();
    // The narrow number fields are widened to int, so that their variants can be compared with the
    // plain integers of the rows.
    const QHash<QString, QVariant> fields{
        {"name", c.name},
        {"autoSmsTime", c.autoSmsTime},
        {"creditTime", c.creditTime},
        {"smsLimit", int(c.smsLimit)},
        {"upperTempLimit", int(c.upperTempLimit)},
        {"lowerTempLimit", int(c.lowerTempLimit)},
        {"counterStartValue", c.counterStartValue},
        {"simPin", c.simPin},
        {"reportTempHigh", c.reportTempHigh},
        {"rel1OnCommand", c.rel1OnCommand},
    };
    // A field name without an entry in the hash gives an invalid variant and fails here. A row for
    // a further field therefore needs its entry above.
    QCOMPARE(fields.value(field), expected);
}

// Covers the way from the configuration to the tree, the reverse of the time rows in
// collectedFields(). The 30 seconds of the auto SMS time are lost: 43200000 is expected, not
// 43230000.
void TestKq31Connector::filledTimes()
{
    KQ31_Config config;
    config.autoSmsTime = QTime(12, 0, 30);
    config.creditTime = QTime(8, 30);
    link->dataImported(config, root.get());
    QCOMPARE(find(root.get(), "settings/gbAutoSMS/lAutoSMS2/cbAutoSMSHH")->value(),
             QVariant(qint64(43200000)));
    QCOMPARE(find(root.get(), "settings/gbCredit/lCreditPerioda3/leCreditHH")->value(),
             QVariant(qint64(30600000)));
}

// An import shows the record-backed form pages and the own phone number as edits; tables stay stored.
void TestKq31Connector::importMarksEdits()
{
    // One value is set for each kind of page: a form page, the users table, the own phone number
    // and the inputs table. The missing marks checked below are thus not due to unchanged data.
    KQ31_Config config;
    config.upperTempLimit = 40;
    config.phones[0] = QStringLiteral("+420555");
    config.ownPhone = QStringLiteral("+420777");
    config.in1OnReport = QStringLiteral("POPLACH");
    QSignalSpy progress(link.get(), &Connector::setLoaderValue);
    link->dataImported(config, root.get());
    // The import reports nine steps, each once and in rising order.
    QCOMPARE(progressValues(progress), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QVERIFY(
        find(root.get(), "thermometer/gbNastaveniHlidTeploty/lATH/leATH")->flags().testFlag(Item::Changed));
    QVERIFY(cell(find(root.get(), "informations"), 1, 15)->flags().testFlag(Item::Changed));
    QVERIFY(!find(root.get(), "users")->flags().testFlag(Item::Changed));
    QVERIFY(!find(root.get(), "inputs")->flags().testFlag(Item::Changed));
    // The phone number is in the table although the page carries no mark, so the tables are filled
    // and only the mark is left out.
    QCOMPARE(cell(find(root.get(), "users/usersTable"), 1, 0)->value().toString(), QStringLiteral("+420555"));
}

// The raw word holds the sign in its top bit, whole degrees in the rest of the high byte and the
// digits after the point in the low byte: 0x1505 is 21 and 5, shown as 21.5.
void TestKq31Connector::currentTemperatureColour_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("inside") << 0x1505 << QString("Teplota : 21.5 [°C]") << QColor(Qt::blue);
    // The two limits are treated differently. Exactly 30.0 at the upper limit is still blue, while
    // exactly 5.0 at the lower limit is already yellow.
    QTest::newRow("at ATH") << 0x1E00 << QString("Teplota : 30.0 [°C]") << QColor(Qt::blue);
    QTest::newRow("over ATH") << 0x1E05 << QString("Teplota : 30.5 [°C]") << QColor(Qt::yellow);
    QTest::newRow("at ATL") << 0x0500 << QString("Teplota : 5.0 [°C]") << QColor(Qt::yellow);
    QTest::newRow("negative") << 0x8700 << QString("Teplota : -7.0 [°C]") << QColor(Qt::yellow);
    // 0xFFFF marks an absent sensor. It must be caught before the bits are decoded, or it would
    // show as a large negative temperature.
    QTest::newRow("no sensor") << 0xFFFF << QString("Teplota : - [°C]") << QColor(Qt::yellow);
}

void TestKq31Connector::currentTemperatureColour()
{
    QFETCH(int, raw);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    // The limits come from the unit's configuration memory and the temperature from the unit
    // itself, so both are set before the tree is loaded.
    unit->setConfigBytes(0x150, QByteArray::fromHex("1E05")); // ATH 30, ATL 5
    unit->temperature = quint16(raw);
    connectFirst();
    loadTree();
    Item* label = find(root.get(), "thermometer/gbThermometer/lCurrTemp");
    QCOMPARE(label->value().toString(), text);
    QCOMPARE(label->textColor(), colour);
}

// The function pages' fill and collect walks say where they are.
void TestKq31Connector::functionPageWalksInTheLog()
{
    // Connecting comes before the capture, which keeps its messages out of the lists. Clearing
    // between load and save then separates the fill walk from the collect walk.
    connectFirst();
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    loadTree();
    const QStringList filled = captured;
    captured.clear();
    link->save(root.get());
    // The earlier handler is put back before the first check, because a failing QVERIFY leaves the
    // function at once and would keep the capture installed for the tests that follow.
    qInstallMessageHandler(previous);
    const QStringList collected = captured;

    // indexOf() on a string list compares whole entries, so this search does not stop at the
    // thermostat line, which begins with the same words.
    const int thermometer = filled.indexOf(QStringLiteral("zapisu to okynek"));
    const int thermostat = filled.indexOf(QStringLiteral("zapisu to okynek termostatu"));
    QVERIFY(thermometer >= 0);
    QVERIFY(thermostat > thermometer);
    // The order matters here: the page's line is directly followed by its group, and a label's
    // line by the line of the item it belongs to.
    QCOMPARE(filled.at(thermometer + 1), QStringLiteral("Group >  gbNastaveniHlidTeploty"));
    const int label = filled.indexOf(QStringLiteral("sItem >  lActFun"), thermometer);
    QVERIFY(label > thermometer);
    QCOMPARE(filled.at(label + 1), QStringLiteral("Item >  cbActFun"));
    for (const char* line : {"Group >  gbNastaveniTermostat", "Item >  leTC", "Group >  gbHistory",
                             "sItem >  lCounterActValue", "Item >  leCountUnits"})
        QVERIFY2(filled.contains(QLatin1String(line)), line);
    for (const char* line :
         {"Save sItem >  lATH", "Save Item >  leATH", "Save Item >  leTC", "Save Item >  leNewValCounter"})
        QVERIFY2(collected.contains(QLatin1String(line)), line);
    // The users' and settings pages have walks of their own.
    QVERIFY(!filled.contains(QStringLiteral("Item >  leName")));
    QVERIFY(!collected.contains(QStringLiteral("Save Item >  leName")));
}

void TestKq31Connector::thermostatAndCounterLabels()
{
    unit->setConfigBytes(0x153, QByteArray::fromHex("1612")); // comfort 22, economy 18
    unit->setConfigBytes(0x15E, "kWh");
    unit->setConfigBytes(0x161, QByteArray::fromHex("0190")); // 400 pulses a unit
    // State 2 selects the comfort temperature, so 22 and not 18 is expected in the nominal
    // temperature label.
    unit->thermostatState = 2;
    // The arguments after the entry's index are pulses, pulses per unit, day, month and two-digit
    // year. 5000 / 400 gives 12.5 kWh on 1 December 2026, and the next entry 4600 / 400 gives
    // 11.5.
    unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
    unit->setCounterHistory(1, 4600, 400, 2, 12, 26);
    connectFirst();
    // The date format depends on the locale of the machine, so the expected date is built with the
    // same format and not written as fixed text.
    const QString dateFormat = LocalConnector::dateDisplayFormat();
    Item* history = find(root.get(), "counter/gbHistory");
    // This child gets a text of its own before the load, to show that the history fill leaves it
    // alone.
    history->children().value(2)->setValue(QStringLiteral("kept"));
    loadTree();
    // The label in the tree has a blank before the colon. The text function checked in
    // textFunctions() returns none, so the two expected texts differ on purpose.
    QCOMPARE(find(root.get(), "thermostat/gbActHodnoty/lNominalniTeplota")->value().toString(),
             QStringLiteral("Nastavená teplota : 22 [°C]"));
    QCOMPARE(find(root.get(), "thermostat/gbActHodnoty/lStavTermostatu")->value().toString(),
             QStringLiteral("Termostat topí na komfortní teplotu"));
    QCOMPARE(find(root.get(), "counter/gbActValue/lCounterActValue")->value().toString(),
             QStringLiteral("12.500 [kWh]"));
    QCOMPARE(history->children().value(0)->value().toString(), QDate(2026, 12, 1).toString(dateFormat));
    QCOMPARE(history->children().value(6)->value().toString(), QStringLiteral("11.500 [kWh]"));
    QCOMPARE(history->children().value(2)->value().toString(), QStringLiteral("kept"));
}

void TestKq31Connector::counterFillClearsResetRequests()
{
    connectFirst();
    // Both requests are made before the load. Filling the counter page must withdraw them, or a
    // request from before the load would still be pending in the configuration afterwards.
    link->setCounterResetRequest(true);
    link->setHistoryResetRequest(true, find(root.get(), "counter"));
    QCOMPARE(find(root.get(), "counter/gbHistory")->children().value(0)->value().toString(), QString());
    loadTree();
    QCOMPARE(link->config().counterResetRequest, false);
    QCOMPARE(link->config().historyResetRequest, false);
}

// The thermometer's over-limit switches and the dialog's temperature switches show one flag.
void TestKq31Connector::reportMirrors()
{
    connectFirst();
    loadTree();
    Item* overHigh = find(root.get(), "thermometer/gbSMSReports/lOverATH/cbOverATH");
    Item* dialogHigh = find(root.get(), "users/dialog/lSMSReportTempHigh/cbSMSReportTempHigh");
    Item* dialogLow = find(root.get(), "users/dialog/lSMSReportTempLow/cbSMSReportTempLow");
    Item* overLow = find(root.get(), "thermometer/gbSMSReports/lOverATL/cbOverATL");
    // Setting the value only edits the item, so the test calls the slot itself to carry the flag
    // over. The high flag is taken from the thermometer to the dialog and the low flag the other
    // way, which covers both directions.
    overHigh->setCurrentValue(true);
    link->OverATXChanged();
    QCOMPARE(dialogHigh->value().toBool(), true);
    dialogLow->setCurrentValue(true);
    link->SMSReportTempsChanged();
    QCOMPARE(overLow->value().toBool(), true);
    QCOMPARE(link->config().reportTempLow, true);

    Item* countLimit = find(root.get(), "users/dialog/lSMSReportCountLimit/cbSMSReportCountLimit");
    countLimit->setCurrentValue(true);
    // Switching the SMS limit off must both clear and disable its report switch. Disabling alone
    // would leave a report selected that the user could no longer turn off.
    link->LimitSMSActivatedChanged(false);
    QCOMPARE(countLimit->value().toBool(), false);
    QCOMPARE(countLimit->isEnabled(), false);
    link->CreditActivatedChanged(true);
    QCOMPARE(find(root.get(), "users/dialog/lSMSReportLowCredit/cbSMSReportLowCredit")->isEnabled(), true);
}

void TestKq31Connector::events()
{
    Item* events = find(root.get(), "events");
    QSignalSpy loaded(link.get(), &LocalConnector::eventsLoaded);
    link->loadEvents(events);
    // Without a connection the signal still comes, with false, so a waiting caller gets an end.
    // takeFirst() also removes it, which lets the next check read the signal of the second load.
    QCOMPARE(loaded.takeFirst().at(0).toBool(), false); // not connected

    unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
    unit->setCounterHistory(1, 4600, 400, 2, 12, 26);
    connectFirst();
    loadTree();
    link->loadEvents(events);
    QCOMPARE(loaded.takeFirst().at(0).toBool(), true);
    // The two history records of the unit become the two entries of the events table.
    QCOMPARE(events->children().value(0)->children().size(), 2);
    // The value stands without its unit here, unlike in the counter page's labels.
    QCOMPARE(cell(events, 1, 1)->value().toString(), QStringLiteral("11.500"));
    QCOMPARE(cell(events, 0, 0)->value().toString(),
             QDate(2026, 12, 1).toString(LocalConnector::dateDisplayFormat()));

    QSignalSpy loader(link.get(), &LocalConnector::showLoader);
    link->clearEvents(events);
    // Clearing leaves one entry in the table, not none.
    QCOMPARE(events->children().value(0)->children().size(), 1);
    QCOMPARE(loader.first().at(0).toBool(), false);
}

// A command that changes the unit goes only to the one that confirms the session's serial number;
// to another one nothing but the question is sent, and the link says so once.
void TestKq31Connector::commands_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("otherUnit");
    QTest::addColumn<QList<QByteArray>>("sent");
    const QByteArray ask("$RD_SYSINFO$");
    // Each entry yields two rows, one with the session's own unit and one with another unit. The
    // action is a keyword that commands() turns into a call. The commands are compared by their
    // beginning, so the system time entry can stop before the digits that depend on the clock.
    const struct
    {
        const char* name;
        const char* action;
        QList<QByteArray> sent;
    } rows[] = {
        {"relay 2 on goes off", "relay2", {"$REL2_OFF$"}},
        {"relay without argument", "relay", {"$REL1_ON$"}},
        {"language CZ", "lang1", {"$LANG_DEF|CZ|$", "$LOAD_DEFAULT_VALUES$"}},
        {"language default EN", "lang", {"$LANG_DEF|EN|$", "$LOAD_DEFAULT_VALUES$"}},
        {"combined language reply", "langCombined", {"$LANG_DEF|EN|$"}},
        {"device time", "time", {"$SET_TIME:2612241830"}},
        {"system time", "systemTime", {"$SET_TIME:"}},
        {"password", "password", {"$SEND_PASSWORD$"}},
    };
    for (const auto& row : rows) {
        // The question for the serial number comes first in both rows, since the answer decides
        // whether the command itself may go out.
        QTest::newRow(row.name) << QString(row.action) << false << (QList<QByteArray>{ask} + row.sent);
        QTest::newRow(qPrintable(QStringLiteral("%1, another unit").arg(row.name)))
            << QString(row.action) << true << QList<QByteArray>{ask};
    }
    // An invalid time is turned down before the question, so the unit receives nothing at all.
    QTest::newRow("invalid time not sent") << QString("invalidTime") << false << QList<QByteArray>{};
}

void TestKq31Connector::commands()
{
    QFETCH(QString, action);
    QFETCH(bool, otherUnit);
    QFETCH(QList<QByteArray>, sent);
    // Relay 2 starts switched on, so a call for it must send the off command. Relay 1 is left as
    // the simulator starts it and is expected to go on.
    unit->relay2 = true;
    unit->languageReply = action == QLatin1String("langCombined") ? SimUnit::LanguageReply::Combined
                                                                  : SimUnit::LanguageReply::Separate;
    connectFirst();
    link->startPingTimer(true);
    // The serial number changes only after connecting. The session keeps the number it started
    // with, and the question before the command gets a different answer.
    if (otherUnit)
        unit->setSerialNumber(QStringLiteral("KQ31SIM0000009"));
    // Memory is copied and the received list emptied after connecting, so that the checks below
    // see only what the command itself caused.
    const QByteArray memory = unit->configMemory();
    unit->received.clear();
    QSignalSpy loader(link.get(), &LocalConnector::showLoaderSignal);
    QSignalSpy password(link.get(), &LocalConnector::sendPasswordDone);
    QSignalSpy other(link.get(), &LocalConnector::otherUnitCommandSignal);
    QSignalSpy lost(link.get(), &Connector::communicationError);
    if (action == QLatin1String("relay2"))
        link->setRelayOutput(2);
    else if (action == QLatin1String("relay"))
        link->setRelayOutput();
    else if (action == QLatin1String("lang1"))
        link->setLang(1);
    else if (action.startsWith(QLatin1String("lang")))
        link->setLang();
    else if (action == QLatin1String("time"))
        link->setDeviceTime(QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
    else if (action == QLatin1String("systemTime"))
        link->setSystemTime();
    else if (action == QLatin1String("invalidTime"))
        link->setDeviceTime(QDateTime());
    else if (action == QLatin1String("password"))
        link->sendPassword();
    // The count is compared first. A mismatch ends the test here, so the loop below cannot read
    // past the end of the received list.
    QCOMPARE(unit->received.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(unit->received.at(i).startsWith(sent.at(i)), unit->received.at(i).constData());
    QCOMPARE(other.size(), otherUnit ? 1 : 0);
    // Finding another unit is reported by its own signal and must not count as a lost connection
    // as well.
    QCOMPARE(lost.size(), 0);
    if (otherUnit)
        QCOMPARE(unit->configMemory(), memory);
    // The loader shown for a language change is taken down whatever its end.
    if (action.startsWith(QLatin1String("lang"))) {
        // Two signals are expected, one that shows the loader and one that hides it, also when
        // another unit answered and no language command was sent.
        QCOMPARE(loader.size(), 2);
        QCOMPARE(loader.last().at(0).toBool(), false);
    }
    // Another unit has its own box: no password answer follows.
    if (action == QLatin1String("password")) {
        QCOMPARE(password.size(), otherUnit ? 0 : 1);
        if (!otherUnit)
            QCOMPARE(password.first().at(0).toBool(), true);
    }
}

void TestKq31Connector::textFunctions()
{
    QCOMPARE(LocalConnector::temperatureText(0xFFFF), QStringLiteral("-"));
    // The sign bit is kept for a zero value, which gives "-0.0".
    QCOMPARE(LocalConnector::temperatureText(0x8000), QStringLiteral("-0.0"));
    QCOMPARE(LocalConnector::temperatureText(0x1505), QStringLiteral("21.5"));
    // In 0x9532 the top bit is the sign, 0x15 is 21 and 0x32 is 50, so both digits after the point
    // are shown.
    QCOMPARE(LocalConnector::temperatureText(0x9532), QStringLiteral("-21.50"));
    // The states 0 and 5 have no text and give an empty string.
    QCOMPARE(LocalConnector::thermostatStateText(0), QString());
    QCOMPARE(LocalConnector::thermostatStateText(5), QString());
    QCOMPARE(LocalConnector::thermostatStateText(3), QStringLiteral("Teplotní čidlo není připojeno"));
    QCOMPARE(LocalConnector::counterValueText(0, "m3"), QStringLiteral("0.000 [m3]"));
    QCOMPARE(LocalConnector::counterValueText(12.5, "kWh"), QStringLiteral("12.500 [kWh]"));
    KQ31_Config config;
    // State 1 takes the economy temperature, here below zero. State 4 has no nominal temperature
    // and shows a dash.
    config.economyTemp = -3;
    QCOMPARE(LocalConnector::nominalTemperatureText(1, config), QStringLiteral("Nastavená teplota: -3 [°C]"));
    QCOMPARE(LocalConnector::nominalTemperatureText(4, config), QStringLiteral("Nastavená teplota: - [°C]"));
    QCOMPARE(LocalConnector::currentTemperatureText(0x1505), QStringLiteral("Teplota: 21.5 [°C]"));
    // en_US short format M/d/yy: single letters widened, "y" removed in the date-time form.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The locale is passed in, so these results do not depend on the machine that runs the tests.
    QCOMPARE(LocalConnector::dateDisplayFormat(us), QStringLiteral("MM/dd/yy"));
    QCOMPARE(LocalConnector::dateTimeDisplayFormat(us), QStringLiteral("MM/dd/ HH:mm:ss"));
    const QLocale german(QLocale::German, QLocale::Germany); // dd.MM.yy already
    QCOMPARE(LocalConnector::dateDisplayFormat(german), QStringLiteral("dd.MM.yy"));
}

// A configuration file is hex text, 2048 characters for 1024 bytes. An empty error column means
// that the file must be accepted.
void TestKq31Connector::configFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    const QByteArray zeros(2048, '0');
    QTest::newRow("all zero") << zeros << QString();
    QTest::newRow("all F") << QByteArray(2048, 'F') << QString();
    QTest::newRow("mixed case") << QByteArray("4b71").repeated(512).replace(0, 4, "4B71") << QString();
    // An even but short length gives the length error, while the odd 2047 below gives the format
    // error: whether the characters form pairs is decided before their number.
    QTest::newRow("2046 characters") << zeros.left(2046) << QString("Chybná délka dat souboru.");
    QTest::newRow("2047 characters") << zeros.left(2047) << QString("Neplatný formát souboru.");
    // The file has 2050 characters, and its line end is no hex either. The length error shows that
    // the length is judged before the digits.
    QTest::newRow("trailing CR LF") << zeros + "\r\n" << QString("Chybná délka dat souboru.");
    QTest::newRow("first pair G1") << QByteArray(zeros).replace(0, 2, "G1")
                                   << QString("Neplatný formát souboru.");
    // A lenient number conversion would skip the blank here and accept the sign in the next row,
    // so both digits of a pair have to be checked themselves.
    QTest::newRow("blank in a pair") << QByteArray(zeros).replace(10, 2, " 1")
                                     << QString("Neplatný formát souboru.");
    QTest::newRow("sign in a pair") << QByteArray(zeros).replace(10, 2, "+1")
                                    << QString("Neplatný formát souboru.");
}

void TestKq31Connector::configFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    KQ31_Config config;
    // The marker shows whether a refused file has touched the configuration. It must still be
    // there after the exception.
    config.name = QStringLiteral("UNCHANGED");
    try {
        QVERIFY(KQConfigImportParser::parseFile(file, &config));
        QVERIFY2(error.isEmpty(), "accepted a bad file");
    } catch (const std::exception& e) {
        // A file that should be accepted but throws fails here as well, since its expected error
        // is empty.
        QCOMPARE(QString::fromUtf8(e.what()), error);
        QCOMPARE(config.name, QStringLiteral("UNCHANGED"));
        return;
    }
    // The accepted files are told apart by their content. Phone numbers are read digit by digit
    // from half bytes, so eight zero bytes give sixteen zeros and not an empty number.
    if (file == QByteArray(2048, '0')) {
        QCOMPARE(config.name, QString());
        QCOMPARE(config.passwordToStart, false);
        QCOMPARE(config.autoSmsTime, QTime(0, 0));
        QCOMPARE(config.phones.at(0), QStringLiteral("0000000000000000"));
        QCOMPARE(config.ownPhone, QStringLiteral("0000000000000000"));
        QCOMPARE(config.powerRestoreState, 0);
    } else if (file.startsWith("FF")) {
        // F is no digit, so a phone number of F only is empty, and a credit time of such bytes is
        // invalid.
        QCOMPARE(config.phones.at(9), QString());
        QVERIFY(!config.creditTime.isValid());
    } else {
        // The bytes 0x4B and 0x71 are "K" and "q", whether their hex digits are upper or lower
        // case.
        QCOMPARE(config.password, QStringLiteral("KqKq"));
    }
}
