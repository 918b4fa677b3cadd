#pragma once

#include "core.h"
#include "device.h"
#include "gui.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QList>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <QtTest>

#include <functional>
#include <memory>

// Helpers shared by the suites that run the whole program with the built KQ-57K plug-in.
namespace programscript {

// The start dialog is modal: a step that drives it names it.
const QString StartDialog = QStringLiteral("core::InitialDialog");

// Runs steps from the event loop, each once its condition holds. While a modal widget is open
// (a box, the start dialog, the busy overlay) only a step that names its class runs: a user
// cannot reach the windows behind it either.
class Script : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<bool()> ready;
        std::function<void()> run;
        QString answers = QString(); // class of the modal widget this step may run over
    };
    QList<Step> steps;
    int done = 0;

    Script()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (running || done >= steps.size())
                return;
            const Step& step = steps.at(done);
            // Asked on every tick: a condition may time how long it has held.
            if (!step.ready())
                return;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (step.answers != QLatin1String(modal->metaObject()->className()))
                    return;
            }
            running = true;
            step.run();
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

// Accepts every message box (keeping its text) and leaves the unsaved-changes question without
// saving, for as long as the answerer lives.
inline void keepAnswering(testsupport::ModalAnswerer& answerer, QStringList& boxes)
{
    testsupport::acceptBoxesThenIgnore(answerer, &boxes, testsupport::AfterIgnore::GoOn);
}

inline std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

// Hands the timings to the loaded library's root object.
inline bool setTimings(QObject* root, const QVariantMap& timings)
{
    bool ok = false;
    return root &&
           QMetaObject::invokeMethod(root, "setTimings", Q_RETURN_ARG(bool, ok),
                                     Q_ARG(QVariantMap, timings)) &&
           ok;
}

// Runs the program until the script has run or the guard ends it; -100 when the guard ended it.
inline int runScript(const Script& script, const core::Core::GuiFactory& factory, int guardMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        qWarning() << "script stuck at" << script.pending()
                   << "; open modal widget:" << (modal ? modal->metaObject()->className() : "none");
        QCoreApplication::quit();
    });
    guard.start(guardMs);
    const int code = core::runApplication(*qApp, QString(), factory);
    return guard.isActive() ? code : -100;
}

const QString PluginFile = QStringLiteral("kq57k_0_0_0_035.so");

// The user's settings as a new installer has them: Czech, no update check.
inline std::unique_ptr<QSettings> resetUserSettings()
{
    auto user = userSettings();
    user->clear();
    user->setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
    user->setValue(QStringLiteral("autoUpdate"), false);
    return user;
}

// Short waits for the loaded library's own serial link and device object.
inline QVariantMap localWaits()
{
    return {{QStringLiteral("pollIntervalMs"), 100},   {QStringLiteral("pieceWaitMs"), 800},
            {QStringLiteral("writeWaitMs"), 800},      {QStringLiteral("appVersionWaitMs"), 400},
            {QStringLiteral("afterRunPauseMs"), 60},   {QStringLiteral("reopenPauseMs"), 20},
            {QStringLiteral("clockOverlayMinMs"), 50}, {QStringLiteral("passCheckMs"), 10}};
}

// The whole program as main() starts it, from a folder holding the Czech texts and the built plug-in;
// the host's objects are kept while it runs.
class Program
{
public:
    QTemporaryDir tmp;
    core::Core* controller = nullptr;
    core::Gui* hub = nullptr;
    core::Core::GuiFactory factory;
    QVariantMap waits; // handed to the loaded library before it connects

    QObject* plugin() const
    {
        return controller && controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice())
                                                         : nullptr;
    }
    // The loaded library's root object.
    QObject* pluginRoot() const
    {
        return controller->pluginLoaders().value(0) ? controller->pluginLoaders().at(0)->instance() : nullptr;
    }
    QWidget* frame() const
    {
        return hub ? hub->window().findChild<QWidget*>(QStringLiteral("Framework__Widget")) : nullptr;
    }
    // The plug-in's frame takes input: no read or write is under way.
    bool idle() const { return frame() && frame()->isEnabled(); }

    // The page of that class in the main window, and its model.
    QAbstractItemModel* pageModel(const char* className) const
    {
        for (QTableView* view : hub->window().findChildren<QTableView*>()) {
            if (qstrcmp(view->metaObject()->className(), className) == 0)
                return view->model();
        }
        return nullptr;
    }

    bool shortenWaits(QObject* root) const { return setTimings(root, waits); }

    // Runs the program until the script has run or the guard ends it.
    int run(Script& script, int guardMs = 60000)
    {
        const int code = runScript(script, factory, guardMs);
        controller = nullptr;
        hub = nullptr;
        return code;
    }

    // The program folder, and the factory that keeps the host's objects; false with a warning.
    bool install(const QString& app)
    {
        if (!QDir().mkpath(app + QStringLiteral("/languages")) ||
            !QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                         app + QStringLiteral("/languages/cs.qm")) ||
            testsupport::installBuiltPlugin(app + QStringLiteral("/plugins"), PluginFile).isEmpty()) {
            qWarning() << "cannot make the program folder" << app;
            return false;
        }
        core::setApplicationFolderOverride(app);
        factory = [this](QApplication* a, QSettings* s, core::Core* c, bool autoUpdate) {
            controller = c;
            hub = new core::Gui(a, s, c, autoUpdate, c);
            return hub;
        };
        return true;
    }

    void uninstall()
    {
        core::setApplicationFolderOverride(QString());
        qunsetenv("MORVANE_KQ57K_PORTS");
    }

    // The start dialog's local page (whose opening runs the search), then the first unit found;
    // between the two, what the test wants done once the unit is found.
    void connectFirstFound(const std::function<void()>& found = nullptr)
    {
        QVERIFY(shortenWaits(pluginRoot()));
        hub->startDialog().findChild<QPushButton*>(QStringLiteral("localButton"))->click();
        auto* list = hub->startDialog().findChild<QListWidget*>(QStringLiteral("listWidget"));
        QVERIFY(list && list->count() == 1);
        if (found)
            found();
        hub->startDialog().itemClicked(list->item(0));
    }
};

} // namespace programscript
