/*
 * Runs one scripted session in which a list of steps, each a condition to wait for and an action
 * to take, drives the program from connecting to closing its window. The actions keep what they
 * saw in locals of the test function, and most checks on these come after the run has ended,
 * together with those on the exported files. A read of the event log is recognised by the unit's
 * own request log growing, not by anything on the screen. The steps depend on their order, as each
 * uses the page, the filter or the files that earlier ones left.
 */
#include "../core-tunnel/logcapture.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "programscript.h"
#include "simulatedunit.h"
#include "startup.h"
#include "testenvironment.h"
#include "testplugins.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPluginLoader>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

// The whole program with the built KQ-57K plug-in and a simulated unit with an event log: the
// events tab read when it becomes current, filtered, and exported from the host's menu.

namespace {

const int EventsTab = 6;
const int TypeColumn = 6;
const int TextColumn = 8;

// One record as the unit keeps it: flags, time, zone, type and the type's details.
QString record(quint8 type, quint32 time, const QByteArray& details = {})
{
    // The four zero bytes hold the place of the time, which the loop fills in: type 12 at
    // 1700000000 (hex 6553F100) without details gives "A300F15365040C".
    QByteArray bytes = QByteArray::fromHex("A3") + QByteArray(4, '\0') + char(4) + char(type) + details;
    // The least significant byte of the time goes first.
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = char((time >> (8 * b)) & 0xFF);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Power on, power fail, power restored, output Y off after its time.
const QStringList FourEvents{record(12, 1700000000u), record(13, 1700000100u), record(14, 1700000200u),
                             record(7, 1700000300u, QByteArray::fromHex("01"))};

using programscript::keepAnswering;
using programscript::Script;

QByteArray contents(const QString& path)
{
    // A file that cannot be opened reads as empty, so the checks on an export's first bytes fail
    // for a missing file too.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pdfText(const QString& path)
{
    // The "-" sends the text to standard output. If the tool cannot be started or takes over 30
    // seconds the result is empty, and the search for an event's text in it fails.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    return pdftotext.waitForFinished(30000) ? QString::fromUtf8(pdftotext.readAllStandardOutput())
                                            : QString();
}

} // namespace

class TestKq57kEventsProgram : public QObject, public programscript::Program
{
    Q_OBJECT

    QString app;

    // Needs a frame: unlike the lookups below, it has no null check.
    QTabWidget* tabs() const { return frame()->findChild<QTabWidget*>(QStringLiteral("tabWidget")); }
    QWidget* eventsPage() const
    {
        return hub ? hub->window().findChild<QWidget*>(QStringLiteral("moduleKQ_57K__Events")) : nullptr;
    }
    QAbstractItemModel* shown() const
    {
        auto* view =
            eventsPage() ? eventsPage()->findChild<QTableView*>(QStringLiteral("tableView")) : nullptr;
        // The model the view has at this moment, so its rows are those left by the filter.
        return view ? view->model() : nullptr;
    }
    QList<int> shownTypes() const
    {
        QList<int> types;
        // Without a page or a view the list stays empty, so a step's condition can ask for it at
        // any time.
        for (int row = 0; shown() && row < shown()->rowCount(); ++row)
            types << shown()->index(row, TypeColumn).data().toInt();
        return types;
    }
    QDialog* filterDialog() const
    {
        return hub ? hub->window().findChild<QDialog*>(QStringLiteral("moduleKQ_57K__EventsFilterDialog"))
                   : nullptr;
    }
    QAction* exportAction() const { return hub->window().form().actionExportEvents; }

    int run(Script& script, int guardMs = 90000) { return Program::run(script, guardMs); }

private slots:
    void initTestCase()
    {
        app = tmp.filePath(QStringLiteral("app"));
        QVERIFY(install(app));
        waits = programscript::localWaits();
        waits.insert(QStringLiteral("searchWaitMs"), 1000);
        programscript::resetUserSettings();
    }

    void cleanupTestCase() { uninstall(); }

    // Connect, open the events tab (which reads the log), filter the power events out, export
    // the shown rows as PDF, CSV and HTML from the host's menu; a log that then cannot be read
    // keeps the rows and the page. Screenshots of the tab and the filter dialog stay in the
    // build folder's kq57k-eventsrun/.
    void eventsTabFilterAndExport()
    {
        kq57ksim::SimulatedUnit unit(tmp.filePath(QStringLiteral("unit")));
        unit.setRestartMs(200);
        unit.setEventLog(FourEvents);
        QString error;
        QVERIFY2(unit.start(&error), qPrintable(error));
        // Names the simulated unit's link as the port, before the script starts the program.
        qputenv("MORVANE_KQ57K_PORTS", unit.linkPath().toLocal8Bit());

        const QString shots = testsupport::buildPath(QStringLiteral("kq57k-eventsrun"));
        QVERIFY(QDir().mkpath(shots));
        const QString pdf = tmp.filePath(QStringLiteral("history.pdf"));
        const QString csv = tmp.filePath(QStringLiteral("history.csv"));
        const QString html = tmp.filePath(QStringLiteral("history.html"));
        // Made before the run, so that warnings about failed connections during it are caught for
        // the check near the end.
        LogCapture log;
        testsupport::ModalAnswerer answerer;
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        answerer.ignore(QStringLiteral("core::Loader"));
        // The steps press the buttons of this dialog themselves, so the answerer must leave it
        // alone.
        answerer.ignore(QStringLiteral("moduleKQ_57K::EventsFilterDialog"));
        QStringList boxes;
        int reads = 0;
        QList<int> afterFilter;
        QList<int> afterFailedRead;
        bool enabledBeforeFailure = false;
        std::unique_ptr<QSignalSpy> saves;
        // The count only grows during the test, so a value above one taken earlier means a new
        // request reached the unit.
        auto logReads = [&] { return unit.log().filter(QStringLiteral("status.log_data")).size(); };
        Script script;
        script.steps = {
            {QStringLiteral("start dialog"), [&] { return hub && hub->startDialog().isVisible(); },
             [&] {
                 // The first read saves the unit's texts in the program's language: a new database.
                 answerer.chooseFile(tmp.filePath(QStringLiteral("site.kqb")));
                 connectFirstFound();
                 // Set up in the same action as the connecting, as the next step waits for exactly
                 // one signal from this spy.
                 saves = std::make_unique<QSignalSpy>(plugin(), SIGNAL(configurationSaveDoneSignal()));
             },
             programscript::StartDialog},
            {QStringLiteral("connected and read"),
             [&] {
                 // That save reads the unit again, with the frame and the filter dialog disabled:
                 // the work goes on only once it has ended.
                 return saves && saves->size() == 1 && plugin() && idle() && eventsPage() &&
                        QFileInfo::exists(tmp.filePath("site.kqb"));
             },
             [&] {
                 // Taken before the tab changes, so that only a request made after the change lets
                 // the next step go on.
                 reads = logReads();
                 tabs()->setCurrentIndex(EventsTab);
             }},
            {QStringLiteral("log read on the tab"),
             [&] {
                 return logReads() > reads && idle() && exportAction()->isEnabled() &&
                        shownTypes().size() == 4;
             },
             [&] {
                 QVERIFY(eventsPage()->grab().save(shots + QStringLiteral("/events.png")));
                 eventsPage()->findChild<QPushButton*>(QStringLiteral("filterPushButton"))->click();
             }},
            {QStringLiteral("filter dialog"),
             [&] { return filterDialog() && filterDialog()->isVisible() && filterDialog()->isEnabled(); },
             [&] {
                 QDialog* dialog = filterDialog();
                 QVERIFY(dialog->grab().save(shots + QStringLiteral("/eventsfilter.png")));
                 // The dialog lists the types by their texts: the power events' as the table shows them.
                 QStringList power;
                 for (int row = 0; row < shown()->rowCount(); ++row) {
                     const int type = shown()->index(row, TypeColumn).data().toInt();
                     if (type == 13 || type == 14)
                         power << shown()->index(row, TextColumn).data().toString();
                 }
                 // The log holds one event of each power type. Fewer texts here would leave some
                 // of them checked in the list.
                 QCOMPARE(power.size(), 2);
                 auto* list = dialog->findChild<QListWidget*>(QStringLiteral("eventsListWidget"));
                 for (int i = 0; i < list->count(); ++i) {
                     if (power.contains(list->item(i)->text()))
                         list->item(i)->setCheckState(Qt::Unchecked);
                 }
                 dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                 // Read straight after the click on OK: of 12, 13, 14 and 7, the types 12 and 7
                 // should be left.
                 afterFilter = shownTypes();
                 // One answer for each of the three triggers, queued before the first; the next
                 // step waits until none is pending.
                 answerer.chooseFile(pdf).chooseFile(csv).chooseFile(html);
                 for (int i = 0; i < 3; ++i)
                     exportAction()->trigger();
             }},
            {QStringLiteral("exported"), [&] { return answerer.pendingAnswers() == 0 && idle(); },
             [&] {
                 // Shows that the action was enabled until now, so that finding it disabled later
                 // is the effect of the failed read.
                 enabledBeforeFailure = exportAction()->isEnabled();
                 kq57ksim::Faults faults;
                 faults.logSilent = true;
                 unit.setFaults(faults);
                 reads = logReads();
                 // Selecting the tab that is already current changes nothing in Qt, so another tab
                 // comes first to make the events tab become current again.
                 tabs()->setCurrentIndex(0);
                 tabs()->setCurrentIndex(EventsTab);
             }},
            {QStringLiteral("failed read ended"),
             [&] { return logReads() > reads && idle() && !exportAction()->isEnabled(); },
             [&] {
                 afterFailedRead = shownTypes();
                 // Boxes that come up while the window closes are answered and kept for the check
                 // after the run.
                 keepAnswering(answerer, boxes);
                 hub->window().close();
             }},
        };
        const int code = run(script);
        // Checked before the results, which mean little unless each step had its turn.
        QCOMPARE(script.pending(), QStringLiteral("none"));
        QCOMPARE(code, 0);
        QCOMPARE(afterFilter, (QList<int>{12, 7}));
        QCOMPARE(afterFailedRead, afterFilter);
        QVERIFY(enabledBeforeFailure);

        // The shown rows only, in each format.
        const QByteArray csvText = contents(csv);
        QVERIFY(csvText.startsWith("\xEF\xBB\xBF"));
        // A header line and the two events left by the filter; an export of all four would have
        // five line ends.
        QCOMPARE(csvText.count("\r\n"), 3);
        QVERIFY(csvText.endsWith(";\r\n"));
        const QString htmlText = QString::fromUtf8(contents(html));
        QVERIFY(htmlText.contains(QStringLiteral("<table")));
        QCOMPARE(htmlText.count(QStringLiteral("<tr>")), 3);
        QVERIFY(htmlText.contains(QStringLiteral("bgcolor=\"")));
        QVERIFY(contents(pdf).startsWith("%PDF"));
        const QString pdfLines = pdfText(pdf);
        const QStringList csvLines = QString::fromUtf8(csvText.mid(3)).split(QStringLiteral("\r\n"));
        // Takes the second field: "a;b;c;" would give "b".
        const QString firstText = csvLines.value(1).section(QLatin1Char(';'), 1, 1);
        // An empty text is contained in every string, so the search in the PDF would prove
        // nothing.
        QVERIFY(!firstText.isEmpty());
        QVERIFY2(pdfLines.contains(firstText), qPrintable(pdfLines));

        QVERIFY(QFileInfo(shots + QStringLiteral("/events.png")).size() > 0);
        QVERIFY(QFileInfo(shots + QStringLiteral("/eventsfilter.png")).size() > 0);
        QVERIFY2(boxes.isEmpty() || boxes == QStringList{QString()}, qPrintable(boxes.join('\n')));
        // Qt finds out about a wrong name in a SIGNAL or SLOT string only at run time, and then
        // only prints a warning.
        QVERIFY2(!log.contains(QStringLiteral("No such signal")) &&
                     !log.contains(QStringLiteral("No such slot")),
                 "a string connection failed");
        QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join('\n')));
        unit.stop();
    }
};

MORVANE_TEST_MAIN(TestKq57kEventsProgram)
#include "tst_kq57keventsprogram.moc"
