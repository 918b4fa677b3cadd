// The events page (columns, colouring, filter button, reload on a language change, the rows it
// offers to the export) and the history export by content in each format.
#include "events.h"
#include "eventsfilterdialog.h"
#include "eventsfixture.h"
#include "historyexport.h"
#include "modalanswerer.h"
#include "testenvironment.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using eventstest::at;
using moduleKQ_57K::Events;
using moduleKQ_57K::EventsFilterDialog;
using moduleKQ_57K::HistoryExport;
using testsupport::ModalAnswerer;

namespace {

// Searches the whole subtree by object name. A missing child ends the program through qFatal(), so
// callers use the result without a null check; a renamed widget therefore stops the whole run, not
// a single test.
template <typename T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray Bom("\xEF\xBB\xBF");

// The five exported columns of the events table, with the table's own headers.
class ExportTable : public QStandardItemModel
{
public:
    // Twelve columns although five get a header, because the data sits at its real column numbers:
    // the date in 1, the texts from 8 to 11. The other columns keep the model's default headers,
    // so one exported by mistake would show in the expected header line.
    ExportTable() : QStandardItemModel(0, 12)
    {
        const QMap<int, QString> headers{
            {1, "Datum"}, {8, "Událost"}, {9, "Zdroj"}, {10, "Směr"}, {11, "Podrobnosti"}};
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            setHeaderData(it.key(), Qt::Horizontal, it.value());
    }
    // Puts the date in column 1 and the texts side by side from column 8. A list shorter than four
    // leaves the remaining cells without data and colour. An empty QString as the date stands for
    // a row whose clock was not set, as the events table holds it.
    void addRow(const QVariant& date, const QStringList& texts, const QColor& colour = QColor())
    {
        const int row = rowCount();
        insertRow(row);
        setData(index(row, 1), date);
        for (int i = 0; i < texts.size(); ++i) {
            setData(index(row, 8 + i), texts.at(i));
            if (colour.isValid())
                setData(index(row, 8 + i), QBrush(colour), Qt::BackgroundRole);
        }
        // The date cell gets a bare QColor while the text cells get a QBrush. Both have to end as
        // the same bgcolor in exportHtml(), so the exporter must read either type.
        if (colour.isValid())
            setData(index(row, 1), colour, Qt::BackgroundRole);
    }
};

// Under LC_ALL=C.UTF-8 the system's short date and time.
const QString March5 = QStringLiteral("5 Mar 2024 18:45:00");

} // namespace

// The page tests build a new Events page on the shared fixture rows; the export tests fill an
// ExportTable of their own and write into the shared temporary folder. A page test must therefore
// leave the source rows as they are, and an export test must not count on an empty folder.
class TestEventsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected dates are written in the C locale's format, so another locale would make
        // them differ. A failure in initTestCase() makes Qt Test skip the test functions that
        // follow.
        QCOMPARE(qgetenv("LC_ALL"), QByteArray("C.UTF-8"));
        QVERIFY(fixture.ok);
        fixture.setRows(eventstest::sampleRows());
    }

    void newPage()
    {
        Events page(fixture.events(), fixture.users());
        QCOMPARE(page.objectName(), QString("moduleKQ_57K__Events"));
        QVERIFY(child<QPushButton>(&page, "colorizeButton")->isChecked());
        QVERIFY(!child<QPushButton>(&page, "filterPushButton")->isChecked());
        auto* view = child<QTableView>(&page, "tableView");
        QList<int> visible;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                visible << column;
        }
        QCOMPARE(visible, (QList<int>{1, 8, 9, 10, 11}));
        QStringList headers;
        for (int column : visible)
            headers << view->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Datum", "Událost", "Zdroj", "Směr", "Podrobnosti"}));
        QVERIFY(!view->isSortingEnabled());
        QCOMPARE(view->model()->index(0, 8).data(Qt::BackgroundRole).value<QColor>(), QColor("#F7B75B"));

        const QList<QAbstractButton*> buttons = page.buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.at(0)->text(), QString("Načíst"));
        // isHidden() tells a button hidden on purpose; isVisible() would be false for the page's
        // other widgets too, as the page was never shown. click() still works, since being hidden
        // does not disable a button.
        QVERIFY(buttons.at(0)->isHidden());
        QSignalSpy load(&page, &Events::loadEvents);
        static_cast<QPushButton*>(buttons.at(0))->click();
        QCOMPARE(load.count(), 1);
        QVERIFY(page.validate());
        QCOMPARE(page.helpText(),
                 QString("Pomocí tlačítka Nastavení filtru lze omezit počet zobrazených událostí."));
        // No dialog yet: nothing to give a range to.
        page.updateFilterRange();
        QVERIFY(!page.findChild<EventsFilterDialog*>());
    }

    // A date range narrows the rows but does not turn the button on; leaving out a user does. The
    // second setFilter() replaces the first instead of adding to it: with the range still in force
    // no more than the 3 rows from before could remain, yet 5 are shown.
    void filterButtonShowsExclusions()
    {
        Events page(fixture.events(), fixture.users());
        auto* button = child<QPushButton>(&page, "filterPushButton");
        EventsFilterDialog::Filter dates;
        dates.sinceEnabled = true;
        dates.since = at(3, 0, 0);
        page.setFilter(dates);
        QVERIFY(!button->isChecked());
        QCOMPARE(child<QTableView>(&page, "tableView")->model()->rowCount(), 3);
        EventsFilterDialog::Filter user;
        user.excludedUsers = {4};
        page.setFilter(user);
        QVERIFY(button->isChecked());
        QCOMPARE(child<QTableView>(&page, "tableView")->model()->rowCount(), 5);
    }

    void filterDialogMadeOnFirstClick()
    {
        Events page(fixture.events(), fixture.users());
        auto* button = child<QPushButton>(&page, "filterPushButton");
        // click() on a checkable button flips it before the page's slot runs, so the page has to
        // set it back when no exclusion is in force.
        button->click();
        auto* dialog = page.findChild<EventsFilterDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // A click alone filters nothing, so the button stays off.
        QVERIFY(!button->isChecked());
        // The range of the dated rows; the undated one does not count.
        auto* since = child<QDateTimeEdit>(dialog, "sinceDateTimeEdit");
        auto* to = child<QDateTimeEdit>(dialog, "toDateTimeEdit");
        QCOMPARE(since->dateTime(), at(1, 10, 0));
        QCOMPARE(to->dateTime(), at(5, 18, 45));

        child<QListWidget>(dialog, "outputsListWidget")->item(1)->setCheckState(Qt::Unchecked);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QVERIFY(button->isChecked());
        QCOMPARE(child<QTableView>(&page, "tableView")->model()->rowCount(), 5);

        // The range follows the shown rows after a load; the values stay.
        EventsFilterDialog::Filter early;
        early.toEnabled = true;
        early.to = at(3, 9, 0);
        page.setFilter(early);
        page.updateFilterRange();
        // The upper limit moves to the 3rd at 9:00, while the start keeps the value it had.
        QCOMPARE(to->maximumDateTime(), at(3, 9, 0));
        QCOMPARE(since->dateTime(), at(1, 10, 0));

        button->click();
        // The second click shows the same dialog again rather than making another. The button ends
        // off, because the filter now in force has an end date but no exclusion.
        QCOMPARE(page.findChildren<EventsFilterDialog*>().size(), 1);
        QVERIFY(!button->isChecked());
    }

    void languageChangeReloadsOnlyWhileShown()
    {
        QTabWidget tabs;
        // Made with new because the tab widget takes the page over and deletes it. That happens at
        // the end of the test, before the fixture with the page's models goes.
        auto* page = new Events(fixture.events(), fixture.users());
        tabs.addTab(new QWidget, "jiná");
        tabs.addTab(page, "události");
        tabs.setCurrentIndex(1);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QSignalSpy load(page, &Events::loadEvents);
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once and does not take the event over, so the count can be read
        // on the next line and the same event sent again.
        QCoreApplication::sendEvent(page, &change);
        QCOMPARE(load.count(), 1);
        tabs.setCurrentIndex(0);
        QCoreApplication::sendEvent(page, &change);
        QCOMPARE(load.count(), 1);
    }

    // A page out of sight offers the source table with its rows unfiltered, even though a filter
    // is set; a page in sight offers what its view shows, here 4 rows.
    void exportModelFollowsVisibility()
    {
        QTabWidget tabs;
        auto* page = new Events(fixture.events(), fixture.users());
        // The first tab added becomes the current one, so the page behind it stays hidden until
        // the index is set to 1.
        tabs.addTab(new QWidget, "jiná");
        tabs.addTab(page, "události");
        EventsFilterDialog::Filter f;
        f.excludedTypes = {12, 26};
        page->setFilter(f);
        QCOMPARE(page->exportModel(), fixture.events());
        tabs.setCurrentIndex(1);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QAbstractItemModel* shown = page->exportModel();
        QCOMPARE(shown, child<QTableView>(page, "tableView")->model());
        QCOMPARE(shown->rowCount(), 4);
        QCOMPARE(shown->index(0, 8).data().toString(), QString("vypnutí výstupu SMS"));
        // The export takes the group colours of the shown rows.
        const QString html = HistoryExport::text(*shown, HistoryExport::Format::Html);
        QVERIFY(html.contains("<td bgcolor=\"#4bcc6d\" style="));
    }

    // Pictures of the page (coloured, one type filtered out) and of the open filter dialog, kept
    // in the build folder for a look.
    void screenshots()
    {
        Events page(fixture.events(), fixture.users());
        page.resize(733, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        child<QPushButton>(&page, "filterPushButton")->click();
        auto* dialog = page.findChild<EventsFilterDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        child<QListWidget>(dialog, "eventsListWidget")->item(2)->setCheckState(Qt::Unchecked);
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Apply)->click();
        QDir().mkpath(testsupport::buildPath("screens"));
        QVERIFY(page.grab().save(testsupport::buildPath("screens/kq57k-events.png")));
        QVERIFY(dialog->grab().save(testsupport::buildPath("screens/kq57k-eventsfilter.png")));
    }

    // Each cell ends with a semicolon, the last one too, and lines end in CR LF. An empty cell
    // leaves just its semicolon, so the second row begins with one in place of its date.
    void exportCsv()
    {
        ExportTable table;
        table.addRow(at(5, 18, 45), {"aktivace vstupu", "", "vstup B", ""});
        table.addRow(QString(), {"žádná událost", "Jan", "", "kredit 1"}); // from 1970
        const QByteArray expected = Bom + "Datum;Událost;Zdroj;Směr;Podrobnosti;\r\n" + March5.toUtf8() +
                                    ";aktivace vstupu;;vstup B;;\r\n"
                                    ";žádná událost;Jan;;kredit 1;\r\n";
        // The type is taken from the extension, case and all: .HTML in capitals does not give a
        // web page, and a name with no extension is written as CSV as well.
        for (const char* name : {"a.csv", "a.HTML", "a"}) {
            const QString path = dir.filePath(name);
            QVERIFY(HistoryExport::write(table, path, nullptr, {}));
            QCOMPARE(readAll(path), expected);
        }
        // Writing again replaces the file.
        QVERIFY(HistoryExport::write(table, dir.filePath("a.csv"), nullptr, {}));
        QCOMPARE(readAll(dir.filePath("a.csv")), expected);
    }

    // Compares the whole file byte for byte, so a change to the markup has to be repeated here. In
    // the coloured row the date and the empty last cell carry the colour too, and the colour is
    // written in lower case although it was given in capitals.
    void exportHtml()
    {
        ExportTable table;
        table.addRow(at(5, 18, 45), {"aktivace vstupu", "Jan", "vstup B", ""}, QColor("#B79CA9"));
        table.addRow(QString(), {"žádná událost", "", "", ""});
        const QByteArray td = "<td style=\"padding-left: 5px; padding-right: 5px;\">";
        const QByteArray tdc = "<td bgcolor=\"#b79ca9\" style=\"padding-left: 5px; padding-right: 5px;\">";
        const QByteArray expected =
            Bom +
            "<table border=\"1\" style=\"border-collapse: collapse; white-space: nowrap;\">\n"
            "<thead><tr><th>Datum</th><th>Událost</th><th>Zdroj</th><th>Směr</th><th>Podrobnosti</th></tr></"
            "thead>"
            "\r\n<tbody><tr>" +
            tdc + March5.toUtf8() + "</td>" + tdc + "aktivace vstupu</td>" + tdc + "Jan</td>" + tdc +
            "vstup B</td>" + tdc + "&nbsp</td></tr>\r\n<tr>" + td + "&nbsp</td>" + td + "žádná událost</td>" +
            td + "&nbsp</td>" + td + "&nbsp</td>" + td + "&nbsp</td></tr>\r\n</tbody></table>";
        for (const char* name : {"a.html", "a.htm"}) {
            const QString path = dir.filePath(name);
            QVERIFY(HistoryExport::write(table, path, nullptr, {}));
            QCOMPARE(readAll(path), expected);
        }
    }

    void exportPdf()
    {
        ExportTable table;
        table.addRow(at(5, 18, 45), {"aktivace vstupu", "Jan Novák", "vstup B", ""}, QColor("#B79CA9"));
        table.addRow(QString(), {"žádná událost", "", "", "<b>tučně</b>"});
        // Empty cells must not get the placeholder that the HTML export puts there; the last check
        // looks for it in the text read back from the PDF as well.
        QVERIFY(!HistoryExport::text(table, HistoryExport::Format::Pdf).contains("&nbsp"));
        QList<bool> loader;
        const QString path = dir.filePath("a.pdf");
        QVERIFY(HistoryExport::write(table, path, nullptr, [&](bool show) { loader << show; }));
        QCOMPARE(loader, (QList<bool>{true, false}));
        QVERIFY(readAll(path).startsWith("%PDF"));
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", path, "-"});
        // Needs the pdftotext program on the path: if it cannot be started, waitForFinished()
        // returns false and the test fails here. The dash sends the text to standard output.
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const QString& expected : {QString("Podrobnosti"), March5, QString("Jan Novák"),
                                        QString("žádná událost"), QString("<b>tučně</b>")})
            QVERIFY2(text.contains(expected), qPrintable(expected + " not in:\n" + text));
        QVERIFY(!text.contains("nbsp"));
    }

    void exportedTextsCannotBreakTheFile()
    {
        ExportTable table;
        table.addRow(QString(), {"a;b", "řekl \"ahoj\"", "dva\r\nřádky", "<b>x</b> & y"});
        const QString csv = HistoryExport::text(table, HistoryExport::Format::Csv);
        // section() drops the header line and keeps the rest, including the line break inside the
        // third text. A field with a semicolon, a quote or a line break is put in quotes and its
        // inner quotes are doubled; the last text has none of these and stays bare. The leading
        // semicolon is the empty date.
        QCOMPARE(csv.section("\r\n", 1),
                 QString(";\"a;b\";\"řekl \"\"ahoj\"\"\";\"dva\r\nřádky\";<b>x</b> & y;\r\n"));
        const QString html = HistoryExport::text(table, HistoryExport::Format::Html);
        QVERIFY(html.contains(">&lt;b&gt;x&lt;/b&gt; &amp; y</td>"));
        QVERIFY(html.contains(">řekl &quot;ahoj&quot;</td>"));
        QVERIFY(!html.contains("<b>"));
    }

    void exportFailureSaysSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << "a.csv";
        QTest::newRow("pdf") << "a.pdf";
    }

    void exportFailureSaysSo()
    {
        QFETCH(QString, name);
        ExportTable table;
        table.addRow(QString(), {"x"});
        // No test makes this folder, so opening the file fails; the last check makes sure nothing
        // was left at the path.
        const QString path = dir.filePath("missing/" + name);
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Ok);
        // Has to precede the call. Qt Test also fails the test when the announced message does not
        // come, so this checks the debug line as well as hiding it.
        QTest::ignoreMessage(QtDebugMsg, "Unable to open file!");
        QVERIFY(!HistoryExport::write(table, path, nullptr, {}));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QString("Chyba"));
        QCOMPARE(answerer.records().at(0).text, QString("Historii se nepodařilo uložit!"));
        QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
        QVERIFY(!QFile::exists(path));
    }

    void exportThroughTheSaveDialog()
    {
        ExportTable table;
        table.addRow(QString(), {"x"});
        const QString path = dir.filePath("dialog.csv");
        {
            ModalAnswerer answerer;
            answerer.chooseFile(path);
            HistoryExport::run(&table, nullptr, {});
            QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
            QCOMPARE(answerer.records().at(0).title, QString("Uložit jako"));
            QCOMPARE(answerer.records().at(0).nameFilters,
                     (QStringList{"Formát PDF (*.pdf)", "CSV (oddělený středníkem)(*.csv)",
                                  "Webová stránka (*.htm;*.html)"}));
            QVERIFY(readAll(path).startsWith(Bom + "Datum;"));
        }

        // Cancelled: nothing written, logged or shown.
        ModalAnswerer cancel;
        cancel.reject();
        // Earlier tests may have left files here, so the listing is compared before and after. It
        // holds names, so it would show a new file but not a changed one.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        HistoryExport::run(&table, nullptr, {});
        QVERIFY2(cancel.allAnswered(), qPrintable(cancel.problems().join('\n')));
        QCOMPARE(cancel.records().size(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        HistoryExport::run(nullptr, nullptr, {}); // no model: nothing at all
    }

    // The dialog speaks the program's language; a name typed without extension gets the one of
    // the file type chosen, and is written in that type.
    void exportDialogInEnglishAddsTheChosenExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("csv") << "plain"
                             << "CSV (semicolon separated)(*.csv)"
                             << "plain.csv" << Bom + "Datum;";
        QTest::newRow("web page") << "page"
                                  << "Web page (*.htm;*.html)"
                                  << "page.htm" << Bom + "<table";
        // The typed extension beats the chosen file type: .txt is kept, and as it names neither a
        // web page nor a PDF, the content is CSV.
        QTest::newRow("own extension kept") << "notes.txt"
                                            << "PDF document (*.pdf)"
                                            << "notes.txt" << Bom + "Datum;";
    }
    void exportDialogInEnglishAddsTheChosenExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, head);
        QTranslator english;
        QVERIFY(english.load(testsupport::buildPath(QStringLiteral("bin/languages/en.qm"))));
        QCoreApplication::installTranslator(&english);
        ExportTable table;
        table.addRow(QString(), {"x"});
        ModalAnswerer answerer;
        answerer.chooseFile(dir.filePath(typed), filter);
        HistoryExport::run(&table, nullptr, {});
        // Taken out as soon as run() returns, before the first check that could leave the
        // function; the other tests expect the Czech texts.
        QCoreApplication::removeTranslator(&english);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().at(0).nameFilters,
                 (QStringList{"PDF document (*.pdf)", "CSV (semicolon separated)(*.csv)",
                              "Web page (*.htm;*.html)"}));
        QVERIFY(readAll(dir.filePath(written)).startsWith(head));
        // Where an extension was added, the bare name must not have been created beside it.
        QVERIFY(written == typed || !QFile::exists(dir.filePath(typed)));
    }

private:
    eventstest::Fixture fixture;
    QTemporaryDir dir;
};

MORVANE_TEST_MAIN(TestEventsPage)
#include "tst_eventspage.moc"
