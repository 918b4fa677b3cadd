#include "devicetestsupport.h"
#include "plainfileaccess.h"
#include "testenvironment.h"
#include "vorx.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace devicetest;

namespace {

const QString Type = QStringLiteral("KQ-TEST");
const QString StoredJson = QStringLiteral("{\"stored\":1}");
// Longer than any test runs: the unit's answer to a save does not come.
constexpr int UnitNeverAnswersMs = 600000;

TestDeviceBehaviour plugin(bool remoteCapable = false)
{
    TestDeviceBehaviour b;
    b.deviceType = Type;
    b.remoteCapable = remoteCapable;
    return b;
}

// Queues one answer per script word: a standard button, "file:<path>", "reject", or "#<button name>".
void script(testsupport::ModalAnswerer& answerer, const QStringList& words)
{
    for (const QString& w : words) {
        if (w == QLatin1String("Yes"))
            answerer.press(QMessageBox::Yes);
        else if (w == QLatin1String("No"))
            answerer.press(QMessageBox::No);
        else if (w == QLatin1String("Ok"))
            answerer.press(QMessageBox::Ok);
        else if (w == QLatin1String("Cancel"))
            answerer.press(QMessageBox::Cancel);
        else if (w == QLatin1String("reject"))
            answerer.reject();
        else if (w.startsWith(QLatin1String("file:")))
            answerer.chooseFile(w.mid(5));
        else if (w.startsWith('#'))
            answerer.run(clickButton(w.mid(1)));
    }
}

} // namespace

class TestDeviceWork : public QObject
{
    Q_OBJECT

private slots:
    // The local road: the chosen plug-in alone stays, is wired, shown, connected and given its database.
    void localDeviceWork()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        TestDeviceBehaviour other = plugin();
        other.deviceType = QStringLiteral("KQ-OTHER");
        host.install(QStringLiteral("b.so"), other);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        QVERIFY(!db.isEmpty());

        core::Core& core = host.start();
        QCOMPARE(core.pluginLoaders().size(), 2);
        QPointer<QObject> otherRoot = core.pluginLoaders().at(1)->instance();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));

        QObject* root = host.plugin();
        QVERIFY(root);
        QVERIFY(core.pluginLoaders().isEmpty());
        QVERIFY(!otherRoot);
        const QStringList log = callLog(root);
        QVERIFY(log.contains(QStringLiteral("createWidget(cs)")));
        QVERIFY(log.contains(QStringLiteral("loadStyle(") + core::rootPath + ')'));
        QVERIFY(log.contains(QStringLiteral("connectDevice(0,S1)")));
        QCOMPARE(log.filter(QStringLiteral("loadConfiguration(")),
                 QStringList{QStringLiteral("loadConfiguration(") + StoredJson + QStringLiteral(",false,)")});
        QVERIFY(host.hub->widget);
        for (const QString& call :
             {QStringLiteral("setTitleSource(0)"), QStringLiteral("hideConnectionAction(2)"),
              QStringLiteral("acceptInitialDialog"), QStringLiteral("showMainWindow(0)"),
              QStringLiteral("setConnectionState(1)"), QStringLiteral("setDeviceInfo(S1)"),
              QStringLiteral("showConnectionAction(1)"), QStringLiteral("setInstallation"),
              QStringLiteral("enableExport(0)")})
            QVERIFY2(host.hub->calls.contains(call), qPrintable(call));
        QCOMPARE(host.hub->configurationPath, db);
        QCOMPARE(core.currentSource(), SourceLocal);
    }

    // Offline work on a database without serial number loads that database; a failed local connect
    // says so and returns to the start dialog.
    void offlineAndFailedConnect()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        const QString db =
            host.storeDatabase(QStringLiteral("plain.kqb"), record(Type, QString()), StoredJson);
        core::Core& core = host.start();
        core.offlineConfigurationSelected(db);
        QVERIFY(
            callLog(host.plugin()).contains(QStringLiteral("loadConfiguration(") + StoredJson + ",false,)"));
        QVERIFY(host.hub->calls.contains(QStringLiteral("setConnectionState(0)")));
        QVERIFY(host.hub->calls.contains(QStringLiteral("hideConnectionAction(1)")));
        QCOMPARE(host.hub->configurationPath, db);

        Host failing;
        TestDeviceBehaviour b = plugin();
        b.connectResult = false;
        failing.install(QStringLiteral("a.so"), b);
        core::Core& second = failing.start();
        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        second.localDeviceSelected(record(Type, QStringLiteral("S9")));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Chyba|Se zařízením se nelze spojit!")});
        QVERIFY(failing.hub->calls.contains(QStringLiteral("close(0,0)")));
        // Back at the start dialog with every plug-in loaded again.
        settle();
        QCOMPARE(second.pluginLoaders().size(), 1);
        QVERIFY(failing.hub->dialogVisible);
    }

    // A remote choice of a device that cannot work remotely warns and gives the start dialog its plug-ins
    // back.
    void remoteChoiceOfLocalOnlyDevice()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin(false));
        const QString db = host.storeDatabase(QStringLiteral("r.kqb"), record(Type, "R1"), StoredJson);
        core::Core& core = host.start();
        host.hub->dialogVisible = true;
        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        core.remotePathSelected(db);
        QCOMPARE(boxes(answerer), QStringList{QStringLiteral("Varování|Zařízení není vzdáleně dostupné!")});
        settle();
        QCOMPARE(core.pluginLoaders().size(), 1);
        QVERIFY(!host.hub->calls.contains(QStringLiteral("setWidget")));
        QCOMPARE(callCount(core.pluginLoaders().at(0)->instance(), QStringLiteral("createWidget")), 0);
    }

    // The device work ends, and its plug-in goes, while the remote-access question is open: the
    // answer is not written into the gone plug-in's record and no tunnel is opened for it.
    void remoteQuestionOutlivesTheDeviceWork()
    {
        Host host;
        writeRemoteSettings(host.settings);
        host.install(QStringLiteral("a.so"), plugin(true));
        const QString db = host.storeDatabase(QStringLiteral("r.kqb"), record(Type, "R1"), StoredJson);
        core::Core& core = host.start();
        host.hub->dialogVisible = true;
        host.hub->remoteAnswer =
            QStringList{QStringLiteral("ABCD-EFGHIJ-KLMNO"), QStringLiteral("+420111"), QString()};
        QPointer<QObject> gone;
        bool goneDuringTheQuestion = false;
        host.hub->onAskRemoteAccess = [&] {
            gone = host.plugin();
            QMetaObject::invokeMethod(gone, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
            settle();
            goneDuringTheQuestion = gone.isNull();
        };
        core.remotePathSelected(db);
        QVERIFY(host.hub->calls.filter(QStringLiteral("askRemoteAccess")).size() == 1);
        QVERIFY(goneDuringTheQuestion);
        QVERIFY(!core.currentDevice());
        QVERIFY(!core.findChild<core::Vorx*>());
    }

    // A start-dialog choice made while a search is still inside a plug-in, or while an ended device
    // work is being torn down, waits until the plug-ins are loaded again, then starts its device work.
    void choiceWaitsForThePlugins()
    {
        Host host;
        TestDeviceBehaviour slow = plugin();
        slow.devices = {{record(Type, QStringLiteral("S1")), 60000}};
        host.install(QStringLiteral("a.so"), slow);
        TestDeviceBehaviour other = plugin();
        other.deviceType = QStringLiteral("KQ-OTHER");
        host.install(QStringLiteral("b.so"), other);
        core::Core& core = host.start();

        // While the first plug-in searches: back to the start page, then offline work on the other type.
        bool parked = false;
        QTimer::singleShot(0, &core, [&] {
            core.switchedToInitial();
            core.offlineDeviceTypeSelected(QStringLiteral("KQ-OTHER"));
            parked = !host.plugin();
        });
        core.searchLocalDevices();
        QVERIFY(parked);
        settle();
        QVERIFY(host.plugin());
        QCOMPARE(core.currentDevice()->deviceInfo()->type, QStringLiteral("KQ-OTHER"));
        QVERIFY(callLog(host.plugin()).contains(QStringLiteral("connectDevice(2,)")));

        // The device work ends; the type list asked for before its plug-in is gone waits for the new
        // scan, so it offers every type.
        host.hub->close(false, true);
        QVERIFY(core.isReloadPending());
        host.hub->calls.clear();
        core.offlineConfigurationSelected(QString());
        QVERIFY(host.hub->calls.filter(QStringLiteral("showDeviceTypes")).isEmpty());
        settle();
        QCOMPARE(host.hub->calls.filter(QStringLiteral("showDeviceTypes")),
                 QStringList{QStringLiteral("showDeviceTypes(KQ-OTHER,KQ-TEST)")});
        emit host.hub->remoteDeviceTypeSelected(Type);
        QVERIFY(host.plugin());
        QCOMPARE(core.currentDevice()->deviceInfo()->type, Type);
        QCOMPARE(core.currentSource(), SourceOffline);
    }

    // A database that yields no record (here: gone) is reported, and the program stays at the start
    // dialog with its plug-ins instead of ending.
    void unreadableDatabaseKeepsTheStartDialog()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin(true));
        core::Core& core = host.start();
        host.hub->dialogVisible = false;
        const QString missing = host.path(QStringLiteral("gone.kqb"));
        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        answerer.press(QMessageBox::Ok);
        core.offlineConfigurationSelected(missing);
        core.remotePathSelected(missing);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        const QString box =
            QStringLiteral("Chyba|Databázi nelze otevřít ") + QDir::toNativeSeparators(missing);
        QCOMPARE(boxes(answerer), (QStringList{box, box}));
        QVERIFY(!host.plugin());
        QCOMPARE(core.pluginLoaders().size(), 1);
        QVERIFY(host.hub->dialogVisible);
    }

    void leaveQuestion_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<bool>("installationEdited");
        QTest::addColumn<QString>("button");  // answer of the save question; empty: no question expected
        QTest::addColumn<QString>("writeOp"); // how the plug-in ends the save; empty: no save
        QTest::addColumn<bool>("result");

        QTest::newRow("nothing to do") << 0 << false << false << ""
                                       << "" << true;
        QTest::newRow("new credentials save silently") << 0 << true << false << ""
                                                       << "configurationWasNotSaved()" << true;
        QTest::newRow("edited installation saves silently") << 0 << false << true << ""
                                                            << "configurationWasNotSaved()" << true;
        QTest::newRow("access code alone saves silently") << 8 << false << false << ""
                                                          << "configurationWasNotSaved()" << true;
        QTest::newRow("access code and change: write") << 10 << false << false << "saveButton"
                                                       << "saveConfigurationToDevice()" << true;
        QTest::newRow("changed: ignore") << 2 << false << false << "ignoreButton"
                                         << "" << true;
        QTest::newRow("changed: storno stays") << 2 << false << false << "stornoButton"
                                               << "" << false;
        QTest::newRow("not stored with credentials: asks") << 1 << true << true << "ignoreButton"
                                                           << "" << true;
    }

    void leaveQuestion()
    {
        QFETCH(int, state);
        QFETCH(bool, credentials);
        QFETCH(bool, installationEdited);
        QFETCH(QString, button);
        QFETCH(QString, writeOp);
        QFETCH(bool, result);

        Host host;
        host.install(QStringLiteral("a.so"), plugin(true));
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        QVERIFY(root);

        if (credentials) {
            // A code entered for a record without one; the relay is known, so no lookup runs.
            writeRemoteSettings(host.settings);
            DeviceInfo* own = host.controller->currentDevice()->deviceInfo();
            own->vorx.address = QStringLiteral("127.0.0.1");
            own->vorx.port = 9;
            host.hub->remoteAnswer =
                QStringList{QStringLiteral("ABCD-EFGHIJ-KLMNO"), QStringLiteral("+420123"), QString()};
            host.hub->state = ConnectionNone; // nothing to leave first
            QVERIFY(core.connectSelectedDevice(SourceRemote, 0));
            QVERIFY(core.areCredentialsChanged());
        }
        host.hub->installationEdited = installationEdited;
        TestDeviceBehaviour b = plugin(true);
        b.configurationState = state;
        QVERIFY(setBehaviour(root, b));
        // The database holds something else now, so a store shows.
        QVERIFY(
            !host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), QStringLiteral("{\"old\":1}"))
                 .isEmpty());
        clearCallLog(root);
        host.hub->calls.clear();

        testsupport::ModalAnswerer answerer;
        if (!button.isEmpty())
            answerer.run(clickButton(button));
        QCOMPARE(core.askSaveBeforeLeave(), result);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(host.hub->calls.filter(QStringLiteral("askSaveChanges")).size(), button.isEmpty() ? 0 : 1);

        const QStringList log = callLog(root);
        if (writeOp.isEmpty()) {
            QVERIFY(!log.contains(QStringLiteral("configurationSaveRequest()")));
            QCOMPARE(host.storedJson(db), QByteArray("{\"old\":1}"));
        } else {
            QVERIFY(log.contains(QStringLiteral("configurationSaveRequest()")));
            QCOMPARE(log.last(), writeOp);
            QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
            QVERIFY(!core.areCredentialsChanged());
        }
    }

    // A silent store that cannot be written says so and keeps the device work open.
    void failedStoreKeepsTheUserHere()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.configurationState = AccessCodeChanged;
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        // A folder that cannot be written stops the store.
        const QString folder = QFileInfo(db).absolutePath();
        const QFileDevice::Permissions mode = QFile::permissions(folder);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            testsupport::PlainFileAccess plain;
            testsupport::ModalAnswerer answerer;
            answerer.press(QMessageBox::Ok);
            QVERIFY(!core.askSaveBeforeLeave());
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            QVERIFY(boxes(answerer).value(0).startsWith(QStringLiteral("Chyba|")));
        }
        QVERIFY(QFile::setPermissions(folder, mode));
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());

        // Once the file can be written again, leaving stores and goes on.
        QVERIFY(core.askSaveBeforeLeave());
    }

    // The device work, or the program, ends while the unit has not answered a save: nothing is
    // stored, as nothing says the unit took it. Neither is a record the plug-in was never asked to
    // write, whatever an earlier save's answer said.
    void endWhileTheSaveIsUnanswered_data()
    {
        QTest::addColumn<QString>("end"); // "window", "unit gone", "program"
        QTest::addColumn<bool>("beforeTheWrite");
        QTest::newRow("window closed") << "window" << false;
        QTest::newRow("unit gone") << "unit gone" << false;
        QTest::newRow("program ends") << "program" << false;
        QTest::newRow("unit gone between store and write") << "unit gone" << true;
    }

    void endWhileTheSaveIsUnanswered()
    {
        QFETCH(QString, end);
        QFETCH(bool, beforeTheWrite);
        Host host;
        TestDeviceBehaviour b = plugin();
        b.saveDoneLater = true;
        b.saveDoneDelayMs = beforeTheWrite ? 0 : UnitNeverAnswersMs;
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QPointer<QObject> root = host.plugin();
        QVERIFY(root);
        const auto ending = [&] {
            if (end == QLatin1String("window"))
                host.hub->close(false, false);
            else if (end == QLatin1String("unit gone"))
                QMetaObject::invokeMethod(root, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
            else
                host.controller.reset();
        };
        if (beforeTheWrite) {
            // An earlier save the unit took.
            QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
            core.configurationSaveRequest(false);
            QVERIFY(done.wait());
            QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
            // Ended once this save's record is prepared, before the plug-in is asked to write it.
            int shown = 0;
            host.hub->onLoaderShown = [&] {
                if (++shown == 2)
                    ending();
            };
        }
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());
        core.configurationSaveRequest(false);
        QCOMPARE(callCount(root, QStringLiteral("saveConfigurationToDevice")), 1);
        if (!beforeTheWrite) {
            QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
            ending();
        }
        QVERIFY(!host.controller || !host.controller->currentDevice());
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
        // The unit's word that comes after the device work ended stores nothing either.
        if (root)
            QMetaObject::invokeMethod(root, "emitConfigurationTaken");
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
    }

    // The device work ends while the Save as file dialog is open, then a file is chosen: with no
    // device work to write it, nothing is stored or registered, and the next device work gets what
    // the database held.
    void workEndedInTheFileDialogStoresNothing_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("new database") << false;
        QTest::newRow("onto the registered database") << true;
    }

    void workEndedInTheFileDialogStoresNothing()
    {
        QFETCH(bool, registered);
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        const QString db = registered
                               ? host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson)
                               : host.path(QStringLiteral("s1.kqb"));
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QPointer<QObject> root = host.plugin();
        QVERIFY(root);
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());

        testsupport::ModalAnswerer answerer;
        answerer
            .run([root](QWidget*) {
                QMetaObject::invokeMethod(root, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
            })
            .chooseFile(db);
        if (registered)
            answerer.press(QMessageBox::Yes); // the file dialog's own replace question
        core.configurationSaveRequest(true);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(!core.currentDevice());
        QVERIFY(!root || callCount(root, QStringLiteral("saveConfigurationToDevice")) == 0);
        QCOMPARE(QFileInfo::exists(db), registered);
        if (registered)
            QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S1")).toString(),
                 registered ? db : QString());
        if (!registered) // no database that is gone is shown as the one in use
            QVERIFY(!host.hub->calls.contains(QStringLiteral("setConfigurationPath(%1)").arg(db)));

        settle();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QVERIFY(host.plugin());
        QCOMPARE(
            callLog(host.plugin()).filter(QStringLiteral("loadConfiguration(")),
            QStringList{
                QStringLiteral("loadConfiguration(%1,false,)").arg(registered ? StoredJson : QString())});
    }

    // An earlier save's answer that arrives after this save's record is prepared, before the
    // plug-in is asked to write it, says nothing of it: the record is held until its own answer.
    void lateAnswerOfAnEarlierSaveIsIgnored_data()
    {
        QTest::addColumn<bool>("earlierTaken");
        QTest::newRow("not taken") << false;
        QTest::newRow("taken") << true;
    }

    void lateAnswerOfAnEarlierSaveIsIgnored()
    {
        QFETCH(bool, earlierTaken);
        Host host;
        TestDeviceBehaviour b = plugin();
        b.writeTaken = earlierTaken; // the earlier save's answer
        b.saveDoneLater = true;
        b.saveDoneDelayMs = 50;
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        QVERIFY(root);
        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));

        core.currentDevice()->loadConfiguration("{\"first\":1}", false, QString());
        core.configurationSaveRequest(false);
        QCOMPARE(done.count(), 0);
        // The second save: its answer will say the unit took it.
        b.writeTaken = true;
        QVERIFY(setBehaviour(root, b));
        core.currentDevice()->loadConfiguration("{\"second\":1}", false, QString());
        bool metEarlierAnswer = false;
        int shown = 0;
        host.hub->onLoaderShown = [&] {
            // Prepared, not yet written: the earlier save ends now.
            if (++shown == 2)
                metEarlierAnswer = done.wait(5000);
        };
        core.configurationSaveRequest(false);
        host.hub->onLoaderShown = nullptr;
        QVERIFY(metEarlierAnswer);
        QCOMPARE(callCount(root, QStringLiteral("saveConfigurationToDevice")), 2);
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
        QVERIFY(done.wait(5000));
        QCOMPARE(done.count(), 2);
        QCOMPARE(host.storedJson(db), QByteArray("{\"second\":1}"));
    }

    void saveAndWaitWaitsForTheAnswer_data()
    {
        QTest::addColumn<bool>("later");
        QTest::newRow("answer inside the request") << false;
        QTest::newRow("answer from the event loop") << true;
    }

    void saveAndWaitWaitsForTheAnswer()
    {
        QFETCH(bool, later);
        Host host;
        TestDeviceBehaviour b = plugin();
        b.configurationState = AccessCodeChanged;
        b.saveDoneLater = later;
        b.saveDoneDelayMs = 20;
        host.install(QStringLiteral("a.so"), b);
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QSignalSpy done(host.plugin(), SIGNAL(configurationSaveDoneSignal()));
        QVERIFY(core.askSaveBeforeLeave());
        QCOMPARE(done.count(), 1);
    }

    // Switching from a local connection to a remote one asks about the unsaved changes first;
    // "Storno" keeps the local connection, its toggle and source, and asks nothing more.
    void stornoBeforeRemoteKeepsTheLocalConnection()
    {
        Host host;
        writeRemoteSettings(host.settings);
        TestDeviceBehaviour b = plugin(true);
        b.configurationState = Changed;
        host.install(QStringLiteral("a.so"), b);
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        QVERIFY(root);
        clearCallLog(root);
        host.hub->calls.clear();

        testsupport::ModalAnswerer answerer;
        answerer.run(clickButton(QStringLiteral("stornoButton")));
        QVERIFY(!core.connectSelectedDevice(SourceRemote, 0));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).className, QStringLiteral("core::ConfigurationSaveQuery"));
        QVERIFY(!callLog(root).contains(QStringLiteral("disconnectDevice()")));
        QCOMPARE(host.hub->state, ConnectionLocal);
        QVERIFY(host.hub->calls.contains(QStringLiteral("setConnectionState(1)"))); // the toggle goes back
        QCOMPARE(core.currentSource(), SourceLocal);
        QVERIFY(host.hub->calls.filter(QStringLiteral("askRemoteAccess")).isEmpty());
    }

    void languageSwitch_data()
    {
        QTest::addColumn<QStringList>("blacklist");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("errorText"); // "Chyba" as translated afterwards

        QTest::newRow("allowed") << QStringList() << "de"
                                 << "de"
                                 << "Fehler";
        QTest::newRow("blacklisted target") << QStringList{"de"} << "de"
                                            << ""
                                            << "Chyba";
        QTest::newRow("no such file") << QStringList() << "xx" << QString() << "Chyba";
        QTest::newRow("back to the source language") << QStringList{"de"} << "cs"
                                                     << "cs"
                                                     << "Chyba";
    }

    void languageSwitch()
    {
        QFETCH(QStringList, blacklist);
        QFETCH(QString, requested);
        QFETCH(QString, result);
        QFETCH(QString, errorText);

        Host host;
        TestDeviceBehaviour b = plugin();
        b.languageBlacklist = blacklist;
        host.install(QStringLiteral("a.so"), b);
        core::Core& core = host.start();
        core.offlineDeviceTypeSelected(Type);
        QObject* root = host.plugin();
        QVERIFY(root);
        clearCallLog(root);
        host.settings.setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));

        const QString applied = core.changeLanguage(requested, true);
        QCOMPARE(applied, result);
        QCOMPARE(applied.isNull(), result.isNull());
        QCOMPARE(QCoreApplication::translate("core::Core", "Chyba"), errorText);
        const QString inUse = result.isEmpty() ? QStringLiteral("cs") : result;
        QCOMPARE(core.currentLanguage(), inUse);
        QCOMPARE(host.settings.value(QStringLiteral("lastLanguage")).toString(), inUse);
        QCOMPARE(callLog(root).filter(QStringLiteral("languageChanged")),
                 result.isEmpty() ? QStringList()
                                  : QStringList{QStringLiteral("languageChanged(") + result + ')'});
    }

    // Device work that starts while the program's language is one the plug-in refuses runs in English,
    // and the plug-in builds its pages in English.
    void blacklistedLanguageAtStartSwitchesToEnglish()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.languageBlacklist = QStringList{QStringLiteral("de")};
        host.install(QStringLiteral("a.so"), b);
        core::Core& core = host.start(false, QStringLiteral("de"));
        core.offlineDeviceTypeSelected(Type);
        QCOMPARE(core.currentLanguage(), QStringLiteral("en"));
        QCOMPARE(host.hub->appliedLanguage, QStringLiteral("en"));
        QCOMPARE(host.hub->disabledLanguages, QSet<QString>{QStringLiteral("de")});
        QCOMPARE(QCoreApplication::translate("core::Core", "Chyba"), QStringLiteral("Error"));
        QVERIFY(callLog(host.plugin()).contains(QStringLiteral("createWidget(en)")));
        QVERIFY(!callLog(host.plugin()).contains(QStringLiteral("languageChanged(en)")));
    }

    void firmwareCheck_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("autoUpdate");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("newVersion");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("shown"); // title|text of each box
        QTest::addColumn<QString>("upload");    // uploadFirmware argument; "-" none
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("ended");   // the device work was ended without a question
        QTest::addColumn<bool>("flashed"); // what the plug-in's upload answers

        const QString fwFile = QStringLiteral("FWFILE");
        const QString unsupported =
            QStringLiteral("Otázka|Nalezen nepodporovaný firmware 1.0. Aktualizovat na 2.0?");
        const QString available = QStringLiteral("Informace|Firmware 1.0 bude aktualizován na 2.0");
        const QString upToDate = QStringLiteral("Informace|Firmware zařízení je aktuální");

        QTest::newRow("auto unsupported yes")
            << false << true << 0 << int(FirmwareUnsupported) << "2.0" << QStringList{"Yes"}
            << QStringList{unsupported} << "" << true << false << true;
        QTest::newRow("auto unsupported no, no new")
            << false << true << 0 << int(FirmwareUnsupported) << "" << QStringList{"No"}
            << QStringList{"Otázka|Nalezen nepodporovaný firmware 1.0. Aktualizovat?"} << "-" << true << false
            << true;
        QTest::newRow("auto available ok")
            << false << true << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"Ok"}
            << QStringList{available} << "" << true << false << true;
        QTest::newRow("auto available cancel")
            << false << true << 2 << int(FirmwareUpdateAvailable) << "" << QStringList{"Cancel"}
            << QStringList{"Informace|Firmware 1.0 bude aktualizován."} << "-" << false << true << true;
        QTest::newRow("auto up to date") << false << true << 0 << int(FirmwareUpToDate) << "2.0"
                                         << QStringList() << QStringList() << "-" << true << false << true;
        QTest::newRow("auto invalid file") << false << true << 0 << int(FirmwareFileInvalid) << "2.0"
                                           << QStringList() << QStringList() << "-" << true << false << true;
        // From the menu the box saying that no update server is set comes first.
        QTest::newRow("menu up to date")
            << true << true << 0 << int(FirmwareUpToDate) << "2.0" << QStringList{"Ok", "Ok"}
            << QStringList{upToDate} << "-" << true << false << true;
        QTest::newRow("menu invalid file")
            << true << true << 0 << int(FirmwareFileInvalid) << "2.0" << QStringList{"Ok", "Ok"}
            << QStringList{upToDate} << "-" << true << false << true;
        QTest::newRow("menu available cancel")
            << true << true << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"Ok", "Cancel"}
            << QStringList{available} << "-" << false << false << true;
        QTest::newRow("menu storno at the save question")
            << true << true << 2 << int(FirmwareUpToDate) << "2.0" << QStringList{"#stornoButton"}
            << QStringList() << "-" << false << false << true;
        QTest::newRow("menu without auto updates: file")
            << true << false << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"file:" + fwFile}
            << QStringList() << fwFile << true << false << true;
        QTest::newRow("menu without auto updates: cancelled")
            << true << false << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"reject"}
            << QStringList() << "-" << true << false << true;
        // A failed upload right after connecting: nothing of the unit was read, so the work ends
        // (its plug-in has said why) as a declined update does; from the menu the session stays.
        QTest::newRow("auto available ok, upload failed")
            << false << true << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"Ok"}
            << QStringList{available} << "" << false << true << false;
        QTest::newRow("auto unsupported yes, upload failed")
            << false << true << 0 << int(FirmwareUnsupported) << "2.0" << QStringList{"Yes"}
            << QStringList{unsupported} << "" << false << true << false;
        QTest::newRow("menu available ok, upload failed")
            << true << true << 0 << int(FirmwareUpdateAvailable) << "2.0" << QStringList{"Ok", "Ok"}
            << QStringList{available} << "" << true << false << false;
    }

    void firmwareCheck()
    {
        QFETCH(bool, fromMenu);
        QFETCH(bool, autoUpdate);
        QFETCH(int, state);
        QFETCH(int, check);
        QFETCH(QString, newVersion);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, shown);
        QFETCH(QString, upload);
        QFETCH(bool, result);
        QFETCH(bool, ended);
        QFETCH(bool, flashed);

        Host host;
        const QString firmwareFolder = core::machineDataFolder() + QStringLiteral("firmware");
        QVERIFY(QDir().mkpath(firmwareFolder));
        const QString fwFile = firmwareFolder + QStringLiteral("/kq.hex");
        QFile(fwFile).open(QIODevice::WriteOnly);
        answers.replaceInStrings(QStringLiteral("FWFILE"), fwFile);
        upload.replace(QStringLiteral("FWFILE"), fwFile);

        TestDeviceBehaviour b = plugin();
        b.configurationState = state;
        b.firmwareCheck = check;
        b.firmwareOld = QStringLiteral("1.0");
        b.firmwareNew = newVersion;
        b.uploadResult = flashed;
        host.install(QStringLiteral("a.so"), b);
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start(autoUpdate && !fromMenu);

        testsupport::ModalAnswerer answerer;
        bool returned = true;
        QPointer<QObject> root;
        QStringList log;
        if (fromMenu) {
            core.localDeviceSelected(record(Type, QStringLiteral("S1")));
            root = host.plugin();
            core.setAutoUpdate(autoUpdate);
            clearCallLog(root);
            script(answerer, answers);
            returned = core.checkFirmware();
            log = callLog(root);
        } else {
            // The automatic check runs inside the local connect; the root object may be gone afterwards.
            script(answerer, answers);
            QSignalSpy calls(core.pluginLoaders().at(0)->instance(), SIGNAL(callRecorded(QString)));
            core.localDeviceSelected(record(Type, QStringLiteral("S1")));
            for (const QList<QVariant>& args : qAsConst(calls))
                log << args.at(0).toString();
            returned = result; // the connect has no result of its own; "ended" below tells
        }
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer).filter(QRegularExpression("^(Otázka|Informace)")), shown);
        QCOMPARE(log.filter(QStringLiteral("uploadFirmware(")),
                 upload == QLatin1String("-")
                     ? QStringList()
                     : QStringList{QStringLiteral("uploadFirmware(") + upload + ')'});
        QCOMPARE(returned, result);
        QCOMPARE(host.hub->calls.contains(QStringLiteral("close(0,1)")), ended);
        QCOMPARE(core.isFirmwareDeclined(), ended);
        if (!fromMenu) {
            // The stored configuration follows the check unless the work was ended.
            QCOMPARE(log.filter(QStringLiteral("loadConfiguration(")).size(), ended ? 0 : 1);
        } else if (!autoUpdate || state == 2) {
            QCOMPARE(log.filter(QStringLiteral("checkFirmware(")).size(), 0);
        }
    }

    // A firmware update declined right after connecting keeps the next search from connecting by
    // itself; the one after that connects again.
    void declinedFirmwareStopsTheNextAutoconnect()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.devices = {{record(Type, QStringLiteral("S1")), 0}};
        b.firmwareCheck = FirmwareUpdateAvailable;
        b.firmwareOld = QStringLiteral("1.0");
        host.install(QStringLiteral("a.so"), b);
        host.settings.setValue(QStringLiteral("autoconnect"), true);

        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Cancel);
        core::Core& core = host.start(true); // the automatic search connects the single device
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(host.hub->calls.contains(QStringLiteral("close(0,1)")));
        QVERIFY(host.hub->dialogVisible);
        QVERIFY(core.isFirmwareDeclined());
        settle();

        QObject* fresh = core.pluginLoaders().at(0)->instance();
        QCOMPARE(core.searchLocalDevices(), 1);
        QCOMPARE(callCount(fresh, QStringLiteral("connectDevice")), 0);
        QVERIFY(!core.isFirmwareDeclined());

        answerer.press(QMessageBox::Ok);
        core.searchLocalDevices();
        QVERIFY(answerer.allAnswered());
        QCOMPARE(callCount(host.plugin(), QStringLiteral("connectDevice")), 1);
    }

    // Once the program has decided to end, a save answer still on its way starts no new read of
    // the unit (its loader would run the event loop into the windows being taken down).
    void noReadAfterTheProgramDecidedToQuit()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        QVERIFY(root);
        QVERIFY(QMetaObject::invokeMethod(root, "emitRequestConfigurationLoad"));
        QCOMPARE(callCount(root, QStringLiteral("loadConfiguration")), 2);

        core.quit();
        QVERIFY(QMetaObject::invokeMethod(root, "emitRequestConfigurationLoad"));
        QCOMPARE(callCount(root, QStringLiteral("loadConfiguration")), 2);
        // The quit request outside the main loop: spent here so that later loops still run.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
    }

    // However many device works came before, each host signal reaches its receiver once, and one
    // device-type pick starts one device work.
    void oneConnectionPerSignalAfterSeveralSessions()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin(true));
        core::Core& core = host.start(true);
        for (int i = 0; i < 3; ++i) {
            core.offlineDeviceTypeSelected(Type);
            QVERIFY(host.plugin());
            QMetaObject::invokeMethod(host.plugin(), "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
            QVERIFY(!host.plugin());
            settle();
        }
        // Type lists shown and left without a pick, in both flows.
        core.remotePathSelected(QString());
        core.offlineConfigurationSelected(QString());
        core.offlineConfigurationSelected(QString());
        QVERIFY(host.hub->calls.contains(QStringLiteral("showDeviceTypes(KQ-TEST)")));
        host.hub->calls.clear();
        emit host.hub->remoteDeviceTypeSelected(Type);
        QObject* root = host.plugin();
        QVERIFY(root);
        QCOMPARE(host.hub->count(QStringLiteral("setWidget")), 1);
        QCOMPARE(host.hub->calls.filter(QStringLiteral("askRemoteAccess")).size(), 0);
        QCOMPARE(core.currentSource(), SourceOffline);
        // The pick is spent: another one reaches nobody.
        emit host.hub->remoteDeviceTypeSelected(Type);
        QCOMPARE(host.hub->count(QStringLiteral("setWidget")), 1);

        clearCallLog(root);
        host.hub->calls.clear();
        testsupport::ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok).press(QMessageBox::Ok); // no update server set, then the firmware
        emit host.hub->checkFirmware();
        QVERIFY(answerer.allAnswered());
        QCOMPARE(callCount(root, QStringLiteral("checkFirmware")), 1);
        emit host.hub->exportHistorySelected();
        QCOMPARE(callCount(root, QStringLiteral("exportHistory")), 1);

        const QList<QPair<const char*, QString>> relays = {
            {"emitFlashIndicator", QStringLiteral("flashIndicator")},
            {"emitShowInstallationInfo", QStringLiteral("showInstalationInfoDialog")},
            {"emitRequestConfigurationLoad", QString()},
        };
        for (const auto& relay : relays)
            QVERIFY(QMetaObject::invokeMethod(root, relay.first));
        QMetaObject::invokeMethod(root, "emitEnableReload", Q_ARG(bool, true));
        QMetaObject::invokeMethod(root, "emitSetLoaderMax", Q_ARG(int, 5));
        QMetaObject::invokeMethod(root, "emitSetLoaderTimer", Q_ARG(int, 1000));
        QMetaObject::invokeMethod(root, "emitInputStates",
                                  Q_ARG(QList<IoState>, QList<IoState>{IoStateActive}));
        QMetaObject::invokeMethod(root, "emitConnectionStateChanged",
                                  Q_ARG(ConnectionState, ConnectionLocal));
        QMetaObject::invokeMethod(root, "emitHistoryAvaliable", Q_ARG(bool, true));
        for (const QString& call :
             {QStringLiteral("flashIndicator"), QStringLiteral("showInstalationInfoDialog"),
              QStringLiteral("enableReload"), QStringLiteral("setLoaderMax"),
              QStringLiteral("setLoaderTimer"), QStringLiteral("updateInputs"),
              QStringLiteral("setConnectionState(1)"), QStringLiteral("enableHistoryExport")})
            QVERIFY2(host.hub->count(call) == 1, qPrintable(call));
        QCOMPARE(callCount(root, QStringLiteral("loadConfiguration")), 1);
    }
};

MORVANE_TEST_MAIN(TestDeviceWork)
#include "tst_devicework.moc"
