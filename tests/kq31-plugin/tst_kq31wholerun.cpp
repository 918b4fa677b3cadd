/*
 * Runs the whole program inside the test's own process and drives it from a timer. The test
 * prepares an application folder, settings and a firmware file, lays out a list of steps, then
 * calls runApplication, which returns only when the program ends. Meanwhile the script polls the
 * next step's condition, runs its action and saves a picture of the screen. Modal dialogs are
 * either named by a step or left to the answerer, which gets its file choices just before the
 * action that asks for them. The results are checked after the program has ended, against the
 * unit's memory, the exported file and the bootloader.
 */
#include "core.h"
#include "device.h"
#include "firmwarefolder.h"
#include "gui.h"
#include "initialdialog.h"
#include "intelhex.h"
#include "kq31testbus.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

#include <functional>

// The whole program on a display, as a person uses it with a simulated KQ-31 on the USB bus:
// start, find the unit, connect, edit three pages, save into a new database, reload, export
// the history, flash a firmware from the device menu. Each step leaves a screenshot in the
// build folder (kq31-wholerun/).

namespace {

// Runs steps from the event loop, each once its condition holds.
class Script : public QObject
{
public:
    // The condition is polled repeatedly, even while a modal widget is open, so it must be cheap
    // and free of side effects. The action runs once.
    struct Step
    {
        QString name;
        std::function<bool()> ready;
        std::function<void()> run;
        QString answers = QString(); // class of the modal widget this step may run over
    };
    QList<Step> steps;
    int done = 0;
    QStringList shots;

    // While a modal widget is open only a step that names its class runs: a user cannot reach
    // the windows behind it either.
    explicit Script(const QString& shotFolder) : folder(shotFolder)
    {
        // Conditions are polled every 50 ms. Ticks that come before the list is filled do nothing,
        // since done and the list size are then both 0.
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, [this] {
            // An action may spin the event loop itself, through a dialog or qWait, and the timer
            // then fires inside it. The flag keeps such a tick from starting the same step again,
            // as done moves on only after the picture is taken.
            if (running || done >= steps.size())
                return;
            // A reference into the list, held while the action runs, so no action may change the
            // list of steps.
            const Step& step = steps.at(done);
            QWidget* modal = QApplication::activeModalWidget();
            // The class name must match exactly, namespace included; a subclass of the named
            // dialog would not pass. With no modal widget open, a step that names one runs all the
            // same.
            if (!step.ready() || (modal && step.answers != QLatin1String(modal->metaObject()->className())))
                return;
            running = true;
            step.run();
            shoot(step.name);
            ++done;
            running = false;
            if (done == steps.size())
                finished = true;
        });
        timer.start();
    }

    bool finished = false;

private:
    // What the display shows now, painted.
    void shoot(const QString& name)
    {
        // Lets the event loop paint what the action changed before the screen is grabbed.
        QTest::qWait(300);
        QScreen* screen = QGuiApplication::primaryScreen();
        // Numbered from 1 and padded to two digits: with done at 0 the step "start" gives
        // 01-start.png. This relies on done being raised after the picture.
        const QString path =
            folder + QStringLiteral("/%1-%2.png").arg(done + 1, 2, 10, QLatin1Char('0')).arg(name);
        // Only a picture that was really written is listed, so the final comparison of shots with
        // steps also catches a failed grab or save.
        if (screen && screen->grabWindow(0).save(path))
            shots << path;
    }

    QString folder;
    QTimer timer;
    bool running = false;
};

using testsupport::hexLine;

const QString StartDialog = QStringLiteral("core::InitialDialog");

// A repeating pattern cut to a byte: index 36 gives 255 and index 37 gives 262 & 0xFF = 6. The
// first four bytes are then overwritten in place, so the size stays 2000.
QByteArray firmwareData()
{
    QByteArray bytes(2000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes.replace(0, 4, QByteArray::fromHex("0c945c00"));
}

// The cell at `offset` under a column head (or beside a row head) of a page's table.
QModelIndex cellUnderHead(QAbstractItemView* view, const QString& head, int offset)
{
    // Column heads are searched first, then row heads, so the caller need not know which way a
    // table is laid out. The offset counts along the other direction: 0 is the first row under a
    // column head or the first column beside a row head. An unknown head gives an invalid index,
    // which typeInto turns into a failed edit.
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == head)
            return model->index(offset, c);
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->headerData(r, Qt::Vertical).toString() == head)
            return model->index(r, offset);
    }
    return QModelIndex();
}

// Brings the tab that holds the widget to the front.
void showPage(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // A page's direct parent is the tab widget's internal stack, not the tab widget, so every
        // ancestor is tried for each widget on the way up. Only the innermost tab widget that
        // holds the page is switched.
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                if (tabs->indexOf(w) >= 0) {
                    tabs->setCurrentIndex(tabs->indexOf(w));
                    return;
                }
            }
        }
    }
}

// Types into a cell as a person does: its page in front, its editor open, the text replaced, Enter.
bool typeInto(QAbstractItemView* view, const QModelIndex& index, const QString& text)
{
    if (!view || !index.isValid())
        return false;
    showPage(view);
    QTest::qWait(100);
    view->scrollTo(index);
    view->setCurrentIndex(index);
    view->edit(index);
    QTest::qWait(50);
    QLineEdit* editor = nullptr;
    // A closed editor can linger hidden among the children until it is deleted, so only a visible
    // one is taken.
    for (QLineEdit* open : view->viewport()->findChildren<QLineEdit*>()) {
        if (open->isVisible())
            editor = open;
    }
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    // Read back from the model, so a text that was refused, shortened or reformatted on commit
    // counts as a failure.
    return view->model()->data(index).toString() == text;
}

} // namespace

class tst_Kq31WholeRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the bus is installed; the "connected" step waits for a list of exactly one
        // unit.
        qputenv("MORVANE_KQ31SIM_UNITS", "1");
        kq31testbus::install();
    }

    void wholeProgram()
    {
        kq31sim::SimUnit* unit = kq31TestUnit(0);
        QVERIFY(unit);
        // The export is later expected to show 5000 / 400 = 12.500 for the first entry and 4600 /
        // 400 = 11.500 for the second.
        unit->setCounterHistory(0, 5000, 400, 1, 12, 26);
        unit->setCounterHistory(1, 4600, 400, 2, 12, 26);

        const QString shots = testsupport::buildPath(QStringLiteral("kq31-wholerun"));
        QDir(shots).removeRecursively();
        QVERIFY(QDir().mkpath(shots));

        QTemporaryDir tmp;
        const QString app = tmp.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("/languages")));
        QVERIFY(QFile::copy(QStringLiteral(KQ31_LANGUAGE_DIR "/cs.qm"),
                            app + QStringLiteral("/languages/cs.qm")));
        QVERIFY(!testsupport::installKq31Plugin(app + QStringLiteral("/plugins")).isEmpty());
        core::setApplicationFolderOverride(app);
        {
            // Cleared so that nothing from an earlier run counts. Czech is chosen because the
            // cells are found by their Czech heads. The inner block matters: the QSettings object
            // writes its values out when destroyed, before the program starts.
            QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                           QStringLiteral("Morvane"));
            user.clear();
            user.setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
            user.setValue(QStringLiteral("autoUpdate"), false);
        }
        // A firmware file where the update client puts them: the menu's dialog opens there.
        const QString firmwarePath = platform::firmwareFolder() + QStringLiteral("KQ31_cs_514.hfe");
        QVERIFY(QDir().mkpath(platform::firmwareFolder()));
        {
            QFile file(firmwarePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray data = firmwareData();
            // 2000 bytes make 63 data records, 62 of 32 bytes and a last one of 16, followed by
            // the end record. The file is closed at the end of the block, so it is complete when
            // the program reads it.
            for (int at = 0; at < data.size(); at += 32)
                file.write(hexLine(0, at, data.mid(at, 32)));
            file.write(hexLine(1, 0, QByteArray()));
        }
        const QString db = tmp.filePath(QStringLiteral("site.kqb"));
        const QString csv = tmp.filePath(QStringLiteral("history.csv"));

        core::Core* controller = nullptr;
        core::Gui* hub = nullptr;
        // Called by runApplication, so hub is null until then. The lambdas below that use it
        // without a test may run only from steps after "start".
        const core::Core::GuiFactory factory = [&](QApplication* a, QSettings* s, core::Core* c,
                                                   bool autoUpdate) {
            controller = c;
            hub = new core::Gui(a, s, c, autoUpdate, c);
            return hub;
        };
        auto window = [&]() -> core::MainWindow& { return hub->window(); };
        auto view = [&](const char* name) {
            return window().findChild<QAbstractItemView*>(QLatin1String(name));
        };
        // A disabled frame counts as still busy; steps that follow a transfer wait on this.
        auto frameReady = [&] {
            QWidget* frame = hub ? window().findChild<QWidget*>(QStringLiteral("Widget")) : nullptr;
            return frame && frame->isVisible() && frame->isEnabled();
        };

        testsupport::ModalAnswerer answerer;
        // The script works the start dialog itself, through the steps that name it.
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        // Failures are collected here and checked after the run, because a failed QVERIFY inside a
        // step would leave only that step's lambda and the program would go on.
        QStringList failedEdits;
        bool exportOffered = false;
        QString firmwareDialogFolder;
        int writesBeforeSave = 0;
        int bootEntries = 0;
        Script script(shots);
        script.steps = {
            {QStringLiteral("start"), [&] { return hub && hub->startDialog().isVisible(); }, [] {},
             StartDialog},
            {QStringLiteral("found"), [&] { return true; },
             [&] { hub->startDialog().findChild<QPushButton*>(QStringLiteral("localButton"))->click(); },
             StartDialog},
            {QStringLiteral("connected"),
             [&] {
                 auto* list = hub->startDialog().findChild<QListWidget*>(QStringLiteral("listWidget"));
                 return list && list->count() == 1;
             },
             [&] {
                 auto* list = hub->startDialog().findChild<QListWidget*>(QStringLiteral("listWidget"));
                 hub->startDialog().itemClicked(list->item(0));
             },
             StartDialog},
            {QStringLiteral("edited"), frameReady,
             [&] {
                 // Taken before the save, so the "reloaded" step can tell from a higher count that
                 // the save has reached the unit.
                 writesBeforeSave = unit->configFrames.size();
                 // All four indexes are looked up before the first text is typed. They are plain
                 // QModelIndex values, so they hold only while the edits neither reset nor
                 // rearrange the models.
                 const struct
                 {
                     const char* page;
                     QModelIndex cell;
                     QString text;
                 } edits[] = {
                     {"moduleKQ_31::Inputs",
                      cellUnderHead(view("moduleKQ_31::Inputs"), QStringLiteral("SMS report o aktivaci"), 0),
                      QStringLiteral("ALARM IN1")},
                     {"moduleKQ_31::Outputs",
                      cellUnderHead(view("moduleKQ_31::Outputs"), QStringLiteral("SMS report o zapnutí"), 0),
                      QStringLiteral("RELE1 ON")},
                     {"moduleKQ_31::Outputs",
                      cellUnderHead(view("moduleKQ_31::Outputs"), QStringLiteral("SMS příkaz pro zapnutí"),
                                    0),
                      QStringLiteral("VRATA")},
                     {"moduleKQ_31::Users",
                      cellUnderHead(view("moduleKQ_31::Users"), QStringLiteral("Telefonní číslo"), 0),
                      QStringLiteral("+420777111222")},
                 };
                 for (const auto& edit : edits) {
                     if (!typeInto(view(edit.page), edit.cell, edit.text))
                         failedEdits << QLatin1String(edit.page);
                 }
             }},
            {QStringLiteral("saved"), [&] { return true; },
             [&] {
                 answerer.chooseFile(db); // a new site: the database's place is asked for
                 window().findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
             }},
            {QStringLiteral("reloaded"),
             [&] { return frameReady() && unit->configFrames.size() > writesBeforeSave; },
             [&] { window().form().actionReloadConfiguration->trigger(); }},
            {QStringLiteral("history-exported"),
             [&] { return frameReady() && window().form().actionExportEvents->isEnabled(); },
             [&] {
                 exportOffered = true;
                 answerer.chooseFile(csv);
                 window().form().actionExportEvents->trigger();
             }},
            {QStringLiteral("firmware-checked"), [&] { return frameReady(); },
             [&] {
                 bootEntries = kq31TestBus()->bootloader(*unit).entries;
                 answerer.chooseFile(firmwarePath);
                 // The first record added during the trigger is the file dialog, and its folder is
                 // kept for the check that it opened where the firmware files lie.
                 const int before = answerer.records().size();
                 window().form().actionCheckFirmwareUpdate->trigger();
                 if (answerer.records().size() > before)
                     firmwareDialogFolder = answerer.records().at(before).directory;
             }},
            {QStringLiteral("closed"), [&] { return frameReady(); }, [&] { hub->close(true, true); }},
        };
        QTimer guard; // a step that never becomes ready must not leave the program running
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        // The 60 seconds cover the whole run, not a single step.
        guard.start(60000);

        QCOMPARE(core::runApplication(*qApp, QString(), factory), 0);
        // quit() also ends the program with 0, so the return value alone cannot tell a timeout
        // from a normal close; a guard still running can.
        QVERIFY2(guard.isActive(), qPrintable(QStringLiteral("stuck before step %1; edits failed on: %2")
                                                  .arg(script.done + 1)
                                                  .arg(failedEdits.join(QLatin1Char(',')))));
        QCOMPARE(script.done, script.steps.size());
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        core::setApplicationFolderOverride(QString());

        QVERIFY2(failedEdits.isEmpty(), qPrintable(failedEdits.join(QLatin1Char(','))));
        const QByteArray memory = unit->configMemory();
        QVERIFY(memory.contains("ALARM IN1"));
        QVERIFY(memory.contains("RELE1 ON"));
        // The length is given explicitly so that the terminating zero is compared too; a longer
        // text left in place would fail.
        QCOMPARE(memory.mid(0x0F8, 6), QByteArray("VRATA\0", 6));
        QVERIFY(QFile::exists(db));
        QVERIFY(exportOffered);
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The byte order mark is dropped and the empty piece after the last line end skipped, so
        // the two rows are just the two history entries, with no heading row.
        const QStringList rows = QString::fromUtf8(exported.readAll())
                                     .remove(QChar(0xFEFF))
                                     .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0).endsWith(QStringLiteral(";12.500;")));
        QVERIFY(rows.at(1).endsWith(QStringLiteral(";11.500;")));
        QCOMPARE(QDir(firmwareDialogFolder).canonicalPath(),
                 QDir(platform::firmwareFolder()).canonicalPath());
        QCOMPARE(kq31TestBus()->bootloader(*unit).entries, bootEntries + 1);
        // Only the first 2000 bytes of the image are compared, as it may be longer than the file's
        // data.
        QCOMPARE(kq31TestBus()->bootloader(*unit).programImage().left(firmwareData().size()), firmwareData());
        QCOMPARE(script.shots.size(), script.steps.size());
    }
};

MORVANE_TEST_MAIN(tst_Kq31WholeRun)
#include "tst_kq31wholerun.moc"
