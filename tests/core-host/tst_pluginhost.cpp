/*
 * Tests how the controller scans a plug-in folder, picks the loaders to keep, offers languages,
 * searches for local devices and gets back to the start dialog. Each test builds a Host over a
 * temporary folder, installs test plug-ins whose behaviour is written out as JSON, and only then
 * calls start(), which makes a RecordingCore and its recording hub. Results are read from the
 * hub's call list, the loader list, the selected serials and the answered message boxes. The
 * application folder and root path are process-wide, so the Host made last decides where the
 * controllers look.
 */
#include "configuration.h"
#include "core.h"
#include "hosttestsupport.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

using testsupport::TestDeviceBehaviour;

namespace {

// Takes over device choices once the search is over, where device work would begin.
class RecordingCore : public core::Core
{
public:
    using core::Core::Core;

    // During a search the choice goes to the real controller, so its own handling of an early
    // choice is what gets tested. Afterwards only the serial number is noted and no device work
    // starts, which lets a test read the outcome from `selected`.
    void localDeviceSelected(DeviceInfo info) override
    {
        if (isSearching())
            core::Core::localDeviceSelected(info);
        else
            selected << info.serialNumber;
    }

    // Serial numbers in the order the choices arrived after a search; choices made during one
    // appear here only once the controller passes them on again.
    QStringList selected;
};

// The serial number is what the tests compare; the name is derived from it, so "A1" becomes "Unit
// A1".
DeviceInfo device(const QString& serial)
{
    DeviceInfo d;
    d.serialNumber = serial;
    d.name = QStringLiteral("Unit ") + serial;
    return d;
}

// Only the type and version are set; the caller adds devices, listFirst or remoteCapable before
// installing, because install() writes the behaviour out at that moment.
TestDeviceBehaviour behaviour(const QString& type, const QString& version = QStringLiteral("1.0.0.000"))
{
    TestDeviceBehaviour b;
    b.deviceType = type;
    b.version = version;
    return b;
}

QString fileNameOf(const QPluginLoader* loader)
{
    return QFileInfo(loader->fileName()).fileName();
}

// instance() loads the library and creates the root object if that has not happened yet, and
// otherwise returns the existing one.
QObject* rootOf(QPluginLoader* loader)
{
    return loader->instance();
}

// A program folder with plugins/ and languages/, its settings, and a controller over a fake hub.
struct Host
{
    // Prepares the disk and the global paths only. The controller comes later in start(), so a
    // test can still add plug-ins, language files, settings or a start path.
    Host() : settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
    {
        // The folder is made even if nothing gets installed, so a test without plug-ins scans an
        // empty folder and not a missing one.
        QDir().mkpath(pluginDir());
        hosttest::copyFixtureQm(tmp.filePath(QStringLiteral("languages")), {"cs", "en"});
        // Both this override and rootPath are global. With two Hosts alive the second one's folder
        // is in force, and destroying either clears both values.
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + '/';
    }
    ~Host()
    {
        // The controller holds pointers to the settings, the translators and startPath, and works
        // in the overridden folder, so it goes first, while all of these still exist.
        controller.reset();
        // Loaders go by deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reset only after the controller and its loaders are gone. The temporary folder itself is
        // removed later, when the members are destroyed.
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }

    QString pluginDir() const { return tmp.filePath(QStringLiteral("plugins")); }

    // A failing QVERIFY marks the test as failed but returns only from this helper, so the calling
    // test runs on.
    void install(const QString& fileName, const TestDeviceBehaviour& b)
    {
        QVERIFY(!testsupport::installTestPlugin(pluginDir(), fileName, b.toJsonText()).isEmpty());
    }

    // `hub` is null until this has run, because the factory passed here creates it. The start path
    // is handed over as a pointer, so a test sets it before this call.
    RecordingCore& start()
    {
        controller = std::make_unique<RecordingCore>(qApp, &settings, &appTranslator, &qtTranslator,
                                                     QStringLiteral("cs"), true, &startPath,
                                                     [this](QApplication*, QSettings*, core::Core*, bool) {
                                                         hub = new hosttest::FakeGui;
                                                         return hub;
                                                     });
        return *controller;
    }

    // File names in the controller's own loader order, which the scan tests compare as well as the
    // content. Needs start() first, since it reads through the controller.
    QStringList loadedFiles() const
    {
        QStringList files;
        for (const QPluginLoader* loader : controller->pluginLoaders())
            files << fileNameOf(loader);
        return files;
    }

    // Declared first because the settings path is built from it, and members are destroyed in
    // reverse order, so the folder outlives the settings file's user.
    QTemporaryDir tmp;
    QSettings settings;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    QString startPath;
    hosttest::FakeGui* hub = nullptr; // owned by the controller
    std::unique_ptr<RecordingCore> controller;
};

// Collects a plug-in's call log entries as they happen.
class CallWatcher : public QObject
{
    Q_OBJECT
public:
    explicit CallWatcher(QObject* plugin)
    {
        // Connected by signature text because the plug-in's root is known here only as a QObject.
        // The connection ends when either object is destroyed.
        connect(plugin, SIGNAL(callRecorded(QString)), this, SLOT(called(QString)));
    }
    QStringList log;
    // Optional; runs inside the plug-in's own signal, after the entry has been added to `log`.
    std::function<void(const QString&)> onCall;

public slots:
    void called(const QString& entry)
    {
        log << entry;
        if (onCall)
            onCall(entry);
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here and feeds a test from the slot of the
// same name ending in _data. No test relies on an earlier one, as each makes its own Host.
class TestPluginHost : public QObject
{
    Q_OBJECT

private slots:
    void constructionOffersLanguages();
    void languageSwitchTranslatesQtTexts();

    void scanKeepsOnePluginPerType_data();
    void scanKeepsOnePluginPerType();
    void scanSkipsFilesThatAreNoPlugins();
    void noPluginsSaysSo();
    void databaseWithoutItsPluginSaysSo_data();
    void databaseWithoutItsPluginSaysSo();

    void remoteChoicesFollowRemoteCapablePlugins();

    void searchWalksPluginsWithProgress();
    void searchFindingNothingCompletesProgress();
    void autoconnect_data();
    void autoconnect();
    void returnToStartDuringSearchReloadsAfterIt();
};

// Qt's own texts (standard buttons, file dialogs) come from the distribution's translation that
// the build copies next to the program's own.
void TestPluginHost::languageSwitchTranslatesQtTexts()
{
    const QString shipped = QStringLiteral(CORE_HOST_LANGUAGE_DIR "/qtbase_cs.qm");
    // Checked before the copy so that a machine without the Qt translations gets the install hint
    // and not a bare copy failure.
    QVERIFY2(QFile::exists(shipped),
             qPrintable(shipped + QStringLiteral(" is missing: install qttranslations5-l10n "
                                                 "(scripts/install-deps) and configure again")));
    Host host;
    QVERIFY(QFile::copy(shipped, host.tmp.filePath(QStringLiteral("languages/qtbase_cs.qm"))));
    RecordingCore& core = host.start();
    // A new box is made for each reading, so its button text comes from the translators installed
    // at that moment. The ampersand marking the shortcut key is removed before comparing.
    const auto yesText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove('&');
    };

    // The controller starts in Czech, so the first step is already a real switch. The folder holds
    // qtbase_cs but no qtbase_en, so the last step fails if the Czech Qt texts stay installed
    // after leaving Czech.
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("cs"), QStringLiteral("en")}) {
        QCOMPARE(core.changeLanguage(lang, false), lang);
        QCOMPARE(yesText(), lang == QLatin1String("cs") ? QStringLiteral("Ano") : QStringLiteral("Yes"));
    }
}

void TestPluginHost::constructionOffersLanguages()
{
    Host host;
    // Added to the "cs" and "en" files the Host has already copied. Of the new ones only "zz" may
    // be offered: "ids" and "qtbase_zz" are not languages of the program, and readme.txt is no
    // translation.
    QVERIFY(
        hosttest::copyFixtureQm(host.tmp.filePath(QStringLiteral("languages")), {"ids", "qtbase_zz", "zz"}));
    QFile text(host.tmp.filePath(QStringLiteral("languages/readme.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();

    RecordingCore& core = host.start();
    const QStringList expected{"cs", "en", "zz"};
    QCOMPARE(core.availableLanguages(), expected);
    QCOMPARE(host.hub->languages, expected);
    QCOMPARE(host.hub->currentLanguage, QStringLiteral("cs"));
    // The exact list also shows that construction alone neither scans for plug-ins nor opens the
    // start dialog.
    QCOMPARE(host.hub->calls, (QStringList{"setLanguages", "reloadStyle"}));
}

void TestPluginHost::scanKeepsOnePluginPerType_data()
{
    // Each file: "name:type:version[:first]".
    QTest::addColumn<QStringList>("files");
    // The files expected to survive, in loader order.
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("types kept apart, in name order")
        << QStringList{"b.so:B:1", "a.so:A:1"} << QStringList{"a.so", "b.so"};
    // Ignoring case, a.so comes before B.so, and with equal versions the later name stays, so B.so
    // is kept. A case-sensitive sort would put B.so first and keep a.so.
    QTest::newRow("names sort without case")
        << QStringList{"B.so:T:1.0", "a.so:T:1.0"} << QStringList{"B.so"};
    QTest::newRow("equal versions keep the later name")
        << QStringList{"t1.so:T:0.0.0.035", "t2.so:T:0.0.0.035"} << QStringList{"t2.so"};
    QTest::newRow("a lower later version loses")
        << QStringList{"a.so:T:2.0", "b.so:T:1.9"} << QStringList{"a.so"};
    QTest::newRow("a higher later version wins")
        << QStringList{"a.so:T:1.9", "b.so:T:2.0"} << QStringList{"b.so"};
    // Without dots the versions are 12 and 110. Cut to two digits, 110 becomes 11, and 12 is
    // higher, so the order is not that of the numbers between the dots.
    QTest::newRow("digits cut to the shorter: 1.2 beats 1.10")
        << QStringList{"a.so:T:1.2", "b.so:T:1.10"} << QStringList{"a.so"};
    // Only the marked plug-in moves to the front; a.so and c.so stay in name order behind it.
    QTest::newRow("list first leads")
        << QStringList{"a.so:A:1", "b.so:B:1:first", "c.so:C:1"} << QStringList{"b.so", "a.so", "c.so"};
    // c.so replaces a.so in the place type T already had, so it stands before b.so although its
    // name sorts after it.
    QTest::newRow("winner of a type keeps its place")
        << QStringList{"a.so:T:1", "b.so:U:1", "c.so:T:2"} << QStringList{"c.so", "b.so"};
}

void TestPluginHost::scanKeepsOnePluginPerType()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, kept);

    Host host;
    for (const QString& spec : files) {
        // "b.so:B:1:first" gives four parts: file name, type, version and the mark. Only the
        // presence of a fourth part counts, not its text.
        const QStringList f = spec.split(':');
        TestDeviceBehaviour b = behaviour(f.at(1), f.at(2));
        b.listFirst = f.size() > 3;
        host.install(f.at(0), b);
    }
    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    QCOMPARE(host.loadedFiles(), kept);
    QCOMPARE(host.hub->calls.count(QStringLiteral("showInitialDialog")), 1);

    // A new scan makes new loaders for the same files.
    core.deleteAllPlugins();
    // No loadPlugins() call comes in between, so deleteAllPlugins() has to scan again by itself
    // and reach the same choice.
    QCOMPARE(host.loadedFiles(), kept);
}

void TestPluginHost::scanSkipsFilesThatAreNoPlugins()
{
    Host host;
    host.install(QStringLiteral("good.so"), behaviour(QStringLiteral("KQ-A")));
    // This file has a library's name but not its contents, so it gets past a check of the suffix
    // and has to fail on loading. The text file below covers the other case.
    QFile broken(host.pluginDir() + QStringLiteral("/broken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    QFile text(host.pluginDir() + QStringLiteral("/notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();

    testsupport::ModalAnswerer answerer; // nothing may be asked
    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    QCOMPARE(host.loadedFiles(), QStringList{QStringLiteral("good.so")});
    QVERIFY(answerer.records().isEmpty());
}

void TestPluginHost::noPluginsSaysSo()
{
    Host host;
    testsupport::ModalAnswerer answerer;
    // The answer is set up before the box appears, as a modal box would otherwise block the test.
    answerer.press(QMessageBox::Ok);
    RecordingCore& core = host.start();
    // Inside the application's event loop, which the controller ends.
    bool loaded = true;
    // Posted so that it runs once exec() has started, because QCoreApplication::exit() has no
    // effect without a running event loop. `loaded` starts as true, so the check below also fails
    // if this never runs.
    QTimer::singleShot(0, &core, [&] { loaded = core.loadPlugins(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    // Zero is the controller's own ending; 99 would mean the guard fired after 30 seconds because
    // nothing ended the loop.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!loaded);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Nebyly nalezeny podpůrné části programu!"));
    QVERIFY(!host.hub->calls.contains(QStringLiteral("showInitialDialog")));
}

// A database of a model whose plug-in is gone (the way back from an update, say) is never a
// silent end of the program: one box names the model, and the start dialog stays with the
// plug-ins it has.
void TestPluginHost::databaseWithoutItsPluginSaysSo_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("offline, from the start dialog") << QStringLiteral("offline");
    QTest::newRow("remotely, from the start dialog") << QStringLiteral("remote");
    QTest::newRow("named on the command line") << QStringLiteral("command line");
}

void TestPluginHost::databaseWithoutItsPluginSaysSo()
{
    QFETCH(QString, road);
    Host host;
    TestDeviceBehaviour remote = behaviour(QStringLiteral("KQ-31"));
    remote.remoteCapable = true;
    // The one installed plug-in is remote-capable, so neither an empty plug-in list nor a missing
    // remote choice can be the cause of the box. Its type KQ-31 differs from the database's
    // KQ-57K.
    host.install(QStringLiteral("kq31.so"), remote);
    const QString db = host.tmp.filePath(QStringLiteral("other.kqb"));
    DeviceInfo record;
    record.serialNumber = QStringLiteral("57K-1");
    record.type = QStringLiteral("KQ-57K");
    core::InstalationInfoDialog::Installation installation;
    QVERIFY(core::Configuration::writeInfoArchive(db, record, installation));
    if (road == QLatin1String("command line"))
        host.startPath = db;

    testsupport::ModalAnswerer answerer;
    answerer.press(QMessageBox::Ok);
    RecordingCore& core = host.start();
    // Inside the application's event loop, as the program runs: an end of the program shows as
    // exec() returning before the guard. The hub here has no windows, so the box is the last one.
    qApp->setQuitOnLastWindowClosed(false);
    // The flag belongs to the whole application, and a failing check returns from the test early,
    // so it is restored by a scope guard and not at the end.
    const auto restore = qScopeGuard([] { qApp->setQuitOnLastWindowClosed(true); });
    // The command line row calls nothing beyond start(), since its database was already given
    // through startPath.
    QTimer::singleShot(0, &core, [&] {
        core.start();
        if (road == QLatin1String("offline"))
            core.offlineConfigurationSelected(db);
        else if (road == QLatin1String("remote"))
            core.remotePathSelected(db);
        // The test's own ending, with a code of its own. The delay leaves time for an unwanted end
        // of the program to make exec() return first with another code.
        QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Chyba"));
    QCOMPARE(answerer.records().at(0).text, QStringLiteral("Program pro dané zařízení nelze načíst: KQ-57K"));
    QVERIFY(host.hub->isInitialDialogVisible());
    QVERIFY(!core.currentDevice());
    QCOMPARE(host.loadedFiles(), QStringList{QStringLiteral("kq31.so")});
    QVERIFY(!host.hub->calls.contains(QStringLiteral("setWidget")));
}

void TestPluginHost::remoteChoicesFollowRemoteCapablePlugins()
{
    Host host;
    TestDeviceBehaviour remote = behaviour(QStringLiteral("KQ-R"));
    remote.remoteCapable = true;
    host.install(QStringLiteral("local.so"), behaviour(QStringLiteral("KQ-L")));
    host.install(QStringLiteral("remote.so"), remote);

    // Databases registered by serial number: one per type, and one whose file is gone.
    core::InstalationInfoDialog::Installation installation;
    // The path is registered under the serial number before save(), which is passed the settings
    // and the record but no path. A failing QVERIFY leaves only this lambda.
    auto makeDatabase = [&](const QString& serial, const QString& type) {
        const QString path = host.tmp.filePath(serial + QStringLiteral(".kqb"));
        DeviceInfo record;
        record.serialNumber = serial;
        record.type = type;
        QVERIFY(core::Configuration::writeInfoArchive(path, record, installation));
        host.settings.setValue(QStringLiteral("Configurations/") + serial, path);
        QVERIFY(core::Configuration::save(host.settings, record, QStringLiteral("{}"), installation, false));
    };
    makeDatabase(QStringLiteral("100"), QStringLiteral("KQ-R"));
    makeDatabase(QStringLiteral("200"), QStringLiteral("KQ-L"));
    makeDatabase(QStringLiteral("300"), QStringLiteral("KQ-R"));
    // The settings still name 300.kqb, so only the file's absence can keep it out of the recent
    // list.
    QVERIFY(QFile::remove(host.tmp.filePath(QStringLiteral("300.kqb"))));

    testsupport::ModalAnswerer answerer; // missing or damaged files are no question here
    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    QVERIFY(answerer.records().isEmpty());
    QCOMPARE(core.remotePluginLoaders().size(), 1);
    QCOMPARE(fileNameOf(core.remotePluginLoaders().at(0)), QStringLiteral("remote.so"));
    QVERIFY(host.hub->remoteEnabled);
    // Of the three, 200 drops out because KQ-L is not remote-capable and 300 because its file is
    // gone, which leaves 100.
    QCOMPARE(host.hub->recent, QStringList{host.tmp.filePath(QStringLiteral("100.kqb"))});

    // Without a remote-capable plug-in the remote choice is off and nothing is recent.
    QVERIFY(QFile::remove(host.pluginDir() + QStringLiteral("/remote.so")));
    // Scans the folder again. local.so is still there, so this is not the case of a program
    // without plug-ins.
    core.deleteAllPlugins();
    QVERIFY(!host.hub->remoteEnabled);
    QVERIFY(host.hub->recent.isEmpty());
}

void TestPluginHost::searchWalksPluginsWithProgress()
{
    Host host;
    TestDeviceBehaviour a = behaviour(QStringLiteral("KQ-A"));
    // Each entry pairs a device with a delay; with 0 it is reported without waiting.
    a.devices = {{device("A1"), 0}, {device("A2"), 0}};
    TestDeviceBehaviour c = behaviour(QStringLiteral("KQ-C"));
    c.devices = {{device("C1"), 0}};
    TestDeviceBehaviour b = behaviour(QStringLiteral("KQ-B"));
    b.listFirst = true;
    b.devices = {{device("B1"), 0}};
    host.install(QStringLiteral("a.so"), a);
    host.install(QStringLiteral("b.so"), b);
    host.install(QStringLiteral("c.so"), c);

    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    QCOMPARE(core.searchLocalDevices(), 4);
    // The plug-in that asks to be first is searched first.
    QCOMPARE(host.hub->found, (QStringList{"B1", "A1", "A2", "C1"}));
    // round(100 / 3) + 1 after each plug-in.
    QCOMPARE(host.hub->progress, (QList<int>{34, 34, 34}));
    // The search is over, so an automatic choice would have been recorded here.
    QVERIFY(core.selected.isEmpty()); // several devices: the user chooses
    QVERIFY(!core.isSearching());

    // A second search finds the same devices again.
    host.hub->found.clear();
    QCOMPARE(core.searchLocalDevices(), 4);
    QCOMPARE(host.hub->found.size(), 4);
}

void TestPluginHost::searchFindingNothingCompletesProgress()
{
    Host host;
    host.install(QStringLiteral("a.so"), behaviour(QStringLiteral("KQ-A")));
    host.install(QStringLiteral("b.so"), behaviour(QStringLiteral("KQ-B")));
    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    QCOMPARE(core.searchLocalDevices(), 0);
    // Two plug-ins give round(100 / 2) + 1 = 51 each. Since nothing was found, a closing 100
    // follows, which the search that found devices does not report.
    QCOMPARE(host.hub->progress, (QList<int>{51, 51, 100}));
    QVERIFY(host.hub->found.isEmpty());

    // With no plug-in loaded at all the bar is not shared among none; the search still ends it.
    Host empty;
    // This moves the global folder to the second Host. loadPlugins() is left out on purpose, so
    // the loader list stays empty.
    RecordingCore& bare = empty.start();
    QVERIFY(bare.pluginLoaders().isEmpty());
    QCOMPARE(bare.searchLocalDevices(), 0);
    QCOMPARE(empty.hub->progress, QList<int>{100});
}

// Work starts by itself only with the setting on and exactly one device found; the other rows end
// at the start dialog. `selected` holds the serials expected to reach device work.
void TestPluginHost::autoconnect_data()
{
    QTest::addColumn<bool>("autoconnect");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("dialogShown");

    QTest::newRow("one device starts work") << true << QStringList{"S1"} << QStringList{"S1"} << false;
    QTest::newRow("two devices wait for a choice")
        << true << QStringList{"S1", "S2"} << QStringList{} << true;
    QTest::newRow("no device shows the dialog") << true << QStringList{} << QStringList{} << true;
    QTest::newRow("off: dialog without a search") << false << QStringList{"S1"} << QStringList{} << true;
}

void TestPluginHost::autoconnect()
{
    QFETCH(bool, autoconnect);
    QFETCH(QStringList, serials);
    QFETCH(QStringList, selected);
    QFETCH(bool, dialogShown);

    Host host;
    TestDeviceBehaviour b = behaviour(QStringLiteral("KQ-A"));
    for (const QString& serial : serials)
        b.devices.append({device(serial), 0});
    host.install(QStringLiteral("a.so"), b);
    // Written before start() through the same QSettings object the controller is given.
    host.settings.setValue(QStringLiteral("autoconnect"), autoconnect);

    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    // RecordingCore notes a serial only when no search is running, so a match also shows that the
    // choice was handed on after the search had ended.
    QCOMPARE(core.selected, selected);
    QCOMPARE(host.hub->calls.contains(QStringLiteral("showInitialDialog")), dialogShown);
    if (autoconnect) {
        QCOMPARE(host.hub->calls.count(QStringLiteral("showLoader(1,Načítání zařízení)")), 1);
        // In the rows that show the dialog as well, the overlay is taken down last, after
        // showInitialDialog.
        QCOMPARE(host.hub->calls.last(), QStringLiteral("showLoader(0,)"));
        QCOMPARE(host.hub->found, serials);
    } else {
        QVERIFY(host.hub->found.isEmpty());
    }
}

// Covers a reload requested while a plug-in is still inside its search. Unloading it then would
// destroy an object whose method is running, so the reload and the device choice both have to wait
// until searchLocalDevices() is finishing.
void TestPluginHost::returnToStartDuringSearchReloadsAfterIt()
{
    Host host;
    TestDeviceBehaviour slow = behaviour(QStringLiteral("KQ-A"));
    slow.devices = {{device("A1"), 60000}}; // answers only when the search is stopped
    TestDeviceBehaviour other = behaviour(QStringLiteral("KQ-B"));
    other.devices = {{device("B1"), 0}};
    host.install(QStringLiteral("a.so"), slow);
    host.install(QStringLiteral("b.so"), other);

    RecordingCore& core = host.start();
    QVERIFY(core.loadPlugins());
    // QPointer turns null when its object is destroyed, which is how the unloading is detected
    // further down. Name order puts a.so first.
    QPointer<QObject> first = rootOf(core.pluginLoaders().at(0));
    QPointer<QObject> second = rootOf(core.pluginLoaders().at(1));
    CallWatcher firstCalls(first);
    CallWatcher secondCalls(second);

    // While the first plug-in waits: two choices (the later one counts), then back to the start page.
    bool stillSearching = false;
    firstCalls.onCall = [&](const QString& entry) {
        if (entry != QLatin1String("findConnected()"))
            return;
        // The callback runs inside the plug-in's log signal. Posting the work lets it run from the
        // event processing during the plug-in's wait, as a user's click would.
        QTimer::singleShot(0, &core, [&] {
            core.localDeviceSelected(device(QStringLiteral("X1")));
            core.localDeviceSelected(device(QStringLiteral("X2")));
            core.switchedToInitial();
            stillSearching = core.isSearching(); // the reload waits for the search to end
        });
    };
    // loadPlugins() has already shown the dialog once, so the checks count from here.
    const int dialogsBefore = host.hub->calls.count(QStringLiteral("showInitialDialog"));
    // Marked as hidden so that the reload has to show the dialog again; a dialog still visible is
    // not shown a second time, as the last check confirms.
    host.hub->dialogVisible = false;

    // A1 is not counted because the search was stopped before its delay ran out, and B1 because
    // its plug-in was never asked.
    QCOMPARE(core.searchLocalDevices(), 0);
    QVERIFY(stillSearching);
    // The watcher keeps its own copy of the entries, so they can be read although the plug-in
    // object is gone.
    QVERIFY(firstCalls.log.contains(QStringLiteral("stopSearch()")));
    QVERIFY(!secondCalls.log.contains(QStringLiteral("findConnected()")));
    // Everything was unloaded and scanned again (new root objects), then the parked choice went on.
    QVERIFY(!first);
    QVERIFY(!second);
    QCOMPARE(host.loadedFiles(), (QStringList{"a.so", "b.so"}));
    QCOMPARE(host.hub->calls.count(QStringLiteral("showInitialDialog")), dialogsBefore + 1);
    // X2 replaced X1 while parked and arrived exactly once, after the search, when RecordingCore
    // records it.
    QCOMPARE(core.selected, QStringList{QStringLiteral("X2")});

    // The next return to the start page reloads at once, once.
    const QPluginLoader* before = core.pluginLoaders().at(0);
    core.switchedToInitial();
    // `before` is only compared, never dereferenced, as its loader may no longer exist.
    QVERIFY(core.pluginLoaders().at(0) != before);
    QCOMPARE(host.hub->calls.count(QStringLiteral("showInitialDialog")), dialogsBefore + 1); // still visible
}

// The moc file included below is needed because CallWatcher and TestPluginHost declare Q_OBJECT in
// a source file and not in a header.
MORVANE_TEST_MAIN(TestPluginHost)
#include "tst_pluginhost.moc"
