#include "configuration.h"
#include "core.h"
#include "databasearchive.h"
#include "device.h"
#include "gui.h"
#include "keyboardmodifiers.h"
#include "loader.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

// The program's own controller and hub together, with the test plug-in in the plug-in folder:
// the start dialog's choices reach the controller, and the plug-in's signals, wired by the
// controller by signature, reach the windows.

namespace {

using testsupport::callCount;
using testsupport::callLog;
using testsupport::TestDeviceBehaviour;

const QString Type = QStringLiteral("KQ-TEST");

// A program folder with the test plug-in, its settings, and the program's controller with its hub.
struct Program
{
    // `database`: the path given on the command line.
    explicit Program(const TestDeviceBehaviour& behaviour, const QString& database = QString(),
                     const TestDeviceBehaviour* second = nullptr)
        : settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat), commandLinePath(database)
    {
        QDir().mkpath(tmp.filePath(QStringLiteral("plugins")));
        installed =
            !testsupport::installTestPlugin(tmp.filePath(QStringLiteral("plugins")),
                                            QStringLiteral("kqtest_1_0_0_000.so"), behaviour.toJsonText())
                 .isEmpty();
        if (second)
            installed = installed && !testsupport::installTestPlugin(tmp.filePath(QStringLiteral("plugins")),
                                                                     QStringLiteral("kqother_1_0_0_000.so"),
                                                                     second->toJsonText())
                                          .isEmpty();
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + QLatin1Char('/');
        controller = std::make_unique<core::Core>(qApp, &settings, &appTranslator, &qtTranslator,
                                                  QStringLiteral("cs"), false, &commandLinePath);
        hub = controller->findChild<core::Gui*>();
    }

    ~Program()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }

    core::InitialDialog& start() { return hub->startDialog(); }
    core::MainWindow& window() { return hub->window(); }
    QListWidget* list() { return start().findChild<QListWidget*>(QStringLiteral("listWidget")); }

    QObject* plugin() const
    {
        return controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice()) : nullptr;
    }

    // "Spojit se lokálně": the start dialog's local page, whose opening runs the search.
    void openLocalPage()
    {
        auto* button = start().findChild<QPushButton*>(QStringLiteral("localButton"));
        QVERIFY(button);
        button->click();
    }

    // The local page, then the first unit found: the device work on it begins. Its root object.
    QObject* connectLocally()
    {
        openLocalPage();
        start().itemClicked(list()->item(0));
        return plugin();
    }

    // The plug-in's widget in the main window, if any.
    QWidget* devicePage() { return window().findChild<QWidget*>(QStringLiteral("testDeviceWidget")); }

    // The start dialog's hover menus, told apart by the offline menu's "Vytvořit".
    QMenu* menu(bool offline)
    {
        for (QMenu* m : start().findChildren<QMenu*>(QStringLiteral("menu"))) {
            const bool hasCreate =
                m->actions().size() > 1 && m->actions().at(1)->text() == QStringLiteral("Vytvořit");
            if (hasCreate == offline)
                return m;
        }
        return nullptr;
    }

    // "Offline nastavení" / "Vytvořit", then the device type of that row in the list.
    void createOffline(const QString& type = Type)
    {
        menu(true)->actions().at(1)->trigger();
        QListWidgetItem* chosen = nullptr;
        for (int i = 0; i < list()->count(); ++i) {
            auto* label = qobject_cast<QLabel*>(list()->itemWidget(list()->item(i)));
            if (label && label->text().contains(type))
                chosen = list()->item(i);
        }
        QVERIFY(chosen);
        start().remoteItemClicked(chosen);
        QVERIFY(plugin());
    }

    QTemporaryDir tmp;
    QSettings settings;
    QString commandLinePath;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    bool installed = false;
    std::unique_ptr<core::Core> controller;
    core::Gui* hub = nullptr;
};

// Lets the event loop finish an ended device work: the plug-in's widget and root object are
// destroyed and the plug-ins scanned again.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TestDeviceBehaviour foundDevice()
{
    TestDeviceBehaviour b;
    b.deviceType = Type;
    DeviceInfo s1;
    s1.type = Type;
    s1.serialNumber = QStringLiteral("S1");
    b.devices = {{s1, 0}};
    b.configurationJson = QStringLiteral("{\"kept\":1}");
    return b;
}

// Presses Yes, else OK, of whatever message box comes: the reader's own questions about a bad
// file are not under test here.
testsupport::ModalAnswerer::Answer yesOrOk()
{
    return [](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return QStringLiteral("not a message box");
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (!button)
            return QStringLiteral("no Yes or OK");
        button->click();
        return QString();
    };
}

int dialogsOf(const testsupport::ModalAnswerer& answerer, const QString& className)
{
    int n = 0;
    for (const auto& r : answerer.records())
        n += r.className == className ? 1 : 0;
    return n;
}

} // namespace

// Runs a function for every call the test plug-in records (its callRecorded(QString) signal).
class CallWatcher : public QObject
{
    Q_OBJECT
public:
    std::function<void(const QString&)> onCall;
public slots:
    void recorded(const QString& entry)
    {
        if (onCall)
            onCall(entry);
    }
};

class TestHubProgram : public QObject
{
    Q_OBJECT

private slots:
    void offlineWorkOnANewConfigurationAndBack()
    {
        Program p{TestDeviceBehaviour()};
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer; // nothing is expected to ask anything
        answerer.ignore(QStringLiteral("core::InitialDialog"));

        p.controller->start();
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(p.window().isVisible());

        // "Offline nastavení" / "Vytvořit" asks for a device type, then takes it over.
        emit p.start().configurationSelected(QString());
        QCOMPARE(p.list()->count(), 1);
        p.start().remoteItemClicked(p.list()->item(0));

        QVERIFY(!p.hub->isInitialDialogVisible());
        QVERIFY(p.window().isVisible());
        QPointer<QWidget> page = p.devicePage();
        QVERIFY(page);
        QVERIFY(QGuiApplication::applicationDisplayName().endsWith(QStringLiteral("[offline]")));

        QObject* plugin = p.plugin();
        QVERIFY(plugin);
        QMetaObject::invokeMethod(plugin, "emitEnableHistory", Q_ARG(bool, true));
        QVERIFY(!p.window().viewTabBar()->isHidden());
        QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, true), Q_ARG(QString, "Načítání"));
        QVERIFY(p.window().overlay().isVisible());
        QMetaObject::invokeMethod(plugin, "emitSetLoaderMax", Q_ARG(int, 50));
        QCOMPARE(p.window().overlay().form().progressBar->maximum(), 50);
        QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, false), Q_ARG(QString, QString()));
        QVERIFY(!p.window().overlay().isVisible());

        // Ending the work without unsaved changes returns to the start dialog over the window.
        p.hub->close(false, false);
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(p.window().isVisible());
        settle();
        QVERIFY(page.isNull());
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
    }

    // The local road as a user takes it, three times: search, pick, work, save, leave. The first
    // session saves into a new database and leaves through the save question; the next ones get
    // the stored configuration; the last counts how often one emit arrives.
    void localRoadEndToEnd()
    {
        TestDeviceBehaviour behaviour = foundDevice();
        Program p(behaviour);
        QVERIFY(p.installed && p.hub);
        const QString db = p.tmp.filePath(QStringLiteral("s1.kqb"));
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));

        p.controller->start();
        QVERIFY(p.hub->isInitialDialogVisible());

        for (int session = 0; session < 3; ++session) {
            p.openLocalPage();
            QCOMPARE(p.list()->count(), 1);
            p.start().itemClicked(p.list()->item(0));

            QObject* plugin = p.plugin();
            QVERIFY(plugin);
            QVERIFY(!p.hub->isInitialDialogVisible());
            QPointer<QWidget> page = p.devicePage();
            QVERIFY(page && page->isVisibleTo(&p.window()));
            QVERIFY(QGuiApplication::applicationDisplayName().endsWith(QStringLiteral("[po USB]")));
            const QStringList log = callLog(plugin);
            QVERIFY(log.contains(QStringLiteral("connectDevice(0,S1)")));
            const QString loaded = session == 0 ? QString() : QStringLiteral("{\"kept\":1}");
            QCOMPARE(log.filter(QStringLiteral("loadConfiguration(")),
                     QStringList{QStringLiteral("loadConfiguration(%1,false,)").arg(loaded)});

            if (session == 0) {
                // Nothing is registered for S1 yet: the save asks where the database goes.
                answerer.chooseFile(db);
                QMetaObject::invokeMethod(plugin, "emitRequestConfigurationSave",
                                          Q_ARG(QString, QStringLiteral("{\"saved\":1}")));
                QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
                QCOMPARE(callCount(plugin, QStringLiteral("saveConfigurationToDevice")), 1);
                DeviceInfo stored;
                QCOMPARE(core::Configuration::readFile(p.settings, db, false, true, &stored, nullptr),
                         QByteArray("{\"saved\":1}"));
                QCOMPARE(stored.serialNumber, QStringLiteral("S1"));
                QCOMPARE(stored.type, Type);

                // Unsaved changes: closing with Shift asks, "Zapsat změny" stores what the
                // plug-in holds and writes the device before the start dialog comes back.
                behaviour.configurationState = Changed;
                QVERIFY(testsupport::setBehaviour(plugin, behaviour));
                answerer.run(testsupport::clickButton(QStringLiteral("saveButton")));
                platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
                p.window().close();
                platform::clearKeyboardModifiersOverride();
                QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
                QCOMPARE(dialogsOf(answerer, QStringLiteral("core::ConfigurationSaveQuery")), 1);
                QCOMPARE(callCount(plugin, QStringLiteral("saveConfigurationToDevice")), 2);
                QCOMPARE(core::Configuration::readFile(p.settings, db, false, true),
                         QByteArray("{\"kept\":1}"));
                behaviour.configurationState = 0;
            } else {
                if (session == 2) {
                    const int before = answerer.records().size();
                    // Plug-in to hub: the installation dialog opens once.
                    answerer.reject();
                    QMetaObject::invokeMethod(plugin, "emitShowInstallationInfo");
                    // Hub to controller: the firmware file is asked for once (automatic updates off).
                    answerer.reject();
                    emit p.hub->checkFirmware();
                    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
                    QCOMPARE(answerer.records().size(), before + 2);
                    QCOMPARE(answerer.records().at(before).className,
                             QStringLiteral("core::InstalationInfoDialog"));
                    QCOMPARE(answerer.records().at(before + 1).className, QStringLiteral("QFileDialog"));
                    // Plug-in to controller: one store and one device write.
                    QMetaObject::invokeMethod(plugin, "emitRequestConfigurationSave",
                                              Q_ARG(QString, QStringLiteral("{\"third\":1}")));
                    QCOMPARE(callCount(plugin, QStringLiteral("saveConfigurationToDevice")), 1);
                    // Hub to plug-in.
                    emit p.hub->exportHistorySelected();
                    QCOMPARE(callCount(plugin, QStringLiteral("exportHistory")), 1);
                }
                platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
                p.window().close();
                platform::clearKeyboardModifiersOverride();
            }

            QVERIFY(p.hub->isInitialDialogVisible());
            QVERIFY(p.window().isVisible());
            QVERIFY(!p.controller->currentDevice());
            settle();
            QVERIFY(page.isNull());
            QCOMPARE(p.controller->pluginLoaders().size(), 1);
        }
        QCOMPARE(core::Configuration::readFile(p.settings, db, false, true), QByteArray("{\"third\":1}"));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // A plug-in that ends its device work from inside its own emit keeps its root object until
    // the emit has returned; its widget goes before it.
    void closeFromInsideThePluginsEmit()
    {
        Program p(foundDevice());
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        QObject* root = p.connectLocally();
        QVERIFY(root);
        QWidget* page = p.devicePage();
        QVERIFY(page);

        QObject watch;
        QStringList destroyed;
        bool emitting = false;
        bool destroyedInsideEmit = false;
        QObject::connect(page, &QObject::destroyed, &watch, [&] { destroyed << QStringLiteral("widget"); });
        QObject::connect(root, &QObject::destroyed, &watch, [&] {
            destroyed << QStringLiteral("plug-in");
            destroyedInsideEmit = emitting;
        });

        emitting = true;
        QVERIFY(QMetaObject::invokeMethod(root, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true)));
        emitting = false;
        QVERIFY(!destroyedInsideEmit);
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(!p.controller->currentDevice());
        QVERIFY(p.controller->isReloadPending());

        settle();
        QCOMPARE(destroyed, (QStringList{QStringLiteral("widget"), QStringLiteral("plug-in")}));
        QVERIFY(!p.controller->isReloadPending());
        QCOMPARE(p.controller->pluginLoaders().size(), 1);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Ending the program during device work also takes the widget before the plug-in.
    void programEndDestroysTheWidgetBeforeThePlugin()
    {
        Program p(foundDevice());
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        QObject* root = p.connectLocally();
        QWidget* page = p.devicePage();
        QVERIFY(root && page);

        QObject watch;
        QStringList destroyed;
        QObject::connect(page, &QObject::destroyed, &watch, [&] { destroyed << QStringLiteral("widget"); });
        QObject::connect(root, &QObject::destroyed, &watch, [&] { destroyed << QStringLiteral("plug-in"); });
        p.controller.reset();
        QCOMPARE(destroyed, (QStringList{QStringLiteral("widget"), QStringLiteral("plug-in")}));
    }

    // The device work ends while the plug-in still waits for its connection: the plug-in lives
    // until the wait is over, nothing reports a failed connect, and a search asked for meanwhile
    // runs over the plug-ins scanned again.
    void closeWhileThePluginWaitsForItsConnection()
    {
        TestDeviceBehaviour behaviour = foundDevice();
        behaviour.connectDelayMs = 30;
        Program p(behaviour);
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer; // no "Se zařízením se nelze spojit!"
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        p.openLocalPage();
        QCOMPARE(p.controller->pluginLoaders().size(), 1);
        QObject* root = p.controller->pluginLoaders().at(0)->instance();

        QObject watch;
        bool connecting = true;
        bool destroyedWhileConnecting = false;
        QObject::connect(root, &QObject::destroyed, &watch, [&] { destroyedWhileConnecting = connecting; });
        CallWatcher watcher;
        QVERIFY(QObject::connect(root, SIGNAL(callRecorded(QString)), &watcher, SLOT(recorded(QString))));
        watcher.onCall = [&](const QString& entry) {
            if (!entry.startsWith(QStringLiteral("connectDevice(")))
                return;
            // Runs inside the plug-in's connect wait.
            QTimer::singleShot(0, &watch, [&] {
                QMetaObject::invokeMethod(root, "emitClose", Q_ARG(bool, false), Q_ARG(bool, true));
                p.openLocalPage();
            });
        };

        p.start().itemClicked(p.list()->item(0));
        connecting = false;
        QVERIFY(!destroyedWhileConnecting);
        QVERIFY(!p.controller->currentDevice());
        QVERIFY(p.hub->isInitialDialogVisible());
        QCOMPARE(p.devicePage(), nullptr);

        settle();
        QCOMPARE(p.controller->pluginLoaders().size(), 1);
        QObject* fresh = p.controller->pluginLoaders().at(0)->instance();
        QCOMPARE(callCount(fresh, QStringLiteral("findConnected")), 2); // the device, then the end
        QCOMPARE(p.list()->count(), 1);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
    }

    // A database chosen at the start dialog that cannot be opened leaves the user at the start
    // dialog, which still works. Each failure is one box: the reader's question or warning is not
    // followed by a second "cannot open".
    void failedOpenKeepsTheStartDialog_data()
    {
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("damaged, Otevřít") << false << false;
        QTest::newRow("damaged, recent entry") << true << false;
        QTest::newRow("another password, Otevřít") << false << true;
        QTest::newRow("another password, recent entry") << true << true;
    }

    void failedOpenKeepsTheStartDialog()
    {
        QFETCH(bool, recent);
        QFETCH(bool, wrongPassword);
        Program p{TestDeviceBehaviour()};
        QVERIFY(p.installed && p.hub);
        const QString bad = p.tmp.filePath(QStringLiteral("bad.kqb"));
        if (wrongPassword) {
            core::DatabaseArchive::Content content;
            content.info = R"({"serial_number": "S9", "type": "TestDevice"})";
            content.dataName = QStringLiteral("1700000000000");
            content.data = "{}";
            QVERIFY(core::DatabaseArchive::writeFile(bad, content, "another password"));
        } else {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("no database") > 0);
        }
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        QVERIFY(p.hub->isInitialDialogVisible());
        if (recent) {
            p.settings.setValue(QStringLiteral("Configurations/S9"), bad);
            p.start().showInitial(); // lists it
            settle();
        }

        if (!recent)
            answerer.chooseFile(bad);
        answerer.answer(yesOrOk());
        p.menu(true)->actions().at(recent ? 2 : 0)->trigger();
        settle();
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QStringList boxes;
        for (const testsupport::ModalAnswerer::Record& r : answerer.records()) {
            if (r.className == QLatin1String("QMessageBox"))
                boxes << r.text;
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(wrongPassword ? QStringLiteral("Heslo databáze neodpovídá souboru")
                                                        : QStringLiteral("Chybný databázový soubor")),
                 qPrintable(boxes.first()));
        // A file of another password is intact and stays; a damaged one was deleted on Yes.
        QCOMPARE(QFile::exists(bad), wrongPassword);
        QVERIFY(!p.controller->currentDevice());
        QVERIFY(p.hub->isInitialDialogVisible());

        // And the next choice goes on from there.
        settle();
        p.createOffline();
        QVERIFY(!p.hub->isInitialDialogVisible());
    }

    // After an import the work is left; the next one starts in the actual view, so that a plain
    // save stores without the import question.
    void nextWorkAfterAnImportStartsInTheActualView()
    {
        TestDeviceBehaviour behaviour;
        behaviour.importFilters = QStringList{QStringLiteral("Text (*.txt)")};
        Program p(behaviour);
        QVERIFY(p.installed && p.hub);
        const QString foreign = p.tmp.filePath(QStringLiteral("foreign.txt"));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{\"imported\":1}") > 0);
        file.close();
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        p.createOffline();

        answerer.press(QMessageBox::Yes).chooseFile(foreign, QStringLiteral("Text (*.txt)"));
        p.window().form().actionImport->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(p.window().currentTabIndex(), 2);
        p.hub->close(false, false);
        QVERIFY(p.hub->isInitialDialogVisible());
        settle();

        p.createOffline();
        QTabBar* tabs = p.window().viewTabBar();
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!tabs->isTabEnabled(1) && !tabs->isTabEnabled(2));
        QVERIFY(tabs->isHidden());
        QVERIFY(!callLog(p.plugin()).contains(QStringLiteral("showActual()")));
        const QString db = p.tmp.filePath(QStringLiteral("next.kqb"));
        answerer.chooseFile(db);
        QMetaObject::invokeMethod(p.plugin(), "emitRequestConfigurationSave",
                                  Q_ARG(QString, QStringLiteral("{}")));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(dialogsOf(answerer, QStringLiteral("core::ImportSaveDialog")), 0);
        QVERIFY(QFileInfo::exists(db));
    }

    // Each device work shows "Internet" as its own plug-in allows, whatever came before. The
    // start dialog's remote database choice reaches the controller; with the Remote settings
    // unset, "Internet" names them before anything is left.
    void remoteChoices()
    {
        TestDeviceBehaviour remote = foundDevice();
        remote.remoteCapable = true;
        TestDeviceBehaviour localOnly;
        localOnly.deviceType = QStringLiteral("KQ-LOCAL");
        Program p(remote, QString(), &localOnly);
        QVERIFY(p.installed && p.hub);
        QAction* internet = p.window().form().actionRemotely;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();

        // The start dialog's remote menu: no database chosen, the remote device types are offered.
        answerer.reject();
        p.menu(false)->actions().at(0)->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), 1);
        QVERIFY(p.hub->isInitialDialogVisible());
        QCOMPARE(p.list()->count(), 1);

        p.createOffline(QStringLiteral("KQ-LOCAL"));
        QVERIFY(!internet->isVisible());
        p.hub->close(false, true);
        settle();

        // Connected locally, "Internet" without the settings says so before anything is left.
        QObject* root = p.connectLocally();
        QVERIFY(root);
        QVERIFY(internet->isVisible());
        QCOMPARE(p.hub->currentConnectionState(), ConnectionLocal);
        testsupport::clearCallLog(root);
        answerer.press(QMessageBox::Ok);
        internet->trigger();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().last().title, QStringLiteral("Vzdálené připojení"));
        QCOMPARE(answerer.records().last().text,
                 QStringLiteral(
                     "Vzdálené připojení není nastaveno. Chybí nastavení:\n"
                     "Remote/keyText\nRemote/keyText8082\nRemote/relayPublicKey\nRemote/parameterServer"));
        QVERIFY(!callLog(root).contains(QStringLiteral("disconnectDevice()")));
        QCOMPARE(p.hub->currentConnectionState(), ConnectionLocal);
        QVERIFY(p.window().form().actionLocally->isChecked());
        QVERIFY(!internet->isChecked());
        QCOMPARE(p.controller->currentSource(), SourceLocal);
    }

    // Offline work saved to a new database is reloaded from it, and the next run opens it from
    // the command line with the same configuration.
    void offlineEndToEnd()
    {
        QTemporaryDir keep;
        const QString db = keep.filePath(QStringLiteral("site.kqb"));
        const QString saved = QStringLiteral("{\"site\":7}");
        {
            Program p{TestDeviceBehaviour()};
            QVERIFY(p.installed && p.hub);
            testsupport::ModalAnswerer answerer;
            answerer.ignore(QStringLiteral("core::InitialDialog"));
            p.controller->start();
            p.createOffline();
            QObject* root = p.plugin();

            answerer.chooseFile(db);
            QMetaObject::invokeMethod(root, "emitRequestConfigurationSave", Q_ARG(QString, saved));
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            testsupport::clearCallLog(root);
            QMetaObject::invokeMethod(root, "emitRequestConfigurationLoad");
            QCOMPARE(callLog(root).filter(QStringLiteral("loadConfiguration(")),
                     QStringList{QStringLiteral("loadConfiguration(%1,false,)").arg(saved)});
            // The header names the database in use.
            QVERIFY2(p.window().form().instalationLabel->text().endsWith(QStringLiteral("\tsite.kqb")),
                     qPrintable(p.window().form().instalationLabel->text()));
        }

        Program next(TestDeviceBehaviour(), db);
        QVERIFY(next.installed && next.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        next.controller->start();
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        QObject* root = next.plugin();
        QVERIFY(root);
        QCOMPARE(next.controller->currentSource(), SourceOffline);
        QVERIFY(!next.hub->isInitialDialogVisible());
        QCOMPARE(callLog(root).filter(QStringLiteral("loadConfiguration(")),
                 QStringList{QStringLiteral("loadConfiguration(%1,false,)").arg(saved)});
    }

    // A database on the command line that cannot be opened is said, and the start dialog follows.
    void unopenableDatabaseOnTheCommandLine()
    {
        QTemporaryDir keep;
        const QString missing = keep.filePath(QStringLiteral("gone.kqb"));
        Program p(TestDeviceBehaviour(), missing);
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.press(QMessageBox::Ok);
        p.controller->start();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().last().text,
                 QStringLiteral("Databázi nelze otevřít ") + QDir::toNativeSeparators(missing));
        QVERIFY(!p.controller->currentDevice());
        QVERIFY(p.hub->isInitialDialogVisible());
        QVERIFY(p.window().isVisible());
    }

    // Leaving the connection switches to the actual view silently: the plug-in is told once.
    void leavingTheConnectionShowsTheActualViewOnce()
    {
        Program p(foundDevice());
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        p.controller->start();
        QObject* root = p.connectLocally();
        QVERIFY(root);

        QMetaObject::invokeMethod(root, "emitEnableHistory", Q_ARG(bool, true));
        p.window().viewTabBar()->setCurrentIndex(1);
        QCOMPARE(callCount(root, QStringLiteral("showHistory")), 1);
        testsupport::clearCallLog(root);

        p.hub->locallyToggled(false);
        QCOMPARE(p.window().currentTabIndex(), 0);
        QCOMPARE(callCount(root, QStringLiteral("showActual")), 1);
        QVERIFY(callLog(root).contains(QStringLiteral("disconnectDevice()")));
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
    }

    // Save as opens its file dialog; a registered database that cannot be read asks "Uložit jako" /
    // "Storno". While each is open it is the window the user acts on, and the overlay does not
    // lie over it; after the save the overlay is back for the write.
    void saveQuestionsAreAboveTheOverlay_data()
    {
        QTest::addColumn<bool>("unreadableDatabase");
        QTest::newRow("save as: file dialog") << false;
        QTest::newRow("unreadable database: Uložit jako / Storno") << true;
    }

    void saveQuestionsAreAboveTheOverlay()
    {
        QFETCH(bool, unreadableDatabase);
        Program p(foundDevice());
        QVERIFY(p.installed && p.hub);
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        if (unreadableDatabase) {
            const QString db = p.tmp.filePath(QStringLiteral("s1.kqb"));
            core::DatabaseArchive::Content content;
            content.info = "{\"type\":\"KQ-TEST\",\"serial_number\":\"S1\"}";
            content.dataName = QStringLiteral("1");
            content.data = "{}";
            QVERIFY(core::DatabaseArchive::writeFile(db, content, "another"));
            p.settings.setValue(QStringLiteral("Configurations/S1"), db);
            answerer.press(QMessageBox::Ok); // the password mismatch, told when the unit is read
        }
        p.controller->start();
        QVERIFY(p.connectLocally());

        core::Loader& overlay = p.window().overlay();
        QStringList seen;
        answerer.run([&](QWidget* dialog) {
            const bool covered =
                overlay.isVisible() && overlay.frameGeometry().intersects(dialog->frameGeometry());
            seen << QStringLiteral("%1 covered:%2 active:%3")
                        .arg(QString::fromLatin1(dialog->metaObject()->className()))
                        .arg(covered)
                        .arg(QApplication::activeModalWidget() == dialog);
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == QStringLiteral("Storno"))
                        button->click();
                }
            } else {
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        p.controller->configurationSaveRequest(!unreadableDatabase);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(seen, QStringList{QStringLiteral("%1 covered:0 active:1")
                                       .arg(unreadableDatabase ? "QMessageBox" : "QFileDialog")});
        // Nothing was stored; the write to the unit goes on under the overlay.
        QVERIFY(overlay.isVisible());
    }
};

MORVANE_TEST_MAIN(TestHubProgram)
#include "tst_hubprogram.moc"
