/*
 * Loads copies of the test plug-in and checks the binary contract between a host and a device
 * plug-in: the interface id, the single root object, the signal and slot signatures, and the
 * operations of Module::Device. Each test writes its wishes into a TestDeviceBehaviour, install()
 * puts a plug-in copy with that behaviour into the shared folder, and the loader returns the root
 * object. The test casts it to the interface, calls it, and compares answers, signals and the call
 * log. The root object is deleted through the interface at the end of a test.
 */
#include "contractsignals.h"
#include "device.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using testsupport::TestDeviceBehaviour;

using testsupport::callLog;
using testsupport::clearCallLog;

class TestPluginContract : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // A fresh copy under its own file name, so every test gets its own library and root object.
    QString install(const QString& fileName, const TestDeviceBehaviour& b = TestDeviceBehaviour())
    {
        // The behaviour travels to the plug-in as JSON text, not as an object, so a field counts
        // only if toJsonText() writes it.
        return testsupport::installTestPlugin(dir.path(), fileName, b.toJsonText());
    }

private slots:
    void initTestCase()
    {
        registerContractMetaTypes();
        QVERIFY(dir.isValid());
        // The plug-in has to be built before the tests run. A failure in initTestCase() skips all
        // of them, and the message shows the path that was looked up.
        QVERIFY2(QFile::exists(testsupport::testPluginPath()), qPrintable(testsupport::testPluginPath()));
    }

    void loadsAndAnswersTheInterfaceId()
    {
        QPluginLoader loader(install("load.so"));
        // The id is read from the metadata, which QPluginLoader can do before instance() loads the
        // library and creates the object.
        QCOMPARE(loader.metaData().value("IID").toString(), QString("DEVICE"));
        QObject* root = loader.instance();
        QVERIFY2(root, qPrintable(loader.errorString()));

        void* device = root->qt_metacast("DEVICE");
        QVERIFY(device);
        // The interface is a second base class beside QObject, so its part of the object has
        // another address. A plain cast of the QObject address to Module::Device would call
        // through the wrong table; the pointer has to come from qt_metacast() or qobject_cast.
        QVERIFY(device != static_cast<void*>(root));
        // The class name and the interface id must lead to the same address.
        QCOMPARE(root->qt_metacast("Module::Device"), device);
        QCOMPARE(static_cast<void*>(qobject_cast<Module::Device*>(root)), device);
        QCOMPARE(root->qt_metacast(nullptr), nullptr);
        // An unknown name has to give null, because qobject_cast relies on that to report a type
        // that does not fit.
        QCOMPARE(root->qt_metacast("NOT-A-DEVICE"), nullptr);
        // The host reaches the QObject back from the interface.
        QCOMPARE(dynamic_cast<QObject*>(static_cast<Module::Device*>(device)), root);
        // Deleting through the interface destroys the whole object, so root and device are both
        // dangling after this line.
        delete qobject_cast<Module::Device*>(root);
    }

    void instanceFunctionKeepsOneRootObject()
    {
        QLibrary library(install("instance.so"));
        using InstanceFunction = QObject* (*)();
        // qt_plugin_instance is the function Qt's plug-in macro exports. Resolving it by name
        // shows the root object's lifetime without QPluginLoader in between.
        auto instance = reinterpret_cast<InstanceFunction>(library.resolve("qt_plugin_instance"));
        QVERIFY2(instance, qPrintable(library.errorString()));

        // QPointer turns null when its object is destroyed, which is how the deletion below is
        // observed.
        QPointer<QObject> first = instance();
        QVERIFY(first);
        QVERIFY(!first->parent());
        QCOMPARE(instance(), first.data());
        // The marker tells a new object from the old one even if the allocator hands out the same
        // address again, so comparing pointers would not be enough.
        first->setProperty("marker", true);

        delete qobject_cast<Module::Device*>(first.data()); // as the host does, through slot 0
        QVERIFY(!first);
        // Once the first object is gone, the next call has to create a new one instead of
        // returning the old address.
        QPointer<QObject> second = instance();
        QVERIFY(second);
        QVERIFY(!second->property("marker").isValid());
        QCOMPARE(instance(), second.data());
        delete qobject_cast<Module::Device*>(second.data());
    }

    void declaresEveryContractSignature()
    {
        QPluginLoader loader(install("signatures.so"));
        QObject* root = loader.instance();
        QVERIFY(root);
        const QMetaObject* meta = root->metaObject();
        using namespace Module::Signature;
        const char* signalSignatures[] = {showLoader,
                                          setLoaderTimer,
                                          setLoaderMax,
                                          setLoaderValue,
                                          inputStates,
                                          outputStates,
                                          connectionStateChanged,
                                          deviceInfoChanged,
                                          requestConfigurationSave,
                                          requestConfigurationLoad,
                                          configurationSaveDone,
                                          enableReload,
                                          enableHistory,
                                          enableImport,
                                          historyAvaliable,
                                          showInstallationInfo,
                                          flashIndicator,
                                          close,
                                          openVorx,
                                          sendToVorx,
                                          bulkDownloadToBeStarted,
                                          closeVorx,
                                          uploadBulk};
        // Connections made by string find a member by its normalized signature, so both sides are
        // compared in that form. indexOfSignal() gives -1 for a missing one, and the message then
        // names the signature.
        for (const char* s : signalSignatures)
            QVERIFY2(meta->indexOfSignal(QMetaObject::normalizedSignature(s)) >= 0, s);
        // uploadFirmware and checkFirmware are listed with and without their last argument. A
        // string connection needs the exact argument list, and moc registers a slot with a default
        // argument in both forms.
        const char* slotSignatures[] = {vorxOpenResult,
                                        vorxTalkRecieved,
                                        vorxBulkFileRecieved,
                                        vorxBulkFileUploaded,
                                        exportHistory,
                                        "uploadFirmware(QString)",
                                        "uploadFirmware()",
                                        "checkFirmware(QString&,QString&,QString)",
                                        "checkFirmware(QString&,QString&)"};
        for (const char* s : slotSignatures)
            QVERIFY2(meta->indexOfSlot(QMetaObject::normalizedSignature(s)) >= 0, s);
        delete qobject_cast<Module::Device*>(root);
    }

    // Every operation answers from the behaviour file and lands in the call log.
    void everyOperationAnswersAndIsRecorded()
    {
        // The values differ from one another, so an answer taken from the wrong field shows up in
        // the comparisons below.
        TestDeviceBehaviour b;
        b.deviceType = "KQ-T1";
        b.version = "0.0.0.035";
        b.listFirst = true;
        b.remoteCapable = true;
        b.requiresPhoneNumber = true;
        b.languageBlacklist = QStringList{"de"};
        b.info.vorx.enc = 3;
        b.connectResult = false;
        b.configurationState = AccessCodeChanged;
        b.firmwareCheck = FirmwareUpdateAvailable;
        b.firmwareOld = "1.0";
        b.firmwareNew = "1.1";
        b.uploadResult = false;
        b.importFilters = QStringList{"Soubory (*.cfg)"};
        b.exportFilters = QStringList{"CSV (*.csv)"};
        b.widgetObjectName = "pageFrame";
        b.configurationJson = R"({"a":1})";
        QPluginLoader loader(install("all.so", b));
        QObject* root = loader.instance();
        auto* d = qobject_cast<Module::Device*>(root);
        QVERIFY(d);
        QSignalSpy saved(root, SIGNAL(requestConfigurationSaveSignal(QString)));
        QSignalSpy saveDone(root, SIGNAL(configurationSaveDoneSignal()));

        // Reading the info field directly is no operation, so it leaves no entry in the log; the
        // deviceInfo() calls further down do.
        QCOMPARE(d->info.type, QString("KQ-T1"));
        QCOMPARE(d->info.vorx.enc, 3);
        // No devices were scripted, so the search ends with null.
        QVERIFY(!d->findConnected());
        // The host sets language as a plain field. The log shows the value at the time of the
        // call: "en" for createWidget(), "cs" for languageChanged().
        d->language = "en";
        QWidget* w = d->createWidget();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString("pageFrame"));
        // The caller owns the widget and deletes it before the device.
        delete w;
        d->loadStyle("/root/");
        // This text replaces the {"a":1} from the behaviour file, so the save request at the end
        // must hand out {"b":2}.
        d->loadConfiguration(R"({"b":2})", false, QString());
        d->disconnectDevice();
        // deviceInfo() returns a pointer to the live record, not to a copy. The serial number
        // written here therefore appears in the log of the next call as connectDevice(1,SN9).
        d->deviceInfo()->serialNumber = "SN9";
        QVERIFY(!d->connectDevice(SourceRemote));
        QCOMPARE(d->version(), QString("0.0.0.035"));
        QCOMPARE(d->deviceInfo(), &d->info);
        d->saveConfigurationToDevice();
        d->configurationWasNotSaved();
        d->language = "cs";
        d->languageChanged();
        d->showActual();
        d->showHistory();
        d->showImport();
        QVERIFY(d->isRemoteCapable());
        QVERIFY(d->requiresPhoneNumber());
        d->resetDevice();
        d->unusedSlot18(18);
        d->stopSearch();
        QCOMPARE(d->configurationState(), ConfigurationState(AccessCodeChanged));
        QCOMPARE(d->importFilters(), QStringList{"Soubory (*.cfg)"});
        QCOMPARE(d->exportFilters(), QStringList{"CSV (*.csv)"});
        QString oldOut, newOut;
        QCOMPARE(d->checkFirmware(oldOut, newOut, "/fw.bin"), FirmwareUpdateAvailable);
        // checkFirmware() returns the versions through its first two arguments, so they are read
        // only after the call above. Joining them checks both at once: "1.0" and "1.1" give
        // "1.0|1.1".
        QCOMPARE(oldOut + "|" + newOut, QString("1.0|1.1"));
        d->exportConfiguration("/out.csv");
        QVERIFY(d->listFirst());
        QCOMPARE(d->languageBlacklist(), QSet<QString>{"de"});
        QCOMPARE(d->deviceType(), QString("KQ-T1"));
        d->vorxTalkRecieved(QByteArray("\x01\xff", 2));
        d->vorxOpenResult(true);
        d->vorxBulkFileRecieved("A");
        d->vorxBulkFileUploaded(false);
        d->exportHistory();
        QVERIFY(!d->uploadFirmware(QString()));
        d->configurationSaveRequest();

        // The test runs no event loop of its own, so both signals must come from inside the calls.
        // One belongs to saveConfigurationToDevice(), as the "at once" row of
        // saveDoneComesAtOnceOrLater() shows.
        QCOMPARE(saveDone.count(), 2);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QString(R"({"b":2})"));
        // The whole log in call order, including calls made inside the checks, so adding, removing
        // or moving a call above means changing this list. Byte arrays are logged as hex: "A"
        // becomes 41.
        const QStringList expected = {"findConnected()",
                                      "createWidget(en)",
                                      "loadStyle(/root/)",
                                      R"(loadConfiguration({"b":2},false,))",
                                      "disconnectDevice()",
                                      "deviceInfo()",
                                      "connectDevice(1,SN9)",
                                      "version()",
                                      "deviceInfo()",
                                      "saveConfigurationToDevice()",
                                      "configurationWasNotSaved()",
                                      "languageChanged(cs)",
                                      "showActual()",
                                      "showHistory()",
                                      "showImport()",
                                      "isRemoteCapable()",
                                      "requiresPhoneNumber()",
                                      "resetDevice()",
                                      "unusedSlot18(18)",
                                      "stopSearch()",
                                      "configurationState()",
                                      "importFilters()",
                                      "exportFilters()",
                                      "checkFirmware(/fw.bin)",
                                      "exportConfiguration(/out.csv)",
                                      "listFirst()",
                                      "languageBlacklist()",
                                      "deviceType()",
                                      "vorxTalkRecieved(01ff)",
                                      "vorxOpenResult(true)",
                                      "vorxBulkFileRecieved(41)",
                                      "vorxBulkFileUploaded(false)",
                                      "exportHistory()",
                                      "uploadFirmware()",
                                      "configurationSaveRequest()"};
        QCOMPARE(callLog(root), expected);
        delete d;
    }

    void findConnectedFollowsTheScript()
    {
        TestDeviceBehaviour b;
        b.deviceType = "KQ-T2";
        // The type stays unset here and is filled from deviceType, so the device found below
        // reports "KQ-T2".
        TestDeviceBehaviour::FoundDevice first;
        first.info.serialNumber = "S1";
        first.info.accessCode = "1234";
        TestDeviceBehaviour::FoundDevice second;
        second.info.serialNumber = "S2";
        second.info.type = "OTHER";
        second.delayMs = 60000; // ended by stopSearch below
        b.devices = {first, second};
        QPluginLoader loader(install("search.so", b));
        auto* d = qobject_cast<Module::Device*>(loader.instance());
        QVERIFY(d);

        // The search hands out one scripted device per call. The test reads the result through the
        // pointer and does not delete it.
        const DeviceInfo* found = d->findConnected();
        QVERIFY(found);
        QCOMPARE(found->serialNumber, QString("S1"));
        QCOMPARE(found->type, QString("KQ-T2"));
        QCOMPARE(found->accessCode, QString("1234"));

        // The timer fires in this same thread, so the stop can only arrive if findConnected() runs
        // an event loop while it waits. If it blocked instead, the call would last the full 60
        // seconds.
        QTimer::singleShot(10, [d] { d->stopSearch(); });
        QVERIFY(!d->findConnected()); // the long wait ends on stopSearch
        found = d->findConnected();   // and the next call starts over
        QVERIFY(found);
        QCOMPARE(found->serialNumber, QString("S1"));
        delete d;
    }

    void saveDoneComesAtOnceOrLater_data()
    {
        QTest::addColumn<bool>("later");
        QTest::addColumn<int>("delayMs");
        // The rows cover a signal sent inside the call, one sent on the next turn of the event
        // loop, and one sent after a real delay.
        QTest::newRow("at once") << false << 0;
        QTest::newRow("zero timer") << true << 0;
        QTest::newRow("after a delay") << true << 30;
    }

    void saveDoneComesAtOnceOrLater()
    {
        QFETCH(bool, later);
        QFETCH(int, delayMs);
        TestDeviceBehaviour b;
        b.saveDoneLater = later;
        b.saveDoneDelayMs = delayMs;
        // The arguments make the names differ: save-0-0.so, save-1-0.so and save-1-30.so. Each row
        // thus loads its own library and behaviour.
        QPluginLoader loader(install(QString("save-%1-%2.so").arg(later).arg(delayMs), b));
        QObject* root = loader.instance();
        // The spy has to exist before the save, or the signal of the "at once" row would be
        // missed.
        QSignalSpy done(root, SIGNAL(configurationSaveDoneSignal()));
        qobject_cast<Module::Device*>(root)->saveConfigurationToDevice();
        // Checked before the event loop runs again, so a deferred signal cannot have arrived yet,
        // not even from a zero timer.
        QCOMPARE(done.count(), later ? 0 : 1);
        if (later)
            QVERIFY(done.wait(5000));
        // Exactly one signal in every row; 5000 ms is only the upper limit of the wait above.
        QCOMPARE(done.count(), 1);
        delete qobject_cast<Module::Device*>(root);
    }

    // Two copies stand for two plug-ins of one type: separate root objects and behaviours.
    void copiesAreSeparatePlugins()
    {
        TestDeviceBehaviour older;
        older.version = "1.0.0.001";
        TestDeviceBehaviour newer;
        newer.version = "1.0.0.002";
        const QString pathA = install("kq-test_a.so", older);
        QPluginLoader a(pathA);
        QPluginLoader b(install("kq-test_b.so", newer));
        auto* da = qobject_cast<Module::Device*>(a.instance());
        auto* db = qobject_cast<Module::Device*>(b.instance());
        QVERIFY(da && db);
        // Separate files are loaded as separate libraries, each with its own root object. Loading
        // one path twice would share a single object, and the two versions could not differ.
        QVERIFY(da != db);
        QCOMPARE(da->deviceType(), db->deviceType());
        QCOMPARE(da->version(), QString("1.0.0.001"));
        QCOMPARE(db->version(), QString("1.0.0.002"));

        QString behaviourPath;
        QMetaObject::invokeMethod(a.instance(), "behaviourPath", Q_RETURN_ARG(QString, behaviourPath));
        // The behaviour file sits beside the library and adds to its full name, so kq-test_a.so
        // reads kq-test_a.so.json.
        QCOMPARE(behaviourPath, pathA + ".json");

        // An emit helper reaches a receiver through a string connection, as the host wires it.
        QSignalSpy info(a.instance(), SIGNAL(deviceInfoChanged(DeviceInfo)));
        DeviceInfo sent;
        sent.serialNumber = "X";
        QVERIFY(QMetaObject::invokeMethod(a.instance(), "emitDeviceInfoChanged", Q_ARG(DeviceInfo, sent)));
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.at(0).at(0).value<DeviceInfo>().serialNumber, QString("X"));

        // Emptied first, because deviceType() and version() were already called on this copy.
        // After that, the log must hold just the one call made after the other plug-in is deleted.
        clearCallLog(b.instance());
        delete da;
        QCOMPARE(db->version(), QString("1.0.0.002"));
        QCOMPARE(callLog(b.instance()), QStringList{"version()"});
        delete db;
    }

    void missingBehaviourFileGivesDefaults()
    {
        QPluginLoader loader(testsupport::installTestPlugin(dir.path(), "plain.so", QByteArray()));
        auto* d = qobject_cast<Module::Device*>(loader.instance());
        QVERIFY(d);
        // A default-constructed behaviour supplies the expected values, so changed defaults need
        // no change here.
        const TestDeviceBehaviour defaults;
        QCOMPARE(d->deviceType(), defaults.deviceType);
        QCOMPARE(d->info.type, defaults.deviceType);
        QVERIFY(!d->findConnected());
        delete d;
    }
};

MORVANE_TEST_MAIN(TestPluginContract)
#include "tst_plugincontract.moc"
