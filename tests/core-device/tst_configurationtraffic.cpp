/*
 * Follows a configuration between the plug-in, its database file and the unit: loading, saving,
 * reloading, leaving, import and export. A typical test installs a test plug-in, starts the
 * controller, selects a device and hands edited data to the plug-in. It then queues dialog
 * answers, sends one request to the controller and compares the database, the plug-in's call log
 * and the hub's records. The texts "stored", "old", "edited" and "other" differ on purpose,
 * because the text found in a file tells which write reached it last.
 */
#include "databasearchive.h"
#include "devicetestsupport.h"
#include "plainfileaccess.h"
#include "testenvironment.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace devicetest;

namespace {

const QString Type = QStringLiteral("KQ-TEST");
// What the database holds when the device is selected, and so the first data the plug-in is given.
const QString StoredJson = QStringLiteral("{\"stored\":1}");
const QString TextFilter = QStringLiteral("Text (*.txt)");
const QString AnyFilter = QStringLiteral("Vše (*)");
// 600 000 ms are ten minutes, far beyond the length of a test, so the delayed end of the save does
// not arrive by itself and the test sends it when it wants.
constexpr int UnitNeverAnswersMs = 600000;

// The behaviour shared by the tests, which change single fields before installing it. The order of
// the filters matters: the specific one stands before the catch-all, and the import rows rely on
// that.
TestDeviceBehaviour plugin()
{
    TestDeviceBehaviour b;
    b.deviceType = Type;
    b.importFilters = QStringList{TextFilter, AnyFilter};
    return b;
}

} // namespace

class TestConfigurationTraffic : public QObject
{
    Q_OBJECT

    QString lockedFolder;

public slots:
    // Once the plug-in is asked to write, the database's folder can no longer be written.
    void lockFolder(const QString& call)
    {
        // Acts on this one call, so the steps of the save before it still find a writable folder.
        // Reading and entering stay allowed, which keeps the old database readable. The slot is
        // public because Qt Test runs private slots as tests of their own.
        if (call == QLatin1String("saveConfigurationToDevice()"))
            QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

private slots:
    // A registered database whose file is gone: the plug-in gets empty data, the entry is dropped
    // and no database is shown as in use.
    void registeredFileGone()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        // Registers a path at which no file was ever created, which is how a database deleted by
        // the user looks to the controller.
        host.settings.setValue(QStringLiteral("Configurations/S2"), host.path(QStringLiteral("gone.kqb")));
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S2")));
        // The logged arguments are the data, a flag that is true for an import, and the import
        // filter. Here the data and the filter are empty.
        QCOMPARE(callLog(host.plugin()).filter(QStringLiteral("loadConfiguration(")),
                 QStringList{QStringLiteral("loadConfiguration(,false,)")});
        QVERIFY(!host.settings.contains(QStringLiteral("Configurations/S2")));
        QCOMPARE(host.hub->configurationPath, QString());
    }

    void save_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("saveAs");
        // An empty answer means that no dialog is expected. Other values are names of buttons in
        // the import question.
        QTest::addColumn<QString>("answer"); // import question button, "new" (choose a new file), "cancel"
        QTest::addColumn<QString>("inDatabase"); // s1.kqb afterwards
        QTest::addColumn<bool>("newFile");       // new.kqb written
        QTest::addColumn<QString>("writeOp");

        QTest::newRow("save") << 0 << false << ""
                              << "{\"edited\":1}" << false << "saveConfigurationToDevice()";
        QTest::newRow("save as asks for a file") << 0 << true << "new"
                                                 << "{\"old\":1}" << true << "saveConfigurationToDevice()";
        // Cancelling the file dialog gives up the database part only: s1.kqb keeps "old", no new
        // file appears and the unit is still written.
        QTest::newRow("save as cancelled still writes the device")
            << 0 << true << "cancel"
            << "{\"old\":1}" << false << "saveConfigurationToDevice()";
        // Starting on tab 2 brings up the import question, whose button decides whether the
        // database is written along with the unit.
        QTest::newRow("import view: device only") << 2 << false << "toDeviceButton"
                                                  << "{\"old\":1}" << false << "saveConfigurationToDevice()";
        QTest::newRow("import view: database and device")
            << 2 << false << "toDeviceAndDatabaseButton"
            << "{\"edited\":1}" << false << "saveConfigurationToDevice()";
        // Nothing is written at all, yet the plug-in is told so and the save still ends with its
        // done signal.
        QTest::newRow("import view: storno") << 2 << false << "stornoButton"
                                             << "{\"old\":1}" << false << "configurationWasNotSaved()";
    }

    void save()
    {
        QFETCH(int, tab);
        QFETCH(bool, saveAs);
        QFETCH(QString, answer);
        QFETCH(QString, inDatabase);
        QFETCH(bool, newFile);
        QFETCH(QString, writeOp);

        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        // Stored before the start, so the file is already registered for S1 when the device is
        // selected and the plug-in is loaded from it.
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString()); // the user's edits
        // Replaces the file behind the controller's back. The plug-in holds "edited" and had read
        // "stored", so finding "old" afterwards proves that the save left the file alone.
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), QStringLiteral("{\"old\":1}"));
        // Set directly, without showImportView(), so the controller gets no view change and only
        // finds this tab when it asks.
        host.hub->tab = tab;
        host.hub->installationRecord.installerName = QStringLiteral("Jan Novák");
        // Selecting the device has already logged calls on both sides; from here on the logs hold
        // the save alone.
        clearCallLog(root);
        host.hub->calls.clear();

        const QString fresh = host.path(QStringLiteral("new.kqb"));
        testsupport::ModalAnswerer answerer;
        // The answers are queued before the request, because the dialogs block inside it. The new
        // file's name is never registered or created beforehand, so its choice raises no replace
        // question.
        if (answer == QLatin1String("new"))
            answerer.chooseFile(fresh);
        else if (answer == QLatin1String("cancel"))
            answerer.reject();
        else if (!answer.isEmpty())
            answerer.run(clickButton(answer));
        // The signal is named by text because the plug-in is loaded at run time and is known here
        // only as a QObject.
        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
        core.configurationSaveRequest(saveAs);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

        QCOMPARE(host.storedJson(db), inDatabase.toUtf8());
        QCOMPARE(QFileInfo::exists(fresh), newFile);
        if (newFile) {
            QCOMPARE(host.storedJson(fresh), QByteArray("{\"edited\":1}"));
            QCOMPARE(host.hub->configurationPath, fresh);
            // The installation record comes from the hub, not from the plug-in, and must end up in
            // the same file as the configuration.
            Installation stored;
            core::Configuration::readFile(host.settings, fresh, false, true, nullptr, &stored);
            QCOMPARE(stored.installerName, QStringLiteral("Jan Novák"));
        }
        // Compares the last entry, so nothing may follow the write, or the notice that nothing was
        // saved, in the plug-in's log.
        QCOMPARE(callLog(root).last(), writeOp);
        // One end signal in each row, also after a cancelled dialog or Storno.
        QCOMPARE(done.count(), 1);
    }

    // Prepared, written to the unit, and stored only once the plug-in says the unit took it: a
    // refused write leaves the file as it was, and a new file never appears.
    void unitsAnswerDecidesTheRecord_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("inDatabase"); // s1.kqb afterwards
        QTest::addColumn<bool>("newFile");       // new.kqb left

        // When saving as a new file, s1.kqb keeps "old" whatever the unit answers; the answer then
        // shows only in whether new.kqb exists.
        QTest::newRow("taken") << true << false << "{\"edited\":1}" << false;
        QTest::newRow("refused") << false << false << "{\"old\":1}" << false;
        QTest::newRow("refused, new file") << false << true << "{\"old\":1}" << false;
        QTest::newRow("taken, new file") << true << true << "{\"old\":1}" << true;
    }

    void unitsAnswerDecidesTheRecord()
    {
        QFETCH(bool, taken);
        QFETCH(bool, saveAs);
        QFETCH(QString, inDatabase);
        QFETCH(bool, newFile);

        Host host;
        TestDeviceBehaviour b = plugin();
        b.writeTaken = taken;
        // Makes the request return before the unit has answered, which opens the gap in which the
        // checks below look at the disk.
        b.saveDoneLater = true; // the unit answers after the store, as a real link does
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), QStringLiteral("{\"old\":1}"));
        // Raw bytes show more than the configuration text: a rewrite that altered only the device
        // or installation details would be noticed too.
        const QByteArray before = core::Configuration::readRawFile(db);
        host.hub->configurationPath = db;
        host.hub->installationRecord.installerName = QStringLiteral("Jan Novák");
        // Changed in the running plug-in only. It may reach the file together with a save the unit
        // took, and must not get there after a refusal.
        core.currentDevice()->deviceInfo()->vorx.rk = QStringLiteral("ABCD-EFGHIJ-KLMNO");
        const QString fresh = host.path(QStringLiteral("new.kqb"));
        testsupport::ModalAnswerer answerer;
        if (saveAs)
            answerer.chooseFile(fresh);

        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
        core.configurationSaveRequest(saveAs);
        // Asked to write, not answered: nothing of the save is on disk yet.
        QCOMPARE(callCount(root, QStringLiteral("saveConfigurationToDevice")), 1);
        QCOMPARE(core::Configuration::readRawFile(db), before);
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S1")).toString(), db);
        // Runs the event loop until the delayed answer comes, so the checks of the untouched disk
        // have to stand before this line.
        QVERIFY(done.wait());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

        QCOMPARE(host.storedJson(db), inDatabase.toUtf8());
        // After a refusal the file is the same byte for byte, so neither the changed remote access
        // nor the installer's name has slipped into it.
        if (!taken)
            QCOMPARE(core::Configuration::readRawFile(db), before);
        QCOMPARE(QFileInfo::exists(fresh), newFile);
        // The registration and the path shown move to the new file only when it was really
        // written. With "refused, new file" both still point to s1.kqb.
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S1")).toString(), newFile ? fresh : db);
        QCOMPARE(host.hub->configurationPath, newFile ? fresh : db);
        // Saving over the same file also has to store what the configuration text does not
        // contain: the remote access data and the installation record.
        if (!saveAs && taken) {
            DeviceInfo stored;
            Installation installation;
            core::Configuration::readFile(host.settings, db, false, true, &stored, &installation);
            QCOMPARE(installation.installerName, QStringLiteral("Jan Novák"));
            QCOMPARE(stored.vorx.rk, QStringLiteral("ABCD-EFGHIJ-KLMNO"));
        }
    }

    // Taken once, and what follows: a read of the stored configuration before the save ends (the
    // KQ-57K reads the unit again after a local save) gets the new record; a second taken signal,
    // one after the end, or a taken that comes when no write was asked stores nothing.
    void takenRecordIsWhatTheNextReadGets()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        // The unit takes the data during the request while the end of the save is held back, so
        // the save stays open for the steps that follow.
        b.takenAtOnce = true;
        b.saveDoneLater = true;
        b.saveDoneDelayMs = UnitNeverAnswersMs;
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());
        clearCallLog(root);

        core.configurationSaveRequest(false);
        // Already stored although the save has not ended: the taken signal triggers the write, not
        // the done signal.
        QCOMPARE(host.storedJson(db), QByteArray("{\"edited\":1}"));
        // The plug-in asks for its stored configuration in the middle of the save. The log was
        // cleared above, so the single entry expected next is this reading.
        QMetaObject::invokeMethod(root, "emitRequestConfigurationLoad");
        QCOMPARE(callLog(root).filter(QStringLiteral("loadConfiguration(")),
                 QStringList{QStringLiteral("loadConfiguration({\"edited\":1},false,)")});

        // The same save taken again after the file changed meanwhile: nothing is written twice.
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), QStringLiteral("{\"other\":1}"));
        // Each stray signal is preceded by a file content the controller did not write. If the
        // record were stored again, "edited" would replace "other".
        QMetaObject::invokeMethod(root, "emitConfigurationTaken");
        QCOMPARE(host.storedJson(db), QByteArray("{\"other\":1}"));
        // Ends the save by hand. The taken signal after it belongs to no open save and must not
        // write either.
        QMetaObject::invokeMethod(root, "emitConfigurationSaveDone");
        QMetaObject::invokeMethod(root, "emitConfigurationTaken");
        QCOMPARE(host.storedJson(db), QByteArray("{\"other\":1}"));

        // A save store-only by the host (the leave question's road) never waits for a taken signal,
        // and one arriving afterwards does not write its record again.
        b.configurationState = AccessCodeChanged;
        b.saveDoneLater = false;
        // Changes the plug-in that is already running. Editing b alone would do nothing, since
        // install() had turned it into text.
        QVERIFY(setBehaviour(root, b));
        core.currentDevice()->loadConfiguration("{\"silent\":1}", false, QString());
        // No dialog answers are queued in this test, so leaving in this state is expected to store
        // without asking.
        QVERIFY(core.askSaveBeforeLeave());
        QCOMPARE(host.storedJson(db), QByteArray("{\"silent\":1}"));
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), QStringLiteral("{\"other\":2}"));
        QMetaObject::invokeMethod(root, "emitConfigurationTaken");
        QCOMPARE(host.storedJson(db), QByteArray("{\"other\":2}"));
    }

    // Save as onto another unit's database, replace confirmed, and the unit refuses: that file stays
    // byte for byte, nothing of this save (remote access, installation record) in it.
    void refusedSaveOntoAnotherUnitsDatabase()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.writeTaken = false;
        b.saveDoneLater = true;
        host.install(QStringLiteral("a.so"), b);
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        const QString other = host.path(QStringLiteral("s9.kqb"));
        {
            // The second unit's database gets its own remote access data and installer, so
            // anything leaking in from S1's save would alter the file.
            DeviceInfo s9 = record(Type, QStringLiteral("S9"));
            s9.vorx.rk = QStringLiteral("ZZZZ-ZZZZZZ-ZZZZZ");
            s9.vorx.phone = QStringLiteral("+420999");
            Installation place;
            place.installerName = QStringLiteral("Petr Malý");
            // Lives in an inner block, so this answerer is gone before the one for the tested save
            // is created.
            testsupport::ModalAnswerer answerer;
            answerer.chooseFile(other);
            // Calls save() directly because storeDatabase() would write an empty installation
            // record.
            QVERIFY(core::Configuration::save(host.settings, s9, QStringLiteral("{\"s9\":1}"), place, true));
        }
        const QByteArray before = core::Configuration::readRawFile(other);
        QVERIFY(!before.isEmpty());

        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());
        core.currentDevice()->deviceInfo()->vorx.rk = QStringLiteral("ABCD-EFGHIJ-KLMNO");
        host.hub->installationRecord.installerName = QStringLiteral("Jan Novák");

        testsupport::ModalAnswerer answerer;
        answerer.chooseFile(other).press(QMessageBox::Yes); // the file dialog's replace question
        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
        core.configurationSaveRequest(true);
        QVERIFY(done.wait());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        // The file dialog and its replace question, nothing more: the controller shows no box of
        // its own for the refusal.
        QCOMPARE(answerer.records().size(), 2);

        QCOMPARE(core::Configuration::readRawFile(other), before);
        QCOMPARE(host.hub->configurationPath, host.path(QStringLiteral("s1.kqb"))); // this unit's, as before
        // Choosing S9's file must not move any registration. Both units keep the file they had,
        // since the save onto it was never carried out.
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S9")).toString(), other);
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S1")).toString(),
                 host.path(QStringLiteral("s1.kqb")));
    }

    // The unit took the save but the database cannot be written (its folder became read-only
    // meanwhile): one box says that the unit has the configuration and the file keeps its record.
    void failedWriteAfterTheUnitTookItIsTold_data()
    {
        QTest::addColumn<bool>("newFile");
        QTest::newRow("replaced file") << false;
        QTest::newRow("created file") << true;
    }

    void failedWriteAfterTheUnitTookItIsTold()
    {
        QFETCH(bool, newFile);
        Host host;
        TestDeviceBehaviour b = plugin();
        b.saveDoneLater = true;
        host.install(QStringLiteral("a.so"), b);
        // The databases get a folder of their own, so locking it leaves the settings file and the
        // plug-ins in the temporary folder writable.
        QVERIFY(QDir().mkpath(host.path(QStringLiteral("db"))));
        const QString db = host.storeDatabase(QStringLiteral("db/s1.kqb"), record(Type, "S1"), StoredJson);
        // The file the save is aimed at: the registered database itself, or a new name beside it
        // in the same folder.
        const QString written = newFile ? host.path(QStringLiteral("db/new.kqb")) : db;
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());

        const QString folder = host.path(QStringLiteral("db"));
        // The old permissions are kept to be put back after the save; a folder left read-only
        // could not be emptied when the temporary folder is removed.
        const QFileDevice::Permissions mode = QFile::permissions(folder);
        // Connected only now, after the database has been created, and disconnected once the save
        // has ended, so no other write meets the locked folder.
        QMetaObject::Connection lock =
            connect(root, SIGNAL(callRecorded(QString)), this, SLOT(lockFolder(QString)));
        lockedFolder = folder;
        testsupport::PlainFileAccess plain;
        testsupport::ModalAnswerer answerer;
        if (newFile)
            answerer.chooseFile(written);
        // Answers are used in the order of queuing: the file dialog comes first if there is one,
        // then the error box.
        answerer.press(QMessageBox::Ok);
        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
        core.configurationSaveRequest(newFile);
        QVERIFY(done.wait());
        disconnect(lock);
        QVERIFY(QFile::setPermissions(folder, mode));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        // Takes the last entry, because with a new file the file dialog has left a record before
        // the error box.
        QCOMPARE(
            boxes(answerer).constLast(),
            QStringLiteral("Chyba|Zařízení konfiguraci přijalo, ale do databáze %1 ji nebylo možné uložit. "
                           "Databáze obsahuje předchozí záznam.")
                .arg(QDir::toNativeSeparators(written)));
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
        // The replaced file still exists with its old record, while a new file must not be left
        // behind, not even an empty one.
        QCOMPARE(QFileInfo::exists(written), !newFile);
        // The registration stays with s1.kqb in both rows, as the new file was never completed.
        QCOMPARE(host.settings.value(QStringLiteral("Configurations/S1")).toString(), db);
    }

    // A database written under another password is told of once in a device work, not at every
    // reading of the unit.
    void passwordMismatchToldOnce()
    {
        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        const QString db = host.path(QStringLiteral("s1.kqb"));
        core::DatabaseArchive::Content content;
        // Type and serial number match the selected unit, so the password is the only thing that
        // does not fit.
        content.info = "{\"type\":\"KQ-TEST\",\"serial_number\":\"S1\"}";
        content.dataName = QStringLiteral("1");
        content.data = StoredJson.toUtf8();
        // Written through the archive class, because there the password can be chosen freely. This
        // also skips the registration, which the next line makes up for.
        QVERIFY(core::DatabaseArchive::writeFile(db, content, "another"));
        host.settings.setValue(QStringLiteral("Configurations/S1"), db);

        testsupport::ModalAnswerer answerer;
        // One answer is queued for three readings; a second box would not be covered by it.
        answerer.press(QMessageBox::Ok);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        core.loadConfiguration();
        core.loadConfiguration();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), 1);
        QVERIFY(answerer.records().at(0).text.startsWith(QStringLiteral("Heslo databáze neodpovídá")));
        // Selecting the device reads once and the two explicit calls once each, which makes three.
        // The plug-in is called each time, also when the box is no longer shown.
        QCOMPARE(callLog(host.plugin()).filter(QStringLiteral("loadConfiguration(")).size(), 3);
    }

    // A save on leaving that the unit refused keeps the user with the edits; the question comes
    // again on the next try.
    void refusedSaveOnLeavingStays()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.writeTaken = false;
        b.configurationState = Changed;
        host.install(QStringLiteral("a.so"), b);
        const QString db = host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        core.currentDevice()->loadConfiguration("{\"edited\":1}", false, QString());

        testsupport::ModalAnswerer answerer;
        // Only the first question is answered here. The second answer is queued later, so the
        // checks in between see the state right after the refusal.
        answerer.run(clickButton(QStringLiteral("saveButton")));
        // False keeps the user in the device work: the unit refused the save, so going on would
        // lose the edits.
        QVERIFY(!core.askSaveBeforeLeave());
        QCOMPARE(host.storedJson(db), StoredJson.toUtf8());
        answerer.run(clickButton(QStringLiteral("ignoreButton")));
        // Ignoring the changes lets the user leave without another attempt to write.
        QVERIFY(core.askSaveBeforeLeave());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(host.hub->calls.filter(QStringLiteral("askSaveChanges")).size(), 2);
    }

    // "Načti" over marked edits asks first, as leaving does: Storno keeps them, Ignorovat reads
    // again, and a save answer saves (a save ends with the plug-in's own reading of the unit).
    void reloadAsksAboutMarkedEdits_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("button"); // empty: no question expected
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("saved");

        QTest::newRow("nothing marked") << 0 << "" << true << false;
        // Data that is merely not stored in the database does not count as an edit, so a reload
        // goes through without a question.
        QTest::newRow("only not stored") << int(NotStored) << "" << true << false;
        QTest::newRow("changed: storno") << int(Changed) << "stornoButton" << false << false;
        QTest::newRow("changed: ignore") << int(Changed) << "ignoreButton" << true << false;
        // The controller sends no reading of its own after a save, hence no load is expected in
        // this row.
        QTest::newRow("changed: save") << int(Changed | NotStored) << "saveButton" << false << true;
        QTest::newRow("invalid: ignore") << int(Invalid) << "ignoreButton" << true << false;
    }

    void reloadAsksAboutMarkedEdits()
    {
        QFETCH(int, state);
        QFETCH(QString, button);
        QFETCH(bool, loaded);
        QFETCH(bool, saved);

        Host host;
        TestDeviceBehaviour b = plugin();
        b.configurationState = state;
        host.install(QStringLiteral("a.so"), b);
        host.storeDatabase(QStringLiteral("s1.kqb"), record(Type, "S1"), StoredJson);
        core::Core& core = host.start();
        core.localDeviceSelected(record(Type, QStringLiteral("S1")));
        QObject* root = host.plugin();
        // Selecting the device has already loaded a configuration once; with that entry left in,
        // the count of loads below would be one too high.
        clearCallLog(root);
        host.hub->calls.clear();

        testsupport::ModalAnswerer answerer;
        if (!button.isEmpty())
            answerer.run(clickButton(button));
        core.reloadConfiguration();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        // The question gets the complete set of flags, not just the one that caused it: Changed
        // and NotStored together arrive as their combined number.
        QCOMPARE(host.hub->calls.filter(QStringLiteral("askSaveChanges")),
                 button.isEmpty() ? QStringList()
                                  : QStringList{QStringLiteral("askSaveChanges(%1)").arg(state)});
        QCOMPARE(callCount(root, QStringLiteral("loadConfiguration")), loaded ? 1 : 0);
        QCOMPARE(callCount(root, QStringLiteral("saveConfigurationToDevice")), saved ? 1 : 0);
    }

    void import_data()
    {
        // The first entry answers the warning, the second is the file's name and the third the
        // filter. A row with "No" ends there, because no file dialog follows.
        QTest::addColumn<QStringList>("dialogs"); // answers: Yes/No of the warning, then the file and filter
        QTest::addColumn<int>("startTab");
        QTest::addColumn<QString>("loaded"); // expected loadConfiguration entry; empty: none
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("declined") << QStringList{"No"} << 0 << "" << QStringList();
        QTest::newRow("database") << QStringList{"Yes", "same.kqb", ""} << 0
                                  << "loadConfiguration({\"imported\":1},true,)" << QStringList();
        // The import tab is open from the start, so the hub reports no tab change. The plug-in
        // must still be told once to show the import.
        QTest::newRow("database while the import shows")
            << QStringList{"Yes", "same.kqb", ""} << 2 << "loadConfiguration({\"imported\":1},true,)"
            << QStringList();
        QTest::newRow("database of another type")
            << QStringList{"Yes", "other.kqb", ""} << 0 << ""
            << QStringList{"Varování|Vybrané nastavení neodpovídá stávajícímu "
                           "typu zařízení!"};
        QTest::newRow("foreign file with its filter")
            << QStringList{"Yes", "conf.txt", TextFilter} << 0
            << "loadConfiguration(raw text,true," + TextFilter + ")" << QStringList();
        // The database suffix is matched with its case, so this name goes to the plug-in as raw
        // text. Only the catch-all filter fits it.
        QTest::newRow("upper-case KQB is foreign")
            << QStringList{"Yes", "BIG.KQB", AnyFilter} << 0
            << "loadConfiguration(raw text,true," + AnyFilter + ")" << QStringList();
        // EMPTY and INFOONLY hold the place of full paths, which are not known until the test has
        // its temporary folder.
        QTest::newRow("unreadable file") << QStringList{"Yes", "empty.txt", TextFilter} << 0 << ""
                                         << QStringList{"Chyba|Soubor nelze přečíst EMPTY"};
        // The file's name picks the reader, whatever filter the dialog showed.
        QTest::newRow("foreign file under the database filter")
            << QStringList{"Yes", "conf.txt", QStringLiteral("Databáze Morvane (*.kqb)")} << 0
            << "loadConfiguration(raw text,true," + TextFilter + ")" << QStringList();
        // conf.txt fits both plug-in filters. The text filter comes first in the list and is the
        // one passed on, although the dialog showed the catch-all.
        QTest::newRow("foreign file under the catch-all filter")
            << QStringList{"Yes", "conf.txt", AnyFilter} << 0
            << "loadConfiguration(raw text,true," + TextFilter + ")" << QStringList();
        // A proper database file that holds the device details and no configuration; it is
        // reported like a file that cannot be read.
        QTest::newRow("database without a configuration")
            << QStringList{"Yes", "infoonly.kqb", ""} << 0 << ""
            << QStringList{"Chyba|Soubor nelze přečíst INFOONLY"};
    }

    void import()
    {
        QFETCH(QStringList, dialogs);
        QFETCH(int, startTab);
        QFETCH(QString, loaded);
        QFETCH(QStringList, warnings);

        Host host;
        host.install(QStringLiteral("a.so"), plugin());
        // Stored without a serial number, so the file is not registered for any unit and can be
        // reached only through the import dialog.
        host.storeDatabase(QStringLiteral("same.kqb"), record(Type, QString()),
                           QStringLiteral("{\"imported\":1}"));
        host.storeDatabase(QStringLiteral("other.kqb"), record(QStringLiteral("KQ-OTHER"), QString()),
                           QStringLiteral("{\"other\":1}"));
        for (const QString& name : {QStringLiteral("conf.txt"), QStringLiteral("BIG.KQB")}) {
            QFile f(host.path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("raw text");
        }
        // Opening for writing creates the file; the temporary object closes it at once, which
        // leaves it with no content.
        QFile(host.path(QStringLiteral("empty.txt"))).open(QIODevice::WriteOnly);
        warnings.replaceInStrings(QStringLiteral("EMPTY"), host.path(QStringLiteral("empty.txt")));
        QVERIFY(core::Configuration::writeInfoArchive(host.path(QStringLiteral("infoonly.kqb")),
                                                      record(Type, QString()), Installation()));
        warnings.replaceInStrings(QStringLiteral("INFOONLY"), host.path(QStringLiteral("infoonly.kqb")));

        core::Core& core = host.start();
        // Works with a device type and no unit, since the import needs only the plug-in.
        core.offlineDeviceTypeSelected(Type);
        QObject* root = host.plugin();
        host.hub->tab = startTab;
        clearCallLog(root);
        host.hub->calls.clear();

        testsupport::ModalAnswerer answerer;
        answerer.press(dialogs.at(0) == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No);
        if (dialogs.size() > 1)
            answerer.chooseFile(host.path(dialogs.at(1)), dialogs.at(2));
        // One OK for each expected box. A row without warnings queues none, so an unexpected box
        // would not be covered.
        for (int i = 0; i < warnings.size(); ++i)
            answerer.press(QMessageBox::Ok);
        core.configurationImportRequested();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));

        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Varování"));
        QCOMPARE(answerer.records().at(0).text,
                 QStringLiteral("Import nahradí současnou konfiguraci. Pokračovat?"));
        // The program's own database filter comes first, followed by the plug-in's filters in the
        // order the plug-in gives them.
        if (dialogs.size() > 1)
            QCOMPARE(answerer.records().at(1).nameFilters,
                     (QStringList{QStringLiteral("Databáze Morvane (*.kqb)"), TextFilter, AnyFilter}));
        // Skips the warning and the file dialog. A declined import has a single record, so the
        // remainder is empty, as its row expects.
        QCOMPARE(boxes(answerer).mid(2), warnings);

        const QStringList log = callLog(root);
        // The opening bracket keeps other calls whose names merely begin alike out of the result.
        QCOMPARE(log.filter(QStringLiteral("loadConfiguration(")),
                 loaded.isEmpty() ? QStringList() : QStringList{loaded});
        // An import that was declined or failed must leave no trace: the import view is neither
        // enabled nor shown.
        if (loaded.isEmpty()) {
            QVERIFY(!host.hub->calls.contains(QStringLiteral("enableImport(1)")));
            QVERIFY(!log.contains(QStringLiteral("showImport()")));
        } else {
            QVERIFY(host.hub->calls.contains(QStringLiteral("enableImport(1)")));
            QCOMPARE(log.count(QStringLiteral("showImport()")), 1);
            // The import view ends up in front whichever tab the row started on.
            QCOMPARE(host.hub->tab, 2);
        }
    }

    void exportThroughThePlugin()
    {
        Host host;
        TestDeviceBehaviour b = plugin();
        b.exportFilters = QStringList{QStringLiteral("Csv (*.csv)")};
        host.install(QStringLiteral("a.so"), b);
        core::Core& core = host.start();
        core.offlineDeviceTypeSelected(Type);
        // Export becomes available as soon as a plug-in that offers an export filter is chosen,
        // even without a unit.
        QVERIFY(host.hub->calls.contains(QStringLiteral("enableExport(1)")));
        QObject* root = host.plugin();

        testsupport::ModalAnswerer answerer;
        // Two requests, two answers: the first file dialog is cancelled and the second names a
        // file.
        answerer.reject().chooseFile(host.path(QStringLiteral("out.csv")));
        core.configurationExportRequested();
        // Checked between the requests, so a cancelled dialog is seen to lead to no export at all.
        QCOMPARE(callCount(root, QStringLiteral("exportConfiguration")), 0);
        core.configurationExportRequested();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        // The plug-in writes the file itself; the controller's part is to pass on the chosen path
        // unchanged.
        QVERIFY(callLog(root).contains(QStringLiteral("exportConfiguration(") +
                                       host.path(QStringLiteral("out.csv")) + ')'));
    }
};

MORVANE_TEST_MAIN(TestConfigurationTraffic)
#include "tst_configurationtraffic.moc"
