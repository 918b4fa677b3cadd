// The program as main() starts it (core::runApplication), with a scripted user, for the suites that
// stop it from outside. The environment (home, data and settings folders, offscreen) comes from the
// parent; the settings choose automatic connection, so the one unit found is connected at start.
//   morvane_program_child <program folder> save <configuration JSON> [<database to choose> [replace]]
//       once the unit's configuration is loaded, the plug-in asks for a save of the JSON (the file
//       dialog, if one comes, gets the database, and "replace" answers its replace question);
//       "saving" is printed once the host has stored it and asked the plug-in to write. Then it
//       waits to be stopped.
//   morvane_program_child <program folder> next
//       prints every box met ("box:<title>|<text>") and every configuration the plug-in was handed
//       ("load:<call>") once the unit's configuration is loaded, then ends the program.
// Exit code: the program's, 2 for bad arguments.

#include "core.h"
#include "device.h"
#include "deviceinfo.h"
#include "guiinterface.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testplugins.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerContractMetaTypes();
    const QStringList args = app.arguments();
    const QString mode = args.value(2);
    if (args.size() < 3 || (mode == QLatin1String("save") && args.size() < 4))
        return 2;
    core::setApplicationFolderOverride(args.at(1));

    testsupport::ModalAnswerer answerer;
    answerer.ignore(QStringLiteral("core::InitialDialog"));
    if (mode == QLatin1String("save") && args.size() > 4)
        answerer.chooseFile(args.at(4));
    if (mode == QLatin1String("save") && args.value(5) == QLatin1String("replace"))
        answerer.press(QMessageBox::Yes); // the file dialog's replace question

    core::Core* controller = nullptr;
    const auto factory = [&controller](QApplication* a, QSettings* s, core::Core* c, bool autoUpdate) {
        controller = c;
        return core::createGui(a, s, c, autoUpdate);
    };

    bool done = false;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
        // Boxes at start are answered with OK; none other is expected.
        if (mode == QLatin1String("next"))
            while (answerer.pendingAnswers() < 1)
                answerer.press(QMessageBox::Ok);
        QObject* plugin = controller && controller->currentDevice()
                              ? dynamic_cast<QObject*>(controller->currentDevice())
                              : nullptr;
        if (done || !plugin ||
            testsupport::callLog(plugin).filter(QStringLiteral("loadConfiguration(")).isEmpty())
            return;
        done = true;
        if (mode == QLatin1String("save")) {
            QMetaObject::invokeMethod(plugin, "emitRequestConfigurationSave", Q_ARG(QString, args.at(3)));
            if (testsupport::callCount(plugin, QStringLiteral("saveConfigurationToDevice")) == 1)
                say(QStringLiteral("saving"));
            return;
        }
        for (const testsupport::ModalAnswerer::Record& r : answerer.records())
            say(QStringLiteral("box:%1|%2").arg(r.title, r.text));
        for (const QString& call : testsupport::callLog(plugin).filter(QStringLiteral("loadConfiguration(")))
            say(QStringLiteral("load:") + call);
        controller->quit();
    });
    script.start();
    return core::runApplication(app, QString(), factory);
}
