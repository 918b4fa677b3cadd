#include "../core-tunnel/logcapture.h"
#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program, started as main() starts it, with the built KQ-57K plug-in in its folder
// and a simulated unit listed for it.

namespace {

const QString PluginFile = QStringLiteral("kq57k_0_0_0_035.so");
const QString Pin = QStringLiteral("7391");
// What must never reach the log: programming code, SIM PIN, APN password, registration code.
const QStringList Secrets = {QStringLiteral("svc-secret"), Pin, QStringLiteral("gprs-secret"),
                             QStringLiteral("rk-secret-0042")};

// Runs steps from the event loop, each once its condition holds.
class Script : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<bool()> ready;
        std::function<void()> run;
    };
    QList<Step> steps;
    int done = 0;

    Script()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (running || done >= steps.size() || !steps.at(done).ready())
                return;
            running = true;
            steps.at(done).run();
            ++done;
            running = false;
        });
        timer.start();
    }
    QString pending() const { return done < steps.size() ? steps.at(done).name : QStringLiteral("none"); }

private:
    QTimer timer;
    bool running = false;
};

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

} // namespace

class TestKq57kProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString app;
    QString db;
    core::Core* controller = nullptr;
    core::Gui* hub = nullptr;
    core::Core::GuiFactory factory;

    QObject* plugin() const
    {
        return controller && controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice())
                                                         : nullptr;
    }

    // The page of that class in the main window, and its model.
    QAbstractItemModel* pageModel(const char* className) const
    {
        for (QTableView* view : hub->window().findChildren<QTableView*>()) {
            if (qstrcmp(view->metaObject()->className(), className) == 0)
                return view->model();
        }
        return nullptr;
    }

    QString cell(const char* page, int row, int column, int role = Qt::DisplayRole) const
    {
        QAbstractItemModel* model = pageModel(page);
        return model ? model->index(row, column).data(role).toString() : QString();
    }

    bool edit(const char* page, int row, int column, const QString& value) const
    {
        QAbstractItemModel* model = pageModel(page);
        return model && model->setData(model->index(row, column), value, Qt::EditRole);
    }

    // The plug-in's frame takes input: no read or write is under way.
    bool idle() const
    {
        auto* frame = hub ? hub->window().findChild<QWidget*>(QStringLiteral("Framework__Widget")) : nullptr;
        return frame && frame->isEnabled();
    }

    // Short waits for the loaded library's own link and device object.
    static bool shortenWaits(QObject* root)
    {
        QVariantMap timings{
            {QStringLiteral("pollIntervalMs"), 100},   {QStringLiteral("pieceWaitMs"), 800},
            {QStringLiteral("writeWaitMs"), 800},      {QStringLiteral("appVersionWaitMs"), 400},
            {QStringLiteral("afterRunPauseMs"), 60},   {QStringLiteral("reopenPauseMs"), 20},
            {QStringLiteral("clockOverlayMinMs"), 50}, {QStringLiteral("passCheckMs"), 10},
            {QStringLiteral("searchWaitMs"), 1000}};
        bool ok = false;
        return root &&
               QMetaObject::invokeMethod(root, "setTimings", Q_RETURN_ARG(bool, ok),
                                         Q_ARG(QVariantMap, timings)) &&
               ok;
    }

    // Runs the program until the script has run or the guard ends it.
    int run(Script& script, int guardMs = 60000)
    {
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [&] {
            qWarning() << "script stuck at" << script.pending();
            QCoreApplication::quit();
        });
        guard.start(guardMs);
        const int code = core::runApplication(*qApp, QString(), factory);
        controller = nullptr;
        hub = nullptr;
        return guard.isActive() ? code : -100;
    }

    static bool connectionWarnings(const LogCapture& log)
    {
        return log.contains(QStringLiteral("No such signal")) ||
               log.contains(QStringLiteral("No such slot")) ||
               log.contains(QStringLiteral("No such connection"));
    }

    static QString leakedSecrets(const LogCapture& log)
    {
        QStringList found;
        for (const QString& secret : Secrets) {
            for (const QString& line : log.lines()) {
                if (line.contains(secret))
                    found << line.left(200);
            }
        }
        return found.join(QLatin1Char('\n'));
    }

    std::unique_ptr<kq57ksim::SimulatedUnit> startUnit(const QString& name)
    {
        auto unit = std::make_unique<kq57ksim::SimulatedUnit>(tmp.filePath(name));
        unit->setRestartMs(200);
        unit->setConfiguration(QStringLiteral("config.system.sim_pin"),
                               QLatin1Char('"') + Pin + QLatin1Char('"'));
        QString error;
        if (!unit->start(&error))
            qFatal("%s", qPrintable(error));
        qputenv("MORVANE_KQ57K_PORTS", unit->linkPath().toLocal8Bit());
        return unit;
    }

    // The start dialog's local page (whose opening runs the search), then the first unit found.
    void connectFirstFound()
    {
        QVERIFY(shortenWaits(
            controller->pluginLoaders().value(0) ? controller->pluginLoaders().at(0)->instance() : nullptr));
        hub->startDialog().findChild<QPushButton*>(QStringLiteral("localButton"))->click();
        auto* list = hub->startDialog().findChild<QListWidget*>(QStringLiteral("listWidget"));
        QVERIFY(list && list->count() == 1);
        hub->startDialog().itemClicked(list->item(0));
    }

private slots:
    void initTestCase()
    {
        app = tmp.filePath(QStringLiteral("app"));
        db = tmp.filePath(QStringLiteral("site.kqb"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/languages")));
        QVERIFY(QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                            app + QStringLiteral("/languages/cs.qm")));
        QVERIFY(!testsupport::installBuiltPlugin(app + QStringLiteral("/plugins"), PluginFile).isEmpty());
        core::setApplicationFolderOverride(app);
        auto user = userSettings();
        user->clear();
        user->setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
        user->setValue(QStringLiteral("autoUpdate"), false);
        factory = [this](QApplication* a, QSettings* s, core::Core* c, bool autoUpdate) {
            controller = c;
            hub = new core::Gui(a, s, c, autoUpdate, c);
            return hub;
        };
    }

    void cleanupTestCase()
    {
        core::setApplicationFolderOverride(QString());
        qunsetenv("MORVANE_KQ57K_PORTS");
    }

    // Found, connected, read, edited on three pages, saved into the database and the unit, read
    // again; a second save during which the unit goes away keeps the edit in the database.
    void localWorkFromSearchToStoredReload()
    {
        auto unit = startUnit(QStringLiteral("unit-a"));
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        QString storedName;
        QStringList lostSaveBox;
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // The first read puts the unit's factory texts into the program's language and
                 // saves them: the new database is chosen then.
                 answerer.chooseFile(db);
                 connectFirstFound();
             }},
            {QStringLiteral("texts saved"),
             [&] {
                 return QFileInfo::exists(db) &&
                        unit->configuration().value(QStringLiteral("config.system.text.program_ok")) ==
                            QStringLiteral("\"PROGRAMOVANI OK\"") &&
                        cell("moduleKQ_57K::Texts", 0, 1, Qt::DisplayRole) ==
                            QStringLiteral("PROGRAMOVANI OK") &&
                        idle();
             },
             [&] {
                 QVERIFY(edit("moduleKQ_57K::Users", 0, 1, QStringLiteral("Novák")));
                 QVERIFY(edit("moduleKQ_57K::Inputs", 0, 1, QStringLiteral("Dveře")));
                 QVERIFY(edit("moduleKQ_57K::Outputs", 0, 1, QStringLiteral("Brána")));
                 auto* save = hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"));
                 QVERIFY(save && save->isEnabled());
                 save->click();
             }},
            {QStringLiteral("unit written and read again"),
             [&] {
                 const auto c = unit->configuration();
                 return c.value(QStringLiteral("config.user[1].name")) == QStringLiteral("\"Novák\"") &&
                        c.value(QStringLiteral("config.input[1].name")) == QStringLiteral("\"Dveře\"") &&
                        c.value(QStringLiteral("config.relay[1].name")) == QStringLiteral("\"Brána\"") &&
                        idle() &&
                        !hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled();
             },
             [&] {
                 // The reload shows them as the unit's values (Save is off: nothing is an edit).
                 storedName = cell("moduleKQ_57K::Users", 0, 1);
                 // A second edit, saved while the unit goes away.
                 QVERIFY(edit("moduleKQ_57K::Users", 1, 1, QStringLiteral("Svoboda")));
                 unit->setFaults([] {
                     kq57ksim::Faults f;
                     f.lateMs = 300;
                     return f;
                 }());
                 // The break is reported twice: by the link and by the read that it ended.
                 for (int i = 0; i < 2; ++i)
                     answerer.answer([&](QDialog* dialog) {
                         auto* box = qobject_cast<QMessageBox*>(dialog);
                         if (!box)
                             return QStringLiteral("not a message box");
                         lostSaveBox << box->windowTitle() + QStringLiteral(": ") + box->text();
                         box->accept();
                         return QString();
                     });
                 hub->window().findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
             }},
            {QStringLiteral("save under way"),
             [&] { return !unit->log().filter(QStringLiteral("config.user[2].name")).isEmpty(); },
             [&] { unit->stop(); }},
            {QStringLiteral("user informed"), [&] { return lostSaveBox.size() == 2; },
             [&] {
                 // Leaving without saving again: the database holds the last save already.
                 answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
                 hub->window().close();
             }},
        };
        const int code = run(script);
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QCOMPARE(storedName, QStringLiteral("Novák"));
        QVERIFY2(lostSaveBox.contains(QStringLiteral("Chyba: Chyba komunikace se zařízením!")),
                 qPrintable(lostSaveBox.join('\n')));
        auto user = userSettings();
        const QByteArray stored = core::Configuration::readFile(*user, db, false, true, nullptr, nullptr);
        QVERIFY(stored.contains("Novák") && stored.contains("Brána"));
        QVERIFY2(stored.contains("Svoboda"), "the edit saved while the unit went away is lost");
        QVERIFY2(!connectionWarnings(log), "a string connection failed");
        const QString leaked = leakedSecrets(log);
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
    }
};

MORVANE_TEST_MAIN(TestKq57kProgram)
#include "tst_kq57kprogram.moc"
