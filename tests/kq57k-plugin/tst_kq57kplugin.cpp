#include "clockcheck.h"
#include "modalanswerer.h"
#include "pluginrig.h"
#include "testenvironment.h"
#include "widget.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// The KQ-57K device object driven through its slots, as the host drives it, against
// simulated units on pseudo-terminals.

using kq57ktest::HostStandIn;
using kq57ktest::PluginRig;
using moduleKQ_57K::Connector;
using moduleKQ_57K::KQ_57K;
using moduleKQ_57K::LocalConnector;
using testsupport::ModalAnswerer;

namespace {

enum InformationRow
{
    Voltage = 0,
    Rssi = 1,
    Firmware = 3,
    Hardware = 4,
    Serial = 5,
    Operator = 6,
    Credit = 8,
    SmsSent = 9,
    ServiceSmsSent = 10
};

QString deviceClock(qint64 offsetMs)
{
    return QDateTime::currentDateTime().addMSecs(-offsetMs).toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
}

QString problems(const ModalAnswerer& answerer)
{
    QStringList texts = answerer.problems();
    for (const auto& r : answerer.records())
        texts << r.title + QStringLiteral(": ") + r.text;
    return texts.join(QLatin1Char('\n'));
}

const QString Unreadable =
    QStringLiteral("Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.");

QStringList boxes(const ModalAnswerer& answerer)
{
    QStringList out;
    for (const auto& r : answerer.records())
        out << r.title + QLatin1Char('|') + r.text;
    return out;
}

// A configuration JSON with the value at a path of object names replaced.
QByteArray withValue(const QByteArray& json, const QString& path, const QJsonValue& value)
{
    const QStringList names = path.split(QLatin1Char('/'));
    std::function<QJsonObject(QJsonObject, int)> set = [&](QJsonObject object, int depth) {
        if (depth == names.size()) {
            object.insert(QStringLiteral("_value"), value);
            return object;
        }
        object.insert(names.at(depth), set(object.value(names.at(depth)).toObject(), depth + 1));
        return object;
    };
    return QJsonDocument(set(QJsonDocument::fromJson(json).object(), 0)).toJson(QJsonDocument::Compact);
}

QJsonValue valueIn(const QString& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
}

const QString FirstUserName = QStringLiteral("users/names/name");
const QString ProgrammingCode = QStringLiteral("settings/settings/programmingCodeLabel/programmingCode");

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

} // namespace

class TestKq57kPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { moduleKQ_57K::registerLinkMetaTypes(); }

    void answersAsTheHostExpects()
    {
        PluginRig rig;
        KQ_57K& p = *rig.plugin;
        QVERIFY(qobject_cast<Module::Device*>(&p));
        QCOMPARE(QString(p.metaObject()->className()), QStringLiteral("moduleKQ_57K::KQ_57K"));
        QCOMPARE(p.version(), QStringLiteral("0.0.0.035"));
        QCOMPARE(p.deviceType(), QStringLiteral("KQ-57K"));
        QCOMPARE(p.deviceInfo()->type, QStringLiteral("KQ-57K"));
        QCOMPARE(p.deviceInfo()->vorx.enc, 1);
        QVERIFY(p.deviceInfo()->vorx.ms && !p.deviceInfo()->vorx.sessionHack);
        QVERIFY(p.importFilters().isEmpty()); // no model yet

        QWidget* frame = rig.buildWidget();
        QVERIFY(frame);
        QVERIFY(!frame->isVisible());
        QCOMPARE(p.importFilters().size(), 2);
        p.loadStyle(QStringLiteral("/ignored/"));
        QVERIFY(frame->styleSheet().contains(QStringLiteral("#AAE0FF")));
        // The host finds every signal and slot it wires by these signatures.
        for (const char* signature : {"showLoaderSignal(bool)", "showLoaderSignal(bool,QString)",
                                      "lastCreditChanged(qint32)", "checkFirmware(QString&,QString&)",
                                      "uploadFirmware()", "configurationSaveRequest()", "disconnectDevice()"})
            QVERIFY2(p.metaObject()->indexOfMethod(signature) >= 0, signature);
    }

    // ---- search --------------------------------------------------------------------------

    void searchWithoutUnitEndsAndStartsAnew()
    {
        PluginRig rig;
        QSignalSpy started(rig.plugin.get(), &KQ_57K::getDevicesSignal);
        QVERIFY(!rig.plugin->findConnected());
        QVERIFY(!rig.plugin->findConnected());
        QCOMPARE(started.size(), 2);
    }

    void searchHandsOutTwoUnitsThenNull()
    {
        PluginRig rig;
        rig.addUnit(QStringLiteral("57K11111111111"));
        rig.addUnit(QStringLiteral("57K22222222222"));
        rig.plugin->deviceInfo()->vorx.enc = 7;
        const DeviceInfo* first = rig.plugin->findConnected();
        QVERIFY(first);
        const DeviceInfo a = *first;
        const DeviceInfo* second = rig.plugin->findConnected();
        QVERIFY(second);
        const DeviceInfo b = *second;
        QVERIFY(!rig.plugin->findConnected());
        QStringList serials{a.serialNumber, b.serialNumber};
        serials.sort();
        QCOMPARE(serials.size(), 2);
        QVERIFY(serials.at(0) != serials.at(1));
        QCOMPARE(a.vorx.enc, 7); // the tunnel defaults come from the object's own record
        QCOMPARE(a.type, QStringLiteral("KQ-57K"));
    }

    void stopSearchEndsTheWaitAtOnce()
    {
        PluginRig rig(60000);
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        kq57ksim::Faults slow;
        slow.lateMs = 1500; // the unit answers the probe late
        unit.setFaults(slow);
        moduleKQ_57K::LinkTiming timing = moduleKQ_57K::LinkTiming::current();
        timing.pieceWaitMs = 2500;
        moduleKQ_57K::LinkTiming::set(timing);

        QTimer::singleShot(50, rig.plugin.get(), [&] { rig.plugin->stopSearch(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!rig.plugin->findConnected());
        QVERIFY2(clock.elapsed() < 1400, "the wait ran on after stopSearch()");
    }

    // ---- connection ------------------------------------------------------------------------

    void connectsToARunningUnit()
    {
        PluginRig rig;
        rig.addUnit(QStringLiteral("57K12345678901"));
        ModalAnswerer answerer;
        QVERIFY(rig.connectFirst());
        QVERIFY(qobject_cast<LocalConnector*>(rig.plugin->connector()));
        QCOMPARE(rig.plugin->deviceInfo()->vorx.enc, 1);
        QVERIFY(!rig.information(Serial).isEmpty());
        QCOMPARE(rig.information(Serial), rig.plugin->deviceInfo()->serialNumber);
        QCOMPARE(rig.information(Firmware), QStringLiteral("TV70215"));
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    void declinedFirmwareOfferKeepsTheSessionQuiet()
    {
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit(QString(), kq57ksim::SimulatedUnit::Mode::Bootloader);
        unit.setApplicationIdentification("TV47290\r\n");
        ModalAnswerer answerer;
        answerer.press(QMessageBox::No);
        QVERIFY(rig.connectFirst());
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().at(0).text,
                 QStringLiteral("Nalezen nepodporovaný firmware, aktualizovat?"));

        // Not connected: a communication error only reports the connection state.
        QSignalSpy state(rig.plugin.get(), &KQ_57K::connectionStateChangedSignal);
        emit rig.plugin->connector()->communicationError();
        QCOMPARE(state.size(), 1);
        QCOMPARE(answerer.records().size(), 1);
    }

    void silentUnitGetsTheBoxAndFalse()
    {
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        const QList<DeviceInfo> found = rig.search();
        QCOMPARE(found.size(), 1);
        rig.buildWidget();
        *rig.plugin->deviceInfo() = found.first();
        kq57ksim::Faults silent;
        silent.silent = true;
        unit.setFaults(silent);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QSignalSpy state(rig.plugin.get(), &KQ_57K::connectionStateChangedSignal);
        QVERIFY(!rig.plugin->connectDevice(SourceLocal));
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Zařízení neodpovídá!"));
        QVERIFY(!state.isEmpty());
        QTRY_VERIFY(!rig.plugin->connector()); // the session's connector is gone with its thread
    }

    void offlineAndUnknownSources()
    {
        PluginRig rig;
        rig.buildWidget();
        rig.plugin->deviceInfo()->serialNumber = QStringLiteral("57K00000000007");
        rig.plugin->deviceInfo()->hardwareVersion = QStringLiteral("HW3");
        rig.plugin->deviceInfo()->vorx.phone = QStringLiteral("+420777000111");
        QVERIFY(rig.plugin->connectDevice(SourceOffline));
        QVERIFY(!rig.plugin->connector());
        QCOMPARE(rig.information(Serial), QStringLiteral("57K00000000007"));
        QCOMPARE(rig.information(Hardware), QStringLiteral("HW3"));
        QCOMPARE(rig.information(11), QStringLiteral("+420777000111"));

        QVERIFY(!rig.plugin->connectDevice(SourceNone));
        QVERIFY(!rig.plugin->connector());
    }

    // ---- live values -----------------------------------------------------------------------

    void liveValuesFillTheCells()
    {
        PluginRig rig;
        rig.buildWidget();
        KQ_57K& p = *rig.plugin;
        struct Case
        {
            const char* what;
            std::function<void()> emitValue;
            Framework::Model* model;
            int column;
            int row;
            QString expected;
        };
        const QList<Case> cases = {
            {"rssi below zero", [&] { p.rssiChanged(-5); }, rig.informations(), 1, Rssi,
             QStringLiteral("0%")},
            {"rssi", [&] { p.rssiChanged(21); }, rig.informations(), 1, Rssi, QStringLiteral("21%")},
            {"supply under half a volt", [&] { p.voltageChanged(499); }, rig.informations(), 1, Voltage,
             QStringLiteral("0V")},
            {"supply cut to tenths", [&] { p.voltageChanged(12680); }, rig.informations(), 1, Voltage,
             QStringLiteral("12.6V")},
            {"input voltage",
             [&] {
                 p.inputVoltageChanged(Connector::Inputs{5000, 0, 0, 0});
             },
             rig.inputs(), 9, 0, QStringLiteral("5 V")},
            {"input voltage D",
             [&] {
                 p.inputVoltageChanged(Connector::Inputs{0, 0, 0, 12345});
             },
             rig.inputs(), 9, 3, QStringLiteral("12.3 V")},
            {"input counter C",
             [&] {
                 p.inputCountersChanged(Connector::Inputs{1, 2, 33, 4});
             },
             rig.inputs(), 8, 2, QStringLiteral("33")},
            {"output counter Y",
             [&] {
                 p.outputCountersChanged(Connector::Outputs{5, 66});
             },
             rig.outputs(), 10, 1, QStringLiteral("66")},
            {"operator", [&] { p.operatorChanged(QStringLiteral("Operator CZ")); }, rig.informations(), 1,
             Operator, QStringLiteral("Operator CZ")},
            {"credit", [&] { p.lastCreditChanged(250); }, rig.informations(), 1, Credit,
             QStringLiteral("250")},
            {"sms sent", [&] { p.smsSentChanged(7); }, rig.informations(), 1, SmsSent, QStringLiteral("7")},
            {"service sms sent", [&] { p.serviceSmsSentChanged(2); }, rig.informations(), 1, ServiceSmsSent,
             QStringLiteral("2")},
            {"imei", [&] { p.imeiChanged(QStringLiteral("356938035643809")); }, rig.informations(), 1, 7,
             QStringLiteral("356938035643809")},
            {"input active",
             [&] {
                 p.inputStatesChanged({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive});
             },
             rig.inputs(), 5, 1, QStringLiteral("Aktivní")},
            {"input inactive",
             [&] {
                 p.inputStatesChanged({IoStateInactive, IoStateActive, IoStateInactive, IoStateInactive});
             },
             rig.inputs(), 5, 0, QStringLiteral("Neaktivní")},
            {"output on",
             [&] {
                 p.outputStatesChanged({IoStateInactive, IoStateActive});
             },
             rig.outputs(), 8, 1, QStringLiteral("Zapnut")},
            {"output off",
             [&] {
                 p.outputStatesChanged({IoStateInactive, IoStateActive});
             },
             rig.outputs(), 8, 0, QStringLiteral("Vypnut")},
        };
        for (const Case& c : cases) {
            c.emitValue();
            QVERIFY2(rig.cell(c.model, c.column, c.row) == c.expected,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what),
                                                             rig.cell(c.model, c.column, c.row))));
        }
        // Live values are the unit's, never an edit.
        QVERIFY(!p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
        QCOMPARE(qvariant_cast<QColor>(rig.inputs()->data(5, 1, Qt::ForegroundRole)), QColor(Qt::red));
        QCOMPARE(qvariant_cast<QColor>(rig.inputs()->data(5, 0, Qt::ForegroundRole)), QColor(Qt::darkGreen));

        // The test button of Y stays off until the next state of the outputs.
        p.testOutput(1);
        QCOMPARE(rig.outputs()->data(9, 1, Framework::Model::EnabledRole).toBool(), false);
        p.outputStatesChanged({IoStateInactive, IoStateInactive});
        QCOMPARE(rig.outputs()->data(9, 1, Framework::Model::EnabledRole).toBool(), true);

        // State 3 keeps the row; an unknown state is logged and keeps it too.
        p.inputStatesChanged({IoStateUnknown, IoStateUnknown, IoStateUnknown, IoStateUnknown});
        QCOMPARE(rig.cell(rig.inputs(), 5, 1), QStringLiteral("Aktivní"));
        QTest::ignoreMessage(QtDebugMsg, "Unknown input state! 1");
        p.inputStatesChanged({IoStateInactive, IoStateWarning, IoStateInactive, IoStateInactive});
        QCOMPARE(rig.cell(rig.inputs(), 5, 1), QStringLiteral("Aktivní"));
    }

    void sessionWiringIsUniqueShortListsReachTheHost()
    {
        PluginRig rig;
        rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        auto* link = qobject_cast<LocalConnector*>(p.connector());
        QVERIFY(link);
        p.showActual(); // a third connectStatus, which also asks for every value again
        QTest::qWait(300);
        QCoreApplication::processEvents();

        QSignalSpy inputs(&p, &KQ_57K::inputStatesSignal);
        QSignalSpy outputs(&p, &KQ_57K::outputStatesSignal);
        const QString before = rig.cell(rig.inputs(), 5, 0);
        emit link->inputStatesChanged({IoStateActive, IoStateActive, IoStateActive});
        emit link->outputStatesChanged({IoStateActive});
        QCOMPARE(inputs.size(), 1); // once, however often the status was wired
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(inputs.first().first().value<QList<IoState>>().size(), 3);
        QCOMPARE(rig.cell(rig.inputs(), 5, 0), before); // too short for the table
        emit link->rssiChanged(30);
        QCOMPARE(rig.information(Rssi), QStringLiteral("30%"));

        // Leaving the live view removes every live connection and empties the live values.
        emit link->inputStatesChanged({IoStateActive, IoStateInactive, IoStateInactive, IoStateInactive});
        QCOMPARE(rig.cell(rig.inputs(), 5, 0), QStringLiteral("Aktivní"));
        p.showHistory();
        inputs.clear();
        emit link->inputStatesChanged({IoStateInactive, IoStateInactive, IoStateInactive, IoStateInactive});
        emit link->rssiChanged(40);
        emit link->inputsCountersChanged(Connector::Inputs{9, 9, 9, 9});
        QVERIFY(inputs.isEmpty());
        QCOMPARE(rig.cell(rig.inputs(), 5, 0), QStringLiteral("Aktivní")); // states are kept
        for (int row : {Voltage, Rssi, Operator, Credit, SmsSent, ServiceSmsSent})
            QVERIFY2(rig.information(row).isEmpty(), qPrintable(QString::number(row)));
        for (int row = 0; row < 4; ++row) {
            QVERIFY(rig.cell(rig.inputs(), 8, row).isEmpty());
            QVERIFY(rig.cell(rig.inputs(), 9, row).isEmpty());
        }
        QVERIFY(rig.cell(rig.outputs(), 10, 0).isEmpty());
        QVERIFY(!rig.information(Serial).isEmpty()); // identity stays
    }

    void deviceRecordKeepsHeldAccessCodeAndTunnelParameters()
    {
        PluginRig rig;
        rig.buildWidget();
        KQ_57K& p = *rig.plugin;
        p.deviceInfo()->accessCode = QStringLiteral("1234");
        p.deviceInfo()->vorx.phone = QStringLiteral("+420777000111");
        DeviceInfo reported;
        reported.serialNumber = QStringLiteral("57K99");
        reported.firmwareVersion = QStringLiteral("TV70216");
        reported.vorx.phone = QStringLiteral("+1");
        p.onDeviceInfoChange(reported);
        QCOMPARE(p.deviceInfo()->accessCode, QStringLiteral("1234"));
        QVERIFY(p.accessCodeChanged);
        QCOMPARE(p.deviceInfo()->type, QStringLiteral("KQ-57K"));
        QCOMPARE(p.deviceInfo()->vorx.phone, QStringLiteral("+420777000111"));
        QCOMPARE(rig.information(Firmware), QStringLiteral("TV70216"));
        QVERIFY(p.configurationState().testFlag(AccessCodeChanged));
    }

    // ---- configuration flow ----------------------------------------------------------------

    void offlineFlowFlagsAndSaves()
    {
        PluginRig rig;
        rig.buildWidget();
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        QVERIFY(p.connectDevice(SourceOffline));
        QSignalSpy reload(&p, &KQ_57K::enableReload);
        QVERIFY(rig.load());
        QCOMPARE(reload.size(), 1);
        QCOMPARE(reload.first().first().toBool(), false);
        QVERIFY(p.configurationState().testFlag(NotStored));

        // Changed and invalid: only "changed" is reported; a plain save refuses and still ends.
        Framework::Model* texts = p.configuration()->textsModel;
        QVERIFY(texts->setData(1, 0, QString(40, QLatin1Char('S')), Qt::EditRole));
        Framework::Item* status = texts->item(1, 0);
        QVERIFY(p.configuration()->topItem.flags().testFlag(Framework::Item::Invalid));
        QCOMPARE(p.configurationState() & (Changed | Invalid), ConfigurationState(Changed));
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        QSignalSpy request(&p, &KQ_57K::requestConfigurationSaveSignal);
        {
            ModalAnswerer answerer;
            answerer.press(QMessageBox::Ok);
            p.configurationSaveRequest();
            QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
            QCOMPARE(answerer.records().at(0).text,
                     QStringLiteral("Nelze provést uložení. Upravte prosím zvýrazněné položky"));
        }
        QCOMPARE(done.size(), 1);
        QVERIFY(request.isEmpty());

        // Forced, the JSON goes out as it is; offline, the edits become the stored values at once.
        p.configurationSaveRequest(true);
        QCOMPARE(request.size(), 1);
        QVERIFY(request.first().first().toString().contains(QString(40, QLatin1Char('S'))));
        QCOMPARE(done.size(), 2);
        QCOMPARE(status->storedValue().toString(), QString(40, QLatin1Char('S')));
        QVERIFY(!p.configurationState().testFlag(NotStored));
    }

    void failedImportReturnsToTheStoredConfiguration()
    {
        PluginRig rig;
        rig.buildWidget();
        KQ_57K& p = *rig.plugin;
        QVERIFY(p.connectDevice(SourceOffline));
        QVERIFY(rig.load());
        QSignalSpy import(&p, &KQ_57K::enableImportSignal);
        QSignalSpy reload(&p, &KQ_57K::requestConfigurationLoadSignal);
        p.loadConfiguration("not a configuration", true, QStringLiteral("Databáze (*.kqb)"));
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        p.showImport();
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chyba importu!"));
        QCOMPARE(import.size(), 1);
        QCOMPARE(reload.size(), 1);
    }

    // ---- factory defaults never take the place of a configuration -----------------------------

    // The first read of a session fails: what the database holds is shown as it is; without it
    // nothing can be saved until a read succeeds, and leaving asks for nothing.
    void failedFirstRead_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("database holds the unit") << true;
    }

    void failedFirstRead()
    {
        QFETCH(bool, stored);
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        const QByteArray json = withValue(p.configuration()->topItem.toJsonString().toUtf8(), FirstUserName,
                                          QStringLiteral("Chata"));
        // Everything but the configuration is answered; its reply comes too late for the read.
        kq57ksim::Faults late;
        late.lateReplies.insert(QStringLiteral("config?"), 1000);
        unit.setFaults(late);
        QSignalSpy request(&p, &KQ_57K::requestConfigurationSaveSignal);
        {
            ModalAnswerer failure;
            failure.press(QMessageBox::Ok);
            QVERIFY(!rig.load(stored ? json : QByteArray()));
            QVERIFY(failure.waitForRecords(1));
            QTest::qWait(300);
            QCOMPARE(boxes(failure), QStringList{"Chyba|Chyba načítání konfigurace!"});
            QVERIFY2(failure.allAnswered(), qPrintable(problems(failure)));
        }
        ModalAnswerer answerer;
        QVERIFY(!p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
        QCOMPARE(p.configurationState(), ConfigurationState());
        auto* tabs = rig.frame->findChild<QTabWidget*>();
        auto* save = rig.frame->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(!save->isEnabled());
        if (stored) {
            QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0), QStringLiteral("Chata"));
            QVERIFY(tabs->isEnabled());
            return;
        }
        QVERIFY(!tabs->isEnabled());
        QVERIFY(rig.frame->findChild<QLabel*>(QStringLiteral("label"))->text().contains(Unreadable));

        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        answerer.press(QMessageBox::Ok);
        p.configurationSaveRequest();
        QVERIFY(answerer.waitForRecords(1));
        QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Varování|") + Unreadable});
        QVERIFY(request.isEmpty());
        QCOMPARE(done.size(), 1);
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));

        // The unit started anew, connected again and read: the pages are back.
        unit.stop();
        unit.setFaults(kq57ksim::Faults());
        QVERIFY(unit.start());
        HostStandIn host(&p);
        QVERIFY(p.connectDevice(SourceLocal));
        QVERIFY(rig.load());
        QVERIFY(tabs->isEnabled());
    }

    // An import looked at and left for "Aktuální" shows what the unit holds; one edit saved then
    // reaches the unit and the database alone, with the unit's other values.
    void importLeftForTheLiveViewKeepsTheUnit_data()
    {
        QTest::addColumn<bool>("webPage");
        QTest::newRow("web service page") << true;
        QTest::newRow("database") << false;
    }

    void importLeftForTheLiveViewKeepsTheUnit()
    {
        QFETCH(bool, webPage);
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        unit.setConfiguration(QStringLiteral("config.system.service_pwd"), QStringLiteral("\"4242\""));
        unit.setConfiguration(QStringLiteral("config.user[1].name"), QStringLiteral("\"Novák\""));
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        ModalAnswerer answerer;
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        QVERIFY(rig.load());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000); // the texts in the program's language
        Framework::Model* users = p.configuration()->usersModel;
        QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));

        QByteArray data;
        QString filter;
        if (webPage) {
            QFile page(testsupport::fixturePath(QStringLiteral("kq57k-webimport/service-page.txt")));
            QVERIFY(page.open(QIODevice::ReadOnly));
            data = page.readAll();
            filter = p.importFilters().first();
        } else {
            data = withValue(host.stored.toUtf8(), FirstUserName, QStringLiteral("Importovaný"));
            data = withValue(data, ProgrammingCode, QStringLiteral("8642"));
        }
        p.loadConfiguration(data, true, filter);
        p.showImport();
        QVERIFY(rig.cell(users, 1, 0) != QStringLiteral("Novák"));

        p.showActual();
        QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));
        QCOMPARE(p.configurationState() & Changed, ConfigurationState());
        QVERIFY(users->setData(1, 1, QStringLiteral("Svoboda"), Qt::EditRole));
        unit.clearLog();
        p.configurationSaveRequest();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QCOMPARE(unit.log().filter(QStringLiteral("config.")).filter(QStringLiteral(" = ")),
                 QStringList{QStringLiteral("config.user[2].name = Svoboda")});
        QCOMPARE(unit.configuration().value(QStringLiteral("config.system.service_pwd")),
                 QStringLiteral("\"4242\""));
        QCOMPARE(valueIn(host.stored, FirstUserName).toString(), QStringLiteral("Novák"));
        QCOMPARE(valueIn(host.stored, ProgrammingCode).toString(), QStringLiteral("4242"));
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    // A new unit's first read puts its texts into the program's language, saves them and reads
    // the unit again: the clock question comes once, however the two interleave.
    void clockQuestionOnceWhileTheTextsAreSaved()
    {
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        unit.setStatus(QStringLiteral("status.system.time"),
                       QLatin1Char('"') + deviceClock(600000) + QStringLiteral("+04\""));
        unit.setConfiguration(QStringLiteral("config.system.clock_sync_source"), QStringLiteral("0"));
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        ModalAnswerer answerer;
        // Answered only once the texts are saved and the unit is read again.
        answerer.run([&](QWidget* dialog) {
            QVERIFY(QTest::qWaitFor([&] { return !done.isEmpty(); }, 20000));
            QTest::qWait(200);
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::No)->click();
        });
        QVERIFY(rig.load());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QTest::qWait(300);
        QCOMPARE(host.saves, 1);
        QCOMPARE(answerer.records().size(), 1);
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QVERIFY(answerer.records().at(0).text.startsWith(QStringLiteral("Čas v zařízení se liší")));
    }

    // The tolerance is 120000 ms, both ways; an unreadable time is never off.
    void clockTolerance_data()
    {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("differs");
        QTest::newRow("exactly 120000 behind") << qint64(-120000) << false;
        QTest::newRow("exactly 120000 ahead") << qint64(120000) << false;
        QTest::newRow("120001 behind") << qint64(-120001) << true;
        QTest::newRow("120001 ahead") << qint64(120001) << true;
    }

    void clockTolerance()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(bool, differs);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(moduleKQ_57K::deviceClockDiffers(now.addMSecs(offsetMs), now), differs);
        QVERIFY(!moduleKQ_57K::deviceClockDiffers(QDateTime(), now));
    }

    // The stored configuration differs from the unit: the notice once a session, the stored
    // values in the history view, the unit's again in the live view.
    void historyView()
    {
        PluginRig rig;
        rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        QVERIFY(rig.load());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        const QByteArray stored = withValue(host.stored.toUtf8(), FirstUserName, QStringLiteral("Jinde"));
        Framework::Model* users = p.configuration()->usersModel;
        const QString unitName = rig.cell(users, 1, 0);
        QVERIFY(unitName != QStringLiteral("Jinde"));

        QSignalSpy history(&p, &KQ_57K::enableHistorySignal);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QVERIFY(rig.load(stored));
        QVERIFY(answerer.waitForRecords(1));
        QCOMPARE(boxes(answerer),
                 QStringList{"Informace|Nastavení zařízení se liší od posledního záznamu v Historii"});
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.at(0).at(0).toBool(), true);
        QVERIFY(p.configurationState().testFlag(NotStored));
        QCOMPARE(rig.cell(users, 1, 0), unitName);
        QVERIFY(rig.load(stored));
        QTest::qWait(100);
        QCOMPARE(answerer.records().size(), 1); // once a session

        p.showHistory();
        QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Jinde"));
        QVERIFY(!users->flags(users->index(0, 1)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(answerer.records().size(), 1);
        p.showActual();
        QCOMPARE(rig.cell(users, 1, 0), unitName);

        // A new session tells again.
        p.disconnectDevice();
        QVERIFY(p.connectDevice(SourceLocal));
        answerer.press(QMessageBox::Ok);
        QVERIFY(rig.load(stored));
        QVERIFY(answerer.waitForRecords(2));
        QCOMPARE(boxes(answerer).value(1), boxes(answerer).value(0));
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
    }

    void deviceClockCheck_data()
    {
        // Offsets of the unit's clock from now, in seconds (its text has whole seconds); none: unreadable.
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("clockSource");
        QTest::addColumn<int>("questions");
        QTest::newRow("within two minutes") << 100 << true << 0 << 0;
        QTest::newRow("beyond two minutes") << 140 << true << 0 << 1;
        QTest::newRow("ahead beyond two minutes") << -140 << true << 0 << 1;
        QTest::newRow("unreadable") << 0 << false << 0 << 0;
        QTest::newRow("synchronised by the network") << 600 << true << 1 << 0;
    }

    void deviceClockCheck()
    {
        QFETCH(int, offset);
        QFETCH(bool, readable);
        QFETCH(int, clockSource);
        QFETCH(int, questions);
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        const QString clock = readable ? deviceClock(offset * 1000LL) : QStringLiteral("not a time");
        unit.setStatus(QStringLiteral("status.system.time"),
                       QLatin1Char('"') + clock + QStringLiteral("+04\""));
        unit.setConfiguration(QStringLiteral("config.system.clock_sync_source"),
                              QString::number(clockSource));
        ModalAnswerer answerer;
        for (int i = 0; i < questions; ++i)
            answerer.press(QMessageBox::No);
        QVERIFY(rig.connectFirst());
        QVERIFY(rig.load());
        QVERIFY(rig.load()); // asked at the first load only
        QCOMPARE(answerer.records().size(), questions);
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        if (questions)
            QVERIFY(answerer.records().at(0).text.startsWith(QStringLiteral("Čas v zařízení se liší")));
    }

    void localSaveEndsAfterTheUnitIsReadAgain()
    {
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        ModalAnswerer answerer;
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        // The unit's factory texts are put into the program's language at the first load, and saved.
        QVERIFY(rig.load());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QCOMPARE(host.saves, 1);
        QCOMPARE(unit.configuration().value(QStringLiteral("config.system.text.program_ok")),
                 QStringLiteral("\"PROGRAMOVANI OK\""));

        QVERIFY(p.configuration()->usersModel->setData(1, 0, QStringLiteral("Novák"), Qt::EditRole));
        p.configurationSaveRequest();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QCOMPARE(host.reloads, 2); // not before the unit was read again
        QCOMPARE(unit.configuration().value(QStringLiteral("config.user[1].name")),
                 QStringLiteral("\"Novák\""));
        QCOMPARE(rig.cell(p.configuration()->usersModel, 1, 0, Framework::Model::StoredValueRole),
                 QStringLiteral("Novák"));
        QVERIFY(!p.configurationState().testFlag(Changed));
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    // A save the unit did not take ends as a failed save: the box, the unit's memory as it
    // was, and the edit still on the page and still marked as an edit.
    void saveTheUnitDidNotTakeFails_data()
    {
        QTest::addColumn<kq57ksim::Faults>("unitFaults");
        kq57ksim::Faults f;
        f.refuseWrites = true;
        QTest::newRow("every write refused") << f;
        f = kq57ksim::Faults();
        f.refuseCommit = true;
        QTest::newRow("commit refused") << f;
        f = kq57ksim::Faults();
        f.stopAfterWrites = 1;
        QTest::newRow("unit stops mid-save") << f;
    }

    void saveTheUnitDidNotTakeFails()
    {
        QFETCH(kq57ksim::Faults, unitFaults);
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        {
            ModalAnswerer quiet;
            QVERIFY(rig.load());
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000); // the localised texts, saved
            QVERIFY2(quiet.records().isEmpty(), qPrintable(problems(quiet)));
        }
        const QMap<QString, QString> before = unit.storedConfiguration();
        const int reloads = host.reloads;
        unit.setFaults(unitFaults);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        QSignalSpy state(&p, &KQ_57K::connectionStateChangedSignal);

        Framework::Model* users = p.configuration()->usersModel;
        QVERIFY(users->setData(1, 0, QStringLiteral("Novák"), Qt::EditRole));
        p.configurationSaveRequest();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QTRY_VERIFY(!answerer.records().isEmpty());

        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Chyba ukládání konfigurace!"));
        QVERIFY2(answerer.allAnswered(), qPrintable(problems(answerer)));
        QVERIFY(!state.isEmpty());
        QCOMPARE(state.last().at(0).toInt(), int(ConnectionNone));
        QCOMPARE(host.reloads, reloads); // nothing is read back as saved
        QCOMPARE(unit.storedConfiguration(), before);
        QCOMPARE(rig.cell(users, 1, 0), QStringLiteral("Novák"));
        QVERIFY(p.configuration()->topItem.flags().testFlag(Framework::Item::Changed));
        QVERIFY(p.configurationState().testFlag(Changed));
    }

    void factoryResetIsReadBackLocalisedAndSaved()
    {
        PluginRig rig;
        kq57ksim::SimulatedUnit& unit = rig.addUnit();
        QVERIFY(rig.connectFirst());
        KQ_57K& p = *rig.plugin;
        HostStandIn host(&p);
        ModalAnswerer answerer;
        QSignalSpy done(&p, &KQ_57K::configurationSaveDoneSignal);
        QVERIFY(rig.load());
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        const QString key = QStringLiteral("config.system.text.program_ok");
        QCOMPARE(unit.configuration().value(key), QStringLiteral("\"PROGRAMOVANI OK\""));

        // The unit goes back to its factory texts; the read-back puts them into the program's
        // language again and hands them to the host for storing and writing.
        p.resetDevice();
        QVERIFY(p.configurationState().testFlag(NotStored));
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 20000);
        QCOMPARE(host.saves, 2);
        QVERIFY(unit.log().contains(QStringLiteral("config.reset = 1")));
        QCOMPARE(unit.configuration().value(key), QStringLiteral("\"PROGRAMOVANI OK\""));
        QVERIFY(host.stored.contains(QStringLiteral("PROGRAMOVANI OK")));
        QVERIFY2(answerer.records().isEmpty(), qPrintable(problems(answerer)));
    }

    void extendedViewSurvivesTheObject()
    {
        userSettings()->remove(QStringLiteral("KQ-57K/extended"));
        {
            PluginRig rig;
            QWidget* frame = rig.buildWidget();
            auto* button = frame->findChild<QPushButton*>(QStringLiteral("extendedButton"));
            QVERIFY(button);
            QMetaObject::invokeMethod(frame, "extendedClicked");
        }
        QCOMPARE(userSettings()->value(QStringLiteral("KQ-57K/extended")).toBool(), true);
        PluginRig rig;
        QWidget* frame = rig.buildWidget();
        QVERIFY(rig.plugin->connectDevice(SourceOffline));
        auto* button = frame->findChild<QPushButton*>(QStringLiteral("extendedButton"));
        QCOMPARE(button->text(), QStringLiteral("Rozšířené"));
        QVERIFY(rig.load());
        QCOMPARE(button->text(), QStringLiteral("Základní")); // the extended set is shown
    }
};

MORVANE_TEST_MAIN(TestKq57kPlugin)
#include "tst_kq57kplugin.moc"
