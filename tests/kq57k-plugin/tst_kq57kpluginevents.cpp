#include "events.h"
#include "modalanswerer.h"
#include "pluginrig.h"
#include "testenvironment.h"
#include "widget.h"

#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// The KQ-57K device object's event history against a simulated unit with an event log: the
// page a session adds, the log read when its tab becomes current, and the export.

using kq57ktest::PluginRig;
using moduleKQ_57K::Events;
using moduleKQ_57K::EventsFilterDialog;
using moduleKQ_57K::KQ_57K;
using testsupport::ModalAnswerer;

namespace {

const int EventsTab = 6;
const int TypeColumn = 6;
const int TextColumn = 8;

// One record as the unit keeps it: flags, time, zone, type and the type's details.
QString record(quint8 type, quint32 time, const QByteArray& details = {})
{
    QByteArray bytes = QByteArray::fromHex("A3") + QByteArray(4, '\0') + char(4) + char(type) + details;
    for (int b = 0; b < 4; ++b)
        bytes[1 + b] = char((time >> (8 * b)) & 0xFF);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// Power on, power fail, power restored, output Y off after its time.
const QStringList FourEvents{record(12, 1700000000u), record(13, 1700000100u), record(14, 1700000200u),
                             record(7, 1700000300u, QByteArray::fromHex("01"))};

QTabWidget* tabs(QWidget* frame)
{
    return frame->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
}

// The first row's date as the table writes it.
QString shownDate(QTableView* view)
{
    const QModelIndex cell = view->model()->index(0, 1);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate(cell));
    return delegate ? delegate->displayText(cell.data(), view->locale()) : QStringLiteral("no delegate");
}

QList<int> shownTypes(QAbstractItemModel* model)
{
    QList<int> types;
    for (int row = 0; row < model->rowCount(); ++row)
        types << model->index(row, TypeColumn).data().toInt();
    return types;
}

int logReads(const kq57ksim::SimulatedUnit& unit)
{
    return unit.log().filter(QStringLiteral("status.log_data")).size();
}

// A connected, loaded session with the page's table and the plug-in's signals recorded.
struct Session
{
    PluginRig rig;
    kq57ksim::SimulatedUnit& unit = rig.addUnit();
    std::unique_ptr<QSignalSpy> history;
    std::unique_ptr<QSignalSpy> loader;

    Session()
    {
        unit.setEventLog(FourEvents);
        rig.buildWidget();
        if (!rig.connectFirst() || !rig.load())
            qFatal("no session");
        history = std::make_unique<QSignalSpy>(rig.plugin.get(), &KQ_57K::historyAvaliable);
        loader = std::make_unique<QSignalSpy>(rig.plugin.get(), &KQ_57K::showLoaderSignal);
    }
    Events* page() const { return rig.frame->findChild<Events*>(); }
    QTableView* table() const { return page()->findChild<QTableView*>(QStringLiteral("tableView")); }
    Framework::Model* events() const { return rig.plugin->configuration()->eventsModel; }

    // Makes the events tab current (away first when it is) and waits for the read's answer.
    bool openEventsTab()
    {
        const int before = history->size();
        if (tabs(rig.frame)->currentIndex() == EventsTab)
            tabs(rig.frame)->setCurrentIndex(0);
        tabs(rig.frame)->setCurrentIndex(EventsTab);
        return history->size() > before || history->wait(10000);
    }
};

} // namespace

class TestKq57kPluginEvents : public QObject
{
    Q_OBJECT

private slots:
    // The seventh tab comes with the connect and goes with the disconnect; offline has none.
    void sessionHasTheEventsPage()
    {
        Session s;
        QCOMPARE(tabs(s.rig.frame)->count(), 7);
        QCOMPARE(tabs(s.rig.frame)->widget(EventsTab), static_cast<QWidget*>(s.page()));
        QPointer<Events> page = s.page();
        s.rig.plugin->disconnectDevice();
        QVERIFY(!page);
        QCOMPARE(tabs(s.rig.frame)->count(), 6);
        QVERIFY(s.rig.plugin->connectDevice(SourceOffline));
        QCOMPARE(tabs(s.rig.frame)->count(), 6);
        QVERIFY(s.rig.connectFirst());
        QCOMPARE(tabs(s.rig.frame)->count(), 7);
        QVERIFY(s.page());
        // The new session's page reads the log once, not once for each session so far.
        const int reads = logReads(s.unit);
        const int answers = s.history->size();
        QVERIFY(s.openEventsTab());
        QTest::qWait(300);
        QCOMPARE(logReads(s.unit), reads + 1);
        QCOMPARE(s.history->size(), answers + 1);
    }

    // The log is read each time the events tab becomes current, and only then; the overlay
    // is shown and hidden around it and the host learns that a history is there.
    void eventsTabReadsTheLogWhenCurrent()
    {
        Session s;
        s.unit.setEventLog(FourEvents.mid(0, 2));
        const int reads = logReads(s.unit);
        tabs(s.rig.frame)->setCurrentIndex(3);
        QTest::qWait(100);
        QCOMPARE(logReads(s.unit), reads);
        QVERIFY(s.openEventsTab());
        QCOMPARE(logReads(s.unit), reads + 1);
        QCOMPARE(s.history->last().first(), QVariant(true));
        QCOMPARE(s.loader->first().first(), QVariant(true));
        QCOMPARE(s.loader->first().at(1).toString(), QStringLiteral("Načítání událostí"));
        QCOMPARE(s.loader->last().first(), QVariant(false));
        QCOMPARE(shownTypes(s.table()->model()), (QList<int>{12, 13}));

        s.unit.setEventLog(FourEvents);
        QVERIFY(s.openEventsTab());
        QCOMPARE(logReads(s.unit), reads + 2);
        QCOMPARE(shownTypes(s.table()->model()), (QList<int>{12, 13, 14, 7}));
    }

    // Dates are written the way the program's language writes them, from the session's start
    // and after a switch.
    void datesFollowTheLanguage()
    {
        Session s;
        s.rig.plugin->disconnectDevice();
        s.rig.plugin->language = QStringLiteral("cs");
        QVERIFY(s.rig.connectFirst());
        QVERIFY(s.openEventsTab());
        const QDateTime first = s.table()->model()->index(0, 1).data().toDateTime();
        QVERIFY(first.isValid());
        const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QVERIFY(czech.toString(first, QLocale::ShortFormat) != english.toString(first, QLocale::ShortFormat));
        QCOMPARE(shownDate(s.table()), czech.toString(first, QLocale::ShortFormat));

        ModalAnswerer answerer;
        answerer.press(QMessageBox::No); // the unit's own texts stay
        s.rig.plugin->language = QStringLiteral("en");
        s.rig.plugin->languageChanged();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(shownDate(s.table()), english.toString(first, QLocale::ShortFormat));
    }

    // The page shows the read rows filtered and coloured by event group.
    void readRowsAreFilteredAndColoured()
    {
        Session s;
        QVERIFY(s.openEventsTab());
        QAbstractItemModel* shown = s.table()->model();
        QCOMPARE(shown->rowCount(), 4);
        for (int row = 0; row < shown->rowCount(); ++row) {
            const int type = shown->index(row, TypeColumn).data().toInt();
            QCOMPARE(shown->index(row, TextColumn).data(Qt::BackgroundRole).value<QColor>(),
                     EventsFilterDialog::eventColour(type));
        }
        EventsFilterDialog::Filter filter;
        filter.excludedTypes = {13, 14};
        s.page()->setFilter(filter);
        QCOMPARE(shownTypes(shown), (QList<int>{12, 7}));
        // The next read keeps the filter.
        QVERIFY(s.openEventsTab());
        QCOMPARE(shownTypes(shown), (QList<int>{12, 7}));
    }

    // A log that cannot be read leaves the rows and the page as they were, hides the overlay
    // and tells the host that no history is there.
    void failedReadKeepsTheRows_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no answer") << true;
        QTest::newRow("read error") << false;
    }
    void failedReadKeepsTheRows()
    {
        QFETCH(bool, silent);
        Session s;
        QVERIFY(s.openEventsTab());
        kq57ksim::Faults faults;
        faults.logSilent = silent;
        faults.logReadError = !silent;
        s.unit.setFaults(faults);
        ModalAnswerer answerer;
        QVERIFY(s.openEventsTab());
        QCOMPARE(s.history->last().first(), QVariant(false));
        QCOMPARE(s.loader->last().first(), QVariant(false));
        QCOMPARE(shownTypes(s.table()->model()), (QList<int>{12, 13, 14, 7}));
        QVERIFY(s.rig.frame->isEnabled());
        QVERIFY(s.page()->isEnabled());
        // The model draws again: a change reaches the view.
        QSignalSpy changed(s.events(), &QAbstractItemModel::dataChanged);
        s.rig.plugin->configuration()
            ->events->children()
            .value(TextColumn)
            ->children()
            .value(0)
            ->setValue(QStringLiteral("x"));
        QVERIFY(!changed.isEmpty());
        QVERIFY2(answerer.records().isEmpty(), qPrintable(answerer.records().value(0).text));
    }

    // The export takes the rows the page shows; after the disconnect, every row of the log.
    void exportTakesThePageOrEveryRow()
    {
        Session s;
        s.rig.frame->show();
        QVERIFY(s.openEventsTab());
        EventsFilterDialog::Filter filter;
        filter.excludedTypes = {13};
        s.page()->setFilter(filter);
        const QString shownFile = s.rig.dir.filePath(QStringLiteral("shown.csv"));
        const QString allFile = s.rig.dir.filePath(QStringLiteral("all.csv"));
        ModalAnswerer answerer;
        answerer.chooseFile(shownFile).chooseFile(allFile);
        s.rig.plugin->exportHistory();
        s.rig.plugin->disconnectDevice();
        s.rig.plugin->exportHistory();
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        auto lines = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") - 1 : -1;
        };
        QCOMPARE(lines(shownFile), 3);
        QCOMPARE(lines(allFile), 4);
    }

    // Before any configuration exists there is nothing to export and no dialog.
    void exportWithoutHistoryDoesNothing()
    {
        PluginRig rig;
        ModalAnswerer answerer;
        rig.plugin->exportHistory();
        QTest::qWait(50);
        QVERIFY(answerer.records().isEmpty());
    }
};

MORVANE_TEST_MAIN(TestKq57kPluginEvents)
#include "tst_kq57kpluginevents.moc"
