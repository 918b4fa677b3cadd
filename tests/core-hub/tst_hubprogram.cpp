#include "core.h"
#include "device.h"
#include "gui.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testplugin/testdevicebehaviour.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QListWidget>
#include <QProgressBar>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The program's own controller and hub together, with the test plug-in in the plug-in folder:
// the start dialog's choices reach the controller, and the plug-in's signals, wired by the
// controller by signature, reach the windows.
class TestHubProgram : public QObject
{
    Q_OBJECT

private slots:
    void offlineWorkOnANewConfigurationAndBack()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("plugins"))));
        testsupport::TestDeviceBehaviour behaviour;
        QVERIFY(!testsupport::installTestPlugin(tmp.filePath(QStringLiteral("plugins")),
                                                QStringLiteral("kqtest_1_0_0_000.so"), behaviour.toJsonText())
                     .isEmpty());
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + QLatin1Char('/');
        QSettings settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        QTranslator appTranslator;
        QTranslator qtTranslator;

        testsupport::ModalAnswerer answerer; // nothing is expected to ask anything
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        {
            core::Core program(qApp, &settings, &appTranslator, &qtTranslator, QStringLiteral("cs"), false, nullptr);
            core::Gui* hub = program.findChild<core::Gui*>();
            QVERIFY(hub);
            core::InitialDialog& start = hub->startDialog();
            core::MainWindow& window = hub->window();

            program.start();
            QVERIFY(hub->isInitialDialogVisible());
            QVERIFY(window.isVisible());

            // "Offline nastavení" / "Vytvořit" asks for a device type, then takes it over.
            emit start.configurationSelected(QString());
            auto* list = start.findChild<QListWidget*>(QStringLiteral("listWidget"));
            QVERIFY(list);
            QCOMPARE(list->count(), 1);
            start.remoteItemClicked(list->item(0));

            QVERIFY(!hub->isInitialDialogVisible());
            QVERIFY(window.isVisible());
            QPointer<QWidget> page = window.findChild<QWidget*>(QStringLiteral("testDeviceWidget"));
            QVERIFY(page);
            QVERIFY(QGuiApplication::applicationDisplayName().endsWith(QStringLiteral("[offline]")));

            auto* plugin = dynamic_cast<QObject*>(program.currentDevice());
            QVERIFY(plugin);
            QMetaObject::invokeMethod(plugin, "emitEnableHistory", Q_ARG(bool, true));
            QVERIFY(!window.viewTabBar()->isHidden());
            QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, true), Q_ARG(QString, "Načítání"));
            QVERIFY(window.overlay().isVisible());
            QMetaObject::invokeMethod(plugin, "emitSetLoaderMax", Q_ARG(int, 50));
            QCOMPARE(window.overlay().form().progressBar->maximum(), 50);
            QMetaObject::invokeMethod(plugin, "emitShowLoader", Q_ARG(bool, false), Q_ARG(QString, QString()));
            QVERIFY(!window.overlay().isVisible());

            // Ending the work without unsaved changes returns to the start dialog over the window.
            hub->close(false, false);
            QVERIFY(hub->isInitialDialogVisible());
            QVERIFY(window.isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(page.isNull());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        QVERIFY(answerer.records().isEmpty());
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }
};

MORVANE_TEST_MAIN(TestHubProgram)
#include "tst_hubprogram.moc"
