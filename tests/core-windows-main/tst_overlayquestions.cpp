#include "core.h"
#include "databasearchive.h"
#include "gui.h"
#include "loader.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugin/testdevicebehaviour.h"
#include "testplugins.h"

#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The program's own controller and windows with the test plug-in: the questions a save asks come
// while the busy overlay "Ukládání konfigurace" is up, and must not lie beneath it.

namespace {

using testsupport::TestDeviceBehaviour;

const QString Type = QStringLiteral("KQ-TEST");

struct Program
{
    Program() : settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
    {
        TestDeviceBehaviour b;
        b.deviceType = Type;
        DeviceInfo s1;
        s1.type = Type;
        s1.serialNumber = QStringLiteral("S1");
        b.devices = {{s1, 0}};
        QDir().mkpath(tmp.filePath(QStringLiteral("plugins")));
        installed = !testsupport::installTestPlugin(tmp.filePath(QStringLiteral("plugins")),
                                                    QStringLiteral("kqtest_1_0_0_000.so"), b.toJsonText())
                         .isEmpty();
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + QLatin1Char('/');
        controller = std::make_unique<core::Core>(qApp, &settings, &appTranslator, &qtTranslator,
                                                  QStringLiteral("cs"), false, &noPath);
        hub = controller->findChild<core::Gui*>();
    }

    ~Program()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }

    // "Spojit se lokálně", then the unit found: the device work on it begins.
    void connectLocally()
    {
        controller->start();
        auto* button = hub->startDialog().findChild<QPushButton*>(QStringLiteral("localButton"));
        QVERIFY(button);
        button->click();
        auto* list = hub->startDialog().findChild<QListWidget*>(QStringLiteral("listWidget"));
        QVERIFY(list && list->count() == 1);
        hub->startDialog().itemClicked(list->item(0));
        QVERIFY(controller->currentDevice());
    }

    QTemporaryDir tmp;
    QSettings settings;
    QString noPath;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    bool installed = false;
    std::unique_ptr<core::Core> controller;
    core::Gui* hub = nullptr;
};

} // namespace

class TestOverlayQuestions : public QObject
{
    Q_OBJECT

private slots:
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
        Program p;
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
        p.connectLocally();

        core::Loader& overlay = p.hub->window().overlay();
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

MORVANE_TEST_MAIN(TestOverlayQuestions)
#include "tst_overlayquestions.moc"
