// The program as main() starts it (core::runApplication), with a scripted user, for the suites that
// stop it from outside. The environment (home, data and settings folders, offscreen, the simulated
// units' variables) comes from the parent; the settings choose automatic connection, so the one
// unit found is connected at start.
//   morvane_program_child <program folder> save [option ...]
//       once the unit's configuration is loaded ("loaded"), saves, and stops where told:
//         json=<JSON>        the test plug-in asks to save this configuration
//         edit=<page class>,<row>,<column>,<value>
//                            an edit on that page of a device plug-in, then the main window's Save
//         offline            "Online" switched off before the edit
//         saveas             Save as in place of Save
//         file=<path>        the file the save's file dialog takes (its replace question: Yes)
//         stop=<step>        where the program stops: "stopped" is printed and it waits to be killed
//                            dialog  the save's file dialog is open
//                            asked   the test plug-in is asked to write, before it does anything
//                            taken   the plug-in said the unit took the save (after the host heard it)
//                            read    the plug-in asks for the stored configuration after a taken save
//                            box     the first message box after Save is open
//                            ended   the save ended
//                            written the KQ-31 unit got the first frame of the write
//         unit=<hex>         the KQ-31 unit's configuration memory, set before it is connected
//         unitfault=<command>:<silence|refuse>  a fault of the KQ-31 unit from the start
//         remote=<database>  the unit is connected remotely from that database, not found locally
//         paramport=<port>   the parameter server's UDP port
//         timing=<name>:<ms> a wait of the device plug-in (its setTimings()), set before the save
//       "saving" is printed once Save has returned (the plug-in was asked to write), "ended" when the
//       save ended.
//       Lines on standard input: "done" makes the test plug-in end its save (its write failed),
//       "quit" ends the program.
//   morvane_program_child <program folder> next [unit=<hex>] [remote=<database>] [paramport=<port>]
//       once the unit's configuration is loaded, prints every configuration the test plug-in was
//       handed ("load:<call>"), then ends the program.
// Every message box met is printed ("box:<title>|<text>") as it opens, and accepted (Yes where it
// asks; the file dialog's replace question is answered Yes unprinted); with a simulated KQ-31 the unit's
// memory is printed ("unit:<hex>") where the program stops or ends. Exit code: the program's, 2 for bad
// arguments.

#include "core.h"
#include "device.h"
#include "deviceinfo.h"
#include "gui.h"
#include "kq31testbus.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "paramclient.h"
#include "startup.h"
#include "testplugins.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

bool simulatedKq31()
{
    return qEnvironmentVariable("MORVANE_D2XX_LIBRARY") == QLatin1String(KQ31_TEST_BUS);
}

void sayUnit()
{
    if (simulatedKq31())
        say(QStringLiteral("unit:") + QString::fromLatin1(kq31TestUnit(0)->configMemory().toHex()));
}

// Where the program is stopped from outside: nothing runs any more, as after a hard stop's signal.
[[noreturn]] void hold()
{
    sayUnit();
    say(QStringLiteral("stopped"));
    for (;;)
        ::pause();
}

QAbstractItemModel* pageModel(QWidget& window, const QString& className)
{
    for (QTableView* view : window.findChildren<QTableView*>()) {
        if (QLatin1String(view->metaObject()->className()) == className)
            return view->model();
    }
    return nullptr;
}

// The plug-in's signals the script follows, connected after the host's own connections: the host
// has answered each of them first.
class Hooks : public QObject
{
    Q_OBJECT
public:
    QString stop;

public slots:
    void called(const QString& entry)
    {
        if (stop == QLatin1String("asked") && entry == QLatin1String("saveConfigurationToDevice()"))
            hold();
    }
    void taken()
    {
        if (stop == QLatin1String("taken"))
            hold();
    }
    void readAsked()
    {
        if (stop == QLatin1String("read"))
            hold();
    }
    void ended()
    {
        say(QStringLiteral("ended"));
        if (stop == QLatin1String("ended"))
            hold();
    }
};

struct Options
{
    QString mode;
    QString json;
    QStringList edit;
    bool offline = false;
    bool saveAs = false;
    QString file;
    QString stop;
    QByteArray unit;
    QString unitFault;
    QString remote;
    QVariantMap timings;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerContractMetaTypes();
    const QStringList args = app.arguments();
    Options o;
    o.mode = args.value(2);
    for (const QString& arg : args.mid(3)) {
        const QString key = arg.section(QLatin1Char('='), 0, 0);
        const QString value = arg.section(QLatin1Char('='), 1);
        if (key == QLatin1String("json"))
            o.json = value;
        else if (key == QLatin1String("edit"))
            o.edit = value.split(QLatin1Char(','));
        else if (key == QLatin1String("offline"))
            o.offline = true;
        else if (key == QLatin1String("saveas"))
            o.saveAs = true;
        else if (key == QLatin1String("file"))
            o.file = value;
        else if (key == QLatin1String("stop"))
            o.stop = value;
        else if (key == QLatin1String("unit"))
            o.unit = QByteArray::fromHex(value.toLatin1());
        else if (key == QLatin1String("unitfault"))
            o.unitFault = value;
        else if (key == QLatin1String("timing"))
            o.timings.insert(value.section(QLatin1Char(':'), 0, 0),
                             value.section(QLatin1Char(':'), 1).toInt());
        else if (key == QLatin1String("remote"))
            o.remote = value;
        else if (key == QLatin1String("paramport"))
            core::ParamClient::setServerPortForTests(quint16(value.toUInt()));
        else
            return 2;
    }
    if (args.size() < 3 || (o.mode != QLatin1String("save") && o.mode != QLatin1String("next")) ||
        (!o.edit.isEmpty() && o.edit.size() != 4))
        return 2;
    core::setApplicationFolderOverride(args.at(1));
    if (simulatedKq31() && !o.unit.isEmpty())
        kq31TestUnit(0)->setConfigBytes(0, o.unit);
    if (simulatedKq31() && !o.unitFault.isEmpty()) {
        const QString fault = o.unitFault.section(QLatin1Char(':'), 1);
        kq31TestUnit(0)->setFault(o.unitFault.section(QLatin1Char(':'), 0, 0),
                                  fault == QLatin1String("refuse") ? kq31sim::Fault::Refuse
                                                                   : kq31sim::Fault::Silence);
    }

    bool saved = false; // Save was pressed
    testsupport::ModalAnswerer answerer;
    answerer.ignore(QStringLiteral("core::InitialDialog"));
    answerer.ignore(QStringLiteral("core::Loader"));
    std::function<void()> arm;
    arm = [&] {
        answerer.answer([&](QDialog* dialog) {
            arm();
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                if (o.stop == QLatin1String("dialog"))
                    hold();
                files->selectFile(o.file);
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(o.file);
                static_cast<QDialog*>(files)->accept();
                return QString();
            }
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                // The file dialog's own question whether to replace the file is part of choosing it.
                if (qobject_cast<QFileDialog*>(box->parentWidget())) {
                    box->button(QMessageBox::Yes)->click();
                    return QString();
                }
                say(QStringLiteral("box:%1|%2").arg(box->windowTitle(), box->text()));
                if (saved && o.stop == QLatin1String("box"))
                    hold();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
                return QString();
            }
            if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
                say(QStringLiteral("question"));
                ignore->click();
                return QString();
            }
            return QStringLiteral("unexpected dialog ") + dialog->metaObject()->className();
        });
    };
    arm();

    core::Core* controller = nullptr;
    core::Gui* hub = nullptr;
    const auto factory = [&](QApplication* a, QSettings* s, core::Core* c, bool autoUpdate) {
        controller = c;
        hub = new core::Gui(a, s, c, autoUpdate, c);
        return hub;
    };
    const auto plugin = [&]() -> QObject* {
        return controller && controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice())
                                                         : nullptr;
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const QByteArray command = QByteArray(line, int(n)).trimmed();
        if (command == "done" && plugin())
            QMetaObject::invokeMethod(plugin(), "emitConfigurationSaveDone");
        else if (command == "quit" && controller)
            controller->quit();
    });

    // Loaded: the test plug-in was handed its configuration, or a device plug-in's pages take input,
    // with no box or overlay up, for a moment.
    QElapsedTimer settled;
    const auto loaded = [&] {
        QObject* root = plugin();
        bool ready = root && hub && !QApplication::activeModalWidget();
        if (ready && root->metaObject()->indexOfMethod("callLog()") >= 0) {
            ready = !testsupport::callLog(root).filter(QStringLiteral("loadConfiguration(")).isEmpty();
        } else if (ready) {
            QWidget* frame = hub->window().findChild<QWidget*>(QStringLiteral("Framework__Widget"));
            if (!frame)
                frame = hub->window().findChild<QWidget*>(QStringLiteral("Widget"));
            ready = frame && frame->isVisible() && frame->isEnabled();
        }
        if (!ready) {
            settled.invalidate();
            return false;
        }
        if (!settled.isValid())
            settled.start();
        return settled.hasExpired(300);
    };

    Hooks hooks;
    bool remoteChosen = false;
    bool done = false;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (saved && o.stop == QLatin1String("written") && simulatedKq31()) {
            for (const QByteArray& frame : kq31TestUnit(0)->receivedSoFar()) {
                if (frame.startsWith("$WR_CONFIG|"))
                    hold();
            }
        }
        if (!o.remote.isEmpty() && hub && !plugin() && hub->isInitialDialogVisible() && !remoteChosen) {
            remoteChosen = true;
            QMetaObject::invokeMethod(controller, "remotePathSelected", Qt::QueuedConnection,
                                      Q_ARG(QString, o.remote));
        }
        if (done || !loaded())
            return;
        done = true;
        QObject* root = plugin();
        if (o.mode == QLatin1String("next")) {
            const bool testPlugin = root->metaObject()->indexOfMethod("callLog()") >= 0;
            const QStringList loads = testPlugin ? testsupport::callLog(root) : QStringList();
            for (const QString& call : loads.filter(QStringLiteral("loadConfiguration(")))
                say(QStringLiteral("load:") + call);
            sayUnit();
            controller->quit();
            return;
        }
        bool timed = o.timings.isEmpty();
        if (!timed)
            QMetaObject::invokeMethod(root, "setTimings", Q_RETURN_ARG(bool, timed),
                                      Q_ARG(QVariantMap, o.timings));
        if (!timed)
            say(QStringLiteral("timings refused"));
        say(QStringLiteral("loaded"));
        hooks.stop = o.stop;
        const auto follow = [root, &hooks](const char* signal, const char* slot) {
            if (root->metaObject()->indexOfSignal(signal + 1) >= 0)
                QObject::connect(root, signal, &hooks, slot);
        };
        follow(SIGNAL(callRecorded(QString)), SLOT(called(QString)));
        follow(SIGNAL(configurationTakenSignal()), SLOT(taken()));
        follow(SIGNAL(requestConfigurationLoadSignal()), SLOT(readAsked()));
        follow(SIGNAL(configurationSaveDoneSignal()), SLOT(ended()));
        saved = true;
        if (!o.json.isEmpty()) {
            // The test plug-in answers the save request with the configuration it was last handed.
            controller->currentDevice()->loadConfiguration(o.json.toUtf8(), false, QString());
        } else {
            if (o.offline)
                hub->window().findChild<QAction*>(QStringLiteral("actionLocally"))->trigger();
            QAbstractItemModel* model = pageModel(hub->window(), o.edit.value(0));
            if (!model || !model->setData(model->index(o.edit.value(1).toInt(), o.edit.value(2).toInt()),
                                          o.edit.value(3), Qt::EditRole))
                say(QStringLiteral("not edited"));
        }
        controller->configurationSaveRequest(o.saveAs);
        say(QStringLiteral("saving"));
    });
    script.start();
    return core::runApplication(app, QString(), factory);
}

#include "programchild.moc"
