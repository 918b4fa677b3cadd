// The update check at program start (core::runApplication) and from the device menu.

#include "../core-device/devicetestsupport.h"
#include "testenvironment.h"
#include "updatefixture.h"

#include <QPluginLoader>
#include <QRegularExpression>

using namespace updatetest;

namespace {
const QString TestType = QStringLiteral("KQ-TEST");

QByteArray behaviour(const QString& version)
{
    return QStringLiteral("{\"deviceType\": \"%1\", \"version\": \"%2\"}").arg(TestType, version).toUtf8();
}

QByteArray testPluginBytes()
{
    return readAll(testsupport::testPluginPath());
}

// Records the windows the program shows; the start dialog ends the program once it is up.
class WindowWatcher : public QObject
{
public:
    QStringList shown;
    std::function<void()> atStartDialog;

protected:
    // Installed on qApp, this sees the events of the whole program, not only of one widget. Only
    // Show events of top-level windows are recorded, by class name, and returning false lets each
    // event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            const QString name = QString::fromLatin1(watched->metaObject()->className());
            shown << name;
            if (name == QLatin1String("core::InitialDialog")) {
                if (atStartDialog)
                    atStartDialog();
                // Show arrives here before the dialog has handled it, perhaps before its event
                // loop runs, and quit() does nothing without a running loop. The zero timer puts
                // it off until events are processed again.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }
};
} // namespace

// Each test gets its own server, application folder and settings from init(), and cleanup() takes
// the server and folder down again. The start tests go through run(), which executes the whole
// program until the watcher or the program itself ends it; menuCheck() drives a Core through
// devicetest::Host instead. The installer opener is replaced once for all tests, so no downloaded
// installer is really started.
class TestUpdateStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newerPluginInstalledAndLoaded();
    void installerEndsTheProgramWithoutWindow();
    void silentServerStillStarts();
    void noRequest_data();
    void noRequest();
    void menuCheck_data();
    void menuCheck();

private:
    int run(WindowWatcher& watcher);
    QString pluginDir() const { return app->filePath(QStringLiteral("plugins")); }

    Certificates certs;
    std::unique_ptr<updatesim::UpdateServer> server;
    std::unique_ptr<QTemporaryDir> app;
    InstallerRecorder opener;
    QByteArray originalTemp;
};

void TestUpdateStart::initTestCase()
{
    QVERIFY2(certs.make(), qPrintable(certs.trusted.error + certs.untrusted.error));
    shortenWaits();
    // The installed function captures opener itself, and the destructor of opener takes the
    // function out again.
    opener.install();
}

void TestUpdateStart::init()
{
    server = certs.server();
    QVERIFY(server);
    app = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(app->path()));
    QVERIFY(QDir().mkpath(pluginDir()));
    QVERIFY(QDir().mkpath(app->filePath(QStringLiteral("languages"))));
    for (const char* code : {"cs", "en"}) {
        const QString name = QString::fromLatin1(code) + QStringLiteral(".qm");
        QVERIFY(
            QFile::copy(QStringLiteral(UPDATE_LANGUAGE_DIR "/") + name, app->filePath("languages/" + name)));
    }
    core::setApplicationFolderOverride(app->path());
    QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                   QStringLiteral("Morvane"));
    // Settings outlive a test: without clear() the autoUpdate value false from noRequest() would
    // switch the check off in a test that runs later.
    user.clear();
    user.setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
    user.setValue(QStringLiteral("Update/serverUrl"), server->baseUrl());
    opener.opened.clear();
    opener.succeed = true;
    // Downloaded installers go to the temporary folder: one of the test's own.
    originalTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(app->filePath(QStringLiteral("temp"))));
    QVERIFY(QDir().mkpath(app->filePath(QStringLiteral("temp"))));
}

void TestUpdateStart::cleanup()
{
    qputenv("TMPDIR", originalTemp);
    core::setApplicationFolderOverride(QString());
    core::rootPath.clear();
    // The server goes first, then deferred deletions are carried out by hand because no event loop
    // runs here. The current directory is moved out of the application folder before app.reset()
    // removes it.
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(QDir::tempPath());
    app.reset();
}

// Runs the program's full start on the existing qApp and returns its exit code. The filter is
// attached only for this time, since the watcher is a local of the calling test and later windows
// must not be counted.
int TestUpdateStart::run(WindowWatcher& watcher)
{
    qApp->installEventFilter(&watcher);
    const int code = core::runApplication(*qApp, QString());
    qApp->removeEventFilter(&watcher);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

void TestUpdateStart::newerPluginInstalledAndLoaded()
{
    const QString oldFile = QStringLiteral("testdevice_1_0_0_0.so");
    const QString newFile = QStringLiteral("testdevice_1_0_0_1.so");
    QVERIFY(!testsupport::installTestPlugin(pluginDir(), oldFile, behaviour(QStringLiteral("1.0.0.0")))
                 .isEmpty());
    // The client fetches only the library; its behaviour file is put beside it beforehand.
    QVERIFY(writeFile(pluginDir() + '/' + newFile + QStringLiteral(".json"),
                      behaviour(QStringLiteral("1.0.0.1"))));
    server->setFile("/files/" + newFile, testPluginBytes());
    QJsonObject entry{{QStringLiteral("appName"), QStringLiteral("TestDevice")},
                      {QStringLiteral("version"), QStringLiteral("1.0.0.1")},
                      {QStringLiteral("url"), server->baseUrl() + "/files/" + newFile}};
    server->setManifest(
        manifest(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.1.0.035")}}, {entry}));

    testsupport::ModalAnswerer answerer;
    answerer.ignore(QStringLiteral("core::InitialDialog")); // it ends the run
    answerer.press(QMessageBox::Yes).press(QMessageBox::Ok);
    WindowWatcher watcher;
    // The start values are the opposite of what is expected, so a callback that never runs fails
    // the test.
    bool newLoaded = false;
    bool oldLoaded = true;
    watcher.atStartDialog = [&] {
        // A new QPluginLoader for the same file shares Qt's record of that library, so isLoaded()
        // tells whether the program loaded it without loading it here. It has to be asked while
        // the program is still up.
        newLoaded = QPluginLoader(pluginDir() + '/' + newFile).isLoaded();
        oldLoaded = QPluginLoader(pluginDir() + '/' + oldFile).isLoaded();
    };
    QCOMPARE(run(watcher), 0);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().first().className, QStringLiteral("core::DownloadModuleDialog"));
    QCOMPARE(server->requestedPaths(),
             (QStringList{QStringLiteral("/morvane-release/"), "/files/" + newFile}));
    QCOMPARE(readAll(pluginDir() + '/' + newFile), testPluginBytes());
    QCOMPARE(answerer.records().at(1).text,
             QStringLiteral("Aktualizace byla nainstalována:\nzásuvný modul ") + newFile);
    // The older version is gone once the new one is in place.
    QVERIFY(!QFile::exists(pluginDir() + '/' + oldFile));
    QVERIFY(watcher.shown.contains(QStringLiteral("core::InitialDialog")));
    QVERIFY(newLoaded);
    QVERIFY(!oldLoaded);
}

// A newer program version with a url leads to the question; after Yes the downloaded installer is
// handed to the opener and the program ends with 0 before its own windows appear.
void TestUpdateStart::installerEndsTheProgramWithoutWindow()
{
    QVERIFY(!testsupport::installTestPlugin(pluginDir(), QStringLiteral("testdevice_1_0_0_0.so"),
                                            behaviour(QStringLiteral("1.0.0.0")))
                 .isEmpty());
    server->setFile(QStringLiteral("/files/morvane_2_1_0_036.exe"), "installer");
    server->setManifest(
        manifest(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.1.0.036")},
                             {QStringLiteral("url"), server->baseUrl() + "/files/morvane_2_1_0_036.exe"}},
                 {}));
    testsupport::ModalAnswerer answerer;
    answerer.ignore(QStringLiteral("core::InitialDialog")); // it ends the run
    answerer.press(QMessageBox::Yes);
    WindowWatcher watcher;
    QCOMPARE(run(watcher), 0);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(opener.opened.size(), 1);
    // Only the question and the busy overlay: neither the main window nor the start dialog.
    QCOMPARE(watcher.shown.filter(QRegularExpression("^(?!core::Loader$)")),
             QStringList{QStringLiteral("QMessageBox")});
    // The installer sits one level down, in a subfolder of temp: the inner absolutePath() gives
    // that subfolder, the outer one its parent.
    QCOMPARE(QFileInfo(QFileInfo(opener.opened.first()).absolutePath()).absolutePath(),
             app->filePath(QStringLiteral("temp")));
}

void TestUpdateStart::silentServerStillStarts()
{
    QVERIFY(!testsupport::installTestPlugin(pluginDir(), QStringLiteral("testdevice_1_0_0_0.so"),
                                            behaviour(QStringLiteral("1.0.0.0")))
                 .isEmpty());
    // The fault leaves the manifest request without an answer, so the run goes on only after the
    // transfer wait that shortenWaits() cut to 2 seconds. One request in total means it is not
    // repeated.
    server->setFault(QStringLiteral("/morvane-release/"),
                     updatesim::Fault{updatesim::Fault::Silent, 0, {}, 0});
    WindowWatcher watcher;
    QCOMPARE(run(watcher), 0);
    QCOMPARE(server->requests().size(), 1);
    QVERIFY(watcher.shown.contains(QStringLiteral("core::InitialDialog")));
}

void TestUpdateStart::noRequest_data()
{
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("no plug-in") << false << true;
    QTest::newRow("updates off") << true << false;
}

void TestUpdateStart::noRequest()
{
    QFETCH(bool, plugin);
    QFETCH(bool, autoUpdate);
    if (plugin)
        QVERIFY(!testsupport::installTestPlugin(pluginDir(), QStringLiteral("testdevice_1_0_0_0.so"),
                                                behaviour(QStringLiteral("1.0.0.0")))
                     .isEmpty());
    // The temporary QSettings writes its value when it is destroyed at the end of this statement,
    // before the program reads it.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
              QStringLiteral("Morvane"))
        .setValue(QStringLiteral("autoUpdate"), autoUpdate);
    // Version 9.0 in the manifest would be an update if it were fetched, so an empty request list
    // shows that the check was never begun, not that nothing was found.
    server->setManifest(manifest(QJsonObject{{QStringLiteral("version"), QStringLiteral("9.0")}}, {}));

    testsupport::ModalAnswerer answerer;
    answerer.ignore(QStringLiteral("core::InitialDialog")); // it ends the run
    if (!plugin)
        answerer.press(QMessageBox::Ok); // no plug-ins: the program says so and ends
    WindowWatcher watcher;
    QCOMPARE(run(watcher), 0);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QVERIFY(server->requests().isEmpty());
}

void TestUpdateStart::menuCheck_data()
{
    QTest::addColumn<bool>("serverSet");
    QTest::addColumn<int>("state"); // configuration state: 2 asks about unsaved work
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("requests");

    // Boxes are compared as title|text. The last column counts server requests: cancelling leaves
    // 0 and no box, a set server gives 1, and an unset one gives 0 but still goes on to the
    // firmware box.
    const QString upToDate = QStringLiteral("Informace|Firmware zařízení je aktuální");
    QTest::newRow("storno at the unsaved-work question") << true << 2 << QStringList{} << 0;
    QTest::newRow("checked, then the firmware") << true << 0 << QStringList{upToDate} << 1;
    QTest::newRow("unset server said")
        << false << 0
        << QStringList{QStringLiteral("Kontrola aktualizací|Adresa serveru aktualizací není nastavena "
                                      "(Update/serverUrl)."),
                       upToDate}
        << 0;
}

void TestUpdateStart::menuCheck()
{
    QFETCH(bool, serverSet);
    QFETCH(int, state);
    QFETCH(QStringList, shown);
    QFETCH(int, requests);

    server->setManifest(manifest(QJsonObject{{QStringLiteral("version"), QStringLiteral("2.1.0.035")}}, {}));
    devicetest::Host host;
    testsupport::TestDeviceBehaviour b;
    b.deviceType = TestType;
    b.configurationState = state;
    b.firmwareCheck = FirmwareUpToDate;
    host.install(QStringLiteral("testdevice_1_0_0_0.so"), b);
    if (serverSet)
        host.settings.setValue(QStringLiteral("Update/serverUrl"), server->baseUrl());
    core::Core& core = host.start(false);
    core.localDeviceSelected(devicetest::record(TestType, QStringLiteral("S1")));
    QVERIFY(host.plugin());
    core.setAutoUpdate(true);

    testsupport::ModalAnswerer answerer;
    if (state == 2)
        answerer.run(testsupport::clickButton(QStringLiteral("stornoButton")));
    for (int i = 0; i < shown.size(); ++i)
        answerer.press(QMessageBox::Ok);
    const bool result = core.checkFirmware();
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(result, state != 2);
    // Only titles beginning with Kontrola or Informace are kept, so the unsaved-work question
    // stays out of the list: for state 2 both sides are empty.
    QCOMPARE(devicetest::boxes(answerer).filter(QRegularExpression("^(Kontrola|Informace)")), shown);
    QCOMPARE(server->requests().size(), requests);
}

MORVANE_TEST_MAIN(TestUpdateStart)
#include "tst_updatestart.moc"
