// The events proxy (which rows are hidden, how they are coloured) and the filter dialog that
// builds its filter (change tracking, groups, users, dates, language change).
#include "eventsfilterdialog.h"
#include "eventsfixture.h"
#include "eventsproxymodel.h"
#include "filterlistitems.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using moduleKQ_57K::EventsFilterDialog;
using moduleKQ_57K::EventsProxyModel;
using moduleKQ_57K::GroupItem;
using moduleKQ_57K::ListItem;
using Filter = EventsFilterDialog::Filter;
using eventstest::at;

namespace {

// Translates what the proxy shows into source row numbers, in proxy order, so a comparison with a
// literal list checks order as well as membership. {0, 1, 2, 4, 5} means source row 3 is hidden
// and the others keep their sequence.
QList<int> shownRows(const EventsProxyModel& proxy)
{
    QList<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows << proxy.mapToSource(proxy.index(row, 0)).row();
    return rows;
}

// Looks a widget up by its object name and C++ type. A wrong name or type ends the run through
// qFatal, so callers can use the result without a null check; renaming a widget in the dialog's
// form therefore means changing the strings here too.
template <typename T> T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Searches by event type because an item's row in the list differs from its type number. The cast
// holds as long as the events list is filled with ListItem objects. The pointer belongs to the
// list, so look it up again after anything that refills the list.
ListItem* eventItem(EventsFilterDialog& dialog, int type)
{
    auto* list = child<QListWidget>(&dialog, "eventsListWidget");
    for (int row = 0; row < list->count(); ++row) {
        auto* item = static_cast<ListItem*>(list->item(row));
        if (item->type() == type)
            return item;
    }
    qFatal("no event item %d", type);
    return nullptr;
}

// Groups are addressed by position: the tests use 0 for outputs, 1 for inputs and 3 for failures.
// A row past the end makes QListWidget::item() return null, and callers dereference the result
// unchecked, so row must stay within 0 to 3.
GroupItem* groupItem(EventsFilterDialog& dialog, int row)
{
    return static_cast<GroupItem*>(child<QListWidget>(&dialog, "groupsListWidget")->item(row));
}

// The Apply button's enabled state is how the tests see change tracking: it is on while the
// controls differ from the filter last shown or emitted.
bool applyEnabled(EventsFilterDialog& dialog)
{
    return child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Apply)->isEnabled();
}

// Presses OK and returns the one filter it emitted.
Filter pressOk(EventsFilterDialog& dialog)
{
    // The spy has to exist before the click, since it records just the signals emitted during its
    // lifetime. The signal's argument comes back as a QVariant and is unpacked into a Filter.
    QSignalSpy spy(&dialog, &EventsFilterDialog::apply);
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    if (spy.count() != 1)
        qFatal("OK emitted %d filters", spy.count());
    return spy.at(0).at(0).value<Filter>();
}

} // namespace

// Qt Test runs the private slots as test functions, initTestCase first, and calls a slot ending in
// _data to supply the rows for the slot of the same name. The proxy tests read the shared events
// table and the dialog tests its users table, each building its own proxy or dialog so that no
// filter or check state carries over.
class TestEventsFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Column 0 keeps the row's filter record in its display role by design; the tester wants
        // every display value to read as text.
        QMetaType::registerConverter<moduleKQ_57K::Event::Filter, QString>(
            [](const moduleKQ_57K::Event::Filter& f) { return QString::number(f.type); });
        // The fixture declares ok ahead of configuration, so its false default is in place before
        // the configuration's constructor receives its address. A false value here stops the run
        // before a test reads the tables.
        QVERIFY(fixture.ok);
        fixture.setRows(eventstest::sampleRows());
    }

    void proxyHidesExcludedRows_data()
    {
        // Numbers in "shown" are positions in sampleRows(). The filter is reset between most cases
        // because the variable is reused and a leftover exclusion would change the next
        // expectation.
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QList<int>>("shown");
        const QList<int> all{0, 1, 2, 3, 4, 5};
        Filter f;
        QTest::newRow("default") << f << all;
        f = Filter();
        f.excludedTypes = {26};
        QTest::newRow("type 26") << f << QList<int>{0, 1, 2, 4, 5};
        f = Filter();
        // Excluded values are zero-based indexes: output Y is 1 and output X is 0. Source row 1 is
        // hidden, while rows holding -1 have no output to match and stay.
        f.excludedOutputs = {1};
        QTest::newRow("output Y keeps rows without an output") << f << QList<int>{0, 2, 3, 4, 5};
        f = Filter();
        // Two criteria hide rows independently: input 1 removes row 4 and user index 0, which is
        // user 1, removes row 2. Row 1 stays because its user index is 4.
        f.excludedInputs = {1};
        f.excludedUsers = {0};
        QTest::newRow("input B and user 1") << f << QList<int>{0, 1, 3, 5};
        f = Filter();
        // A limit needs both its flag and a valid date. This case has the flag without a date and
        // the next one a date without the flag; neither hides a row, although 30 March is later
        // than every sample.
        f.sinceEnabled = true;
        QTest::newRow("since on, invalid date") << f << all;
        f = Filter();
        f.since = at(30, 0, 0);
        QTest::newRow("since off") << f << all;
        f = Filter();
        f.sinceEnabled = true;
        // Exactly the date of row 1, which must stay. Row 0 is a day older, and row 5 carries 1
        // January 1970 in its filter record, so a lower limit drops the undated event as well.
        f.since = at(2, 8, 30, 15, 250);
        QTest::newRow("since inclusive to the millisecond") << f << QList<int>{1, 2, 3, 4};
        f = Filter();
        f.toEnabled = true;
        // The undated row 5 counts as 1970 and so passes an upper limit. Moving the limit from
        // .250 to .249 then removes row 1, which shows that milliseconds take part in the
        // comparison.
        f.to = at(2, 8, 30, 15, 250);
        QTest::newRow("to inclusive to the millisecond") << f << QList<int>{0, 1, 5};
        f.to = at(2, 8, 30, 15, 249);
        QTest::newRow("to a millisecond earlier") << f << QList<int>{0, 5};
        // Builds on the previous case without a reset: the upper limit of 2 March stays on and the
        // lower one becomes 4 March. No date meets both, so the result is empty and the limits are
        // not swapped.
        f.sinceEnabled = true;
        f.since = at(4, 0, 0);
        QTest::newRow("since after to") << f << QList<int>{};
    }

    void proxyHidesExcludedRows()
    {
        QFETCH(Filter, filter);
        QFETCH(QList<int>, shown);
        EventsProxyModel proxy;
        // The tester is attached before the source model is set, so it also checks the signals of
        // that step and of both filter changes, reporting a broken model contract as a test
        // failure.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(fixture.events());
        // Starting from the default filter with all six rows shown makes the next call a real
        // change from a known state.
        proxy.setFilter(EventsFilterDialog::Filter());
        QCOMPARE(shownRows(proxy), (QList<int>{0, 1, 2, 3, 4, 5}));
        proxy.setFilter(filter);
        QCOMPARE(shownRows(proxy), shown);
        QCOMPARE(proxy.filter().excludedTypes, filter.excludedTypes);
    }

    // A filter change re-filters in one go: the rows that stay keep their selection and the
    // current row, a hidden row leaves the selection and comes back unselected.
    void proxyFilterChangeKeepsSelectionOfShownRows()
    {
        EventsProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(fixture.events());
        QItemSelectionModel selection(&proxy);
        // Selected rows are read back as source rows, because proxy rows shift when a row above
        // them is hidden. They are sorted since the selection model returns them by selection
        // range, not in row order.
        const auto sourceRows = [&] {
            QList<int> rows;
            for (const QModelIndex& index : selection.selectedRows())
                rows << proxy.mapToSource(index).row();
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        for (int row : {2, 3})
            selection.select(proxy.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without selecting it, so the current row (4) and the
        // selected rows (2 and 3) can be followed separately.
        selection.setCurrentIndex(proxy.index(4, 0), QItemSelectionModel::NoUpdate);

        Filter credit;
        credit.excludedTypes = {26};
        // Hiding source row 3 moves source row 4 to proxy row 3. A model reset would clear the
        // selection and the current index, so these checks hold only if the proxy reports the
        // change as single row removals and insertions.
        proxy.setFilter(credit);
        QCOMPARE(shownRows(proxy), (QList<int>{0, 1, 2, 4, 5}));
        QCOMPARE(sourceRows(), QList<int>{2});
        QCOMPARE(proxy.mapToSource(selection.currentIndex()).row(), 4);

        proxy.setFilter(Filter());
        QCOMPARE(proxy.rowCount(), 6);
        // Row 3 is visible again but not selected: its selection was dropped when it was removed,
        // and nothing stores it.
        QCOMPARE(sourceRows(), QList<int>{2});
        QCOMPARE(proxy.mapToSource(selection.currentIndex()).row(), 4);
    }

    void proxyColoursRowsByGroup()
    {
        EventsProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(fixture.events());
        const auto background = [&](int row) { return proxy.index(row, 8).data(Qt::BackgroundRole); };
        // The uncoloured background is read from the source table, so the test does not depend on
        // which colour, if any, the table supplies.
        const QVariant plainPowerOn = fixture.events()->index(0, 8).data(Qt::BackgroundRole);
        QCOMPARE(background(0), plainPowerOn);

        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        proxy.setColorize(true);
        // The second call changes nothing and must not emit; a repeated signal would make views
        // repaint for no reason.
        proxy.setColorize(true);
        QCOMPARE(changed.count(), 1);
        // One signal spans the whole table, six rows by twelve columns, and names the background
        // role alone, so views need not refresh their texts.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), proxy.index(0, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), proxy.index(5, 11));
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::BackgroundRole});

        QCOMPARE(background(0).value<QColor>(), QColor("#F7B75B"));    // 12: failures
        QCOMPARE(background(1).value<QColor>(), QColor("#4BCC6D"));    // 5: own colour in the outputs
        QCOMPARE(background(2).value<QColor>(), QColor(84, 239, 127)); // 1: the outputs' colour
        // Type 0 is in no group: the table's own background.
        QCOMPARE(background(5), fixture.events()->index(5, 8).data(Qt::BackgroundRole));

        proxy.setColorize(false);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(background(0), plainPowerOn);
    }

    void proxyTakesForeignFilterValueAsDefault()
    {
        // A fixture of its own, because the test overwrites a cell and the shared table must keep
        // its sample rows for the other tests.
        eventstest::Fixture local;
        QVERIFY(local.ok);
        eventstest::Row row;
        row.type = 12;
        row.date = at(1, 10, 0);
        local.setRows({row});
        local.events()->item(0, 0)->setValue(QStringLiteral("not a filter"));
        EventsProxyModel proxy;
        proxy.setSourceModel(local.events());
        proxy.setColorize(true);
        // Must come before the data() call that logs the message. Qt Test also fails the test if
        // the announced message never arrives, so this checks the fallback path as well as
        // silencing it.
        QTest::ignoreMessage(QtDebugMsg, "Unable to convert to filter");
        QCOMPARE(proxy.index(0, 8).data(Qt::BackgroundRole),
                 local.events()->index(0, 8).data(Qt::BackgroundRole));
        // Read as a default record: type 0.
        Filter f;
        // The type column still holds 12, yet excluding 12 keeps the row and excluding 0 hides it.
        // Filtering therefore goes by the record in column 0, not by the visible type column.
        f.excludedTypes = {12};
        proxy.setFilter(f);
        QCOMPARE(proxy.rowCount(), 1);
        f.excludedTypes = {0};
        proxy.setFilter(f);
        QCOMPARE(proxy.rowCount(), 0);
    }

    void dialogForm()
    {
        EventsFilterDialog dialog(fixture.users());
        QCOMPARE(dialog.windowTitle(), QString("Filtr"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(child<QListWidget>(&dialog, "groupsListWidget")->count(), 4);
        QCOMPARE(groupItem(dialog, 0)->text(), QString("Výstupy"));
        QCOMPARE(groupItem(dialog, 1)->members().size(), 2);
        // Expects the same two colours as the proxy test: type 5 has its own and type 1 takes the
        // outputs' colour. A colour change has to reach both the list and the table.
        QCOMPARE(eventItem(dialog, 5)->background().color(), QColor("#4BCC6D"));
        QCOMPARE(eventItem(dialog, 1)->background().color(), QColor(84, 239, 127));
        QCOMPARE(child<QListWidget>(&dialog, "inputsListWidget")->count(), 4);
        QCOMPARE(child<QListWidget>(&dialog, "outputsListWidget")->item(1)->text(), QString("Y"));
        // The date editor follows its check box: disabled at first, enabled by the click.
        QVERIFY(!child<QDateTimeEdit>(&dialog, "sinceDateTimeEdit")->isEnabled());
        child<QCheckBox>(&dialog, "sinceCheckBox")->click();
        QVERIFY(child<QDateTimeEdit>(&dialog, "sinceDateTimeEdit")->isEnabled());
        QVERIFY(applyEnabled(dialog)); // the check box itself is a change
        // The button names are part of what the tests rely on, as other tests click several of
        // these by name. QVERIFY2 prints the missing name. Note that the users' "none" button is
        // called noUsersPushButton, unlike its neighbours.
        for (const char* name : {"allGroupsButton", "invertGroupsButton", "noGroupsButton", "allEventsButton",
                                 "invertEventsButton", "noEventsButton", "allUsersButton",
                                 "invertUsersButton", "noUsersPushButton", "allIoButton", "noIoButton"})
            QVERIFY2(dialog.findChild<QPushButton*>(name), name);
        QVERIFY(dialog.findChild<QListView*>("usersView"));
    }

    void partialGroupEnablesApplyAndUndoDisablesIt()
    {
        EventsFilterDialog dialog(fixture.users());
        // Showing a default filter checks everything and makes that state the baseline, so Apply
        // starts disabled.
        dialog.showFilter(Filter());
        GroupItem* inputs = groupItem(dialog, 1);
        QVERIFY(!applyEnabled(dialog));

        // Types 10 and 11 are the two members of the inputs group. With one of two checked the
        // group turns partial, with none of two it turns unchecked; the group's state is derived
        // from its members.
        eventItem(dialog, 10)->setCheckState(Qt::Unchecked);
        QCOMPARE(inputs->checkState(), Qt::PartiallyChecked);
        QVERIFY(applyEnabled(dialog));
        eventItem(dialog, 11)->setCheckState(Qt::Unchecked);
        QCOMPARE(inputs->checkState(), Qt::Unchecked);

        // The link also works downwards: checking the group checks both members. The dialog is
        // then back at its baseline and Apply goes off, so tracking compares states instead of
        // remembering that something was touched.
        inputs->setCheckState(Qt::Checked);
        QCOMPARE(eventItem(dialog, 10)->checkState(), Qt::Checked);
        QCOMPARE(eventItem(dialog, 11)->checkState(), Qt::Checked);
        QVERIFY(!applyEnabled(dialog));
    }

    void invertGroupsWithPartialGroup()
    {
        EventsFilterDialog dialog(fixture.users());
        dialog.showFilter(Filter());
        eventItem(dialog, 10)->setCheckState(Qt::Unchecked); // inputs: partial
        groupItem(dialog, 3)->setCheckState(Qt::Unchecked);  // failures: unchecked
        // Before the click the groups are checked, partial, checked, unchecked. Inverting treats
        // partial like checked, giving unchecked, unchecked, unchecked, checked, and the members
        // follow their group, so type 11 is cleared too.
        child<QPushButton>(&dialog, "invertGroupsButton")->click();

        QCOMPARE(groupItem(dialog, 1)->checkState(), Qt::Unchecked);
        QCOMPARE(eventItem(dialog, 11)->checkState(), Qt::Unchecked);
        QCOMPARE(groupItem(dialog, 3)->checkState(), Qt::Checked);
        QCOMPARE(eventItem(dialog, 13)->checkState(), Qt::Checked);
        QCOMPARE(groupItem(dialog, 0)->checkState(), Qt::Unchecked);

        const Filter f = pressOk(dialog);
        // The expected set is collected from the members of the three cleared groups, so it keeps
        // up with changes to the group contents. It also implies that no failure type belongs to
        // another group.
        QSet<int> expected;
        for (int group : {0, 1, 2})
            for (ListItem* member : groupItem(dialog, group)->members())
                expected.insert(member->type());
        QCOMPARE(f.excludedTypes, expected);
        // The emitted filter has become the new baseline, so nothing is left to apply.
        QVERIFY(!applyEnabled(dialog));
    }

    void usersToggledTwiceLeaveApplyOff()
    {
        EventsFilterDialog dialog(fixture.users());
        dialog.showFilter(Filter());
        auto* users = child<QListView>(&dialog, "usersView")->model();
        const QModelIndex third = users->index(2, 0);
        // Check states are changed through the view's model, as a click in the view would do it.
        // Setting the state back must cancel the change, and so must inverting twice.
        users->setData(third, Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(applyEnabled(dialog));
        users->setData(third, Qt::Checked, Qt::CheckStateRole);
        QVERIFY(!applyEnabled(dialog));

        child<QPushButton>(&dialog, "invertUsersButton")->click();
        QVERIFY(applyEnabled(dialog));
        child<QPushButton>(&dialog, "invertUsersButton")->click();
        QVERIFY(!applyEnabled(dialog));

        child<QPushButton>(&dialog, "noUsersPushButton")->click();
        // One entry for each of the 100 users in the table, including those without a name.
        QCOMPARE(pressOk(dialog).excludedUsers.size(), 100);
        child<QPushButton>(&dialog, "allUsersButton")->click();
        QVERIFY(pressOk(dialog).excludedUsers.isEmpty());
    }

    void showFilterSetsControlsAndOkEmitsUnchanged()
    {
        EventsFilterDialog dialog(fixture.users());
        Filter in;
        in.excludedTypes = {26, 10};
        in.excludedInputs = {1};
        in.excludedOutputs = {1};
        in.excludedUsers = {0, 5};
        in.toEnabled = true;
        in.to = at(4, 12, 0);
        dialog.showFilter(in);
        QVERIFY(dialog.isVisible());
        QVERIFY(!applyEnabled(dialog));
        QCOMPARE(eventItem(dialog, 26)->checkState(), Qt::Unchecked);
        QCOMPARE(groupItem(dialog, 1)->checkState(), Qt::PartiallyChecked);
        auto* users = child<QListView>(&dialog, "usersView")->model();
        // The rows right after the excluded ones are checked too, which catches an index that is
        // off by one. In Qt 0 means unchecked and 2 means checked.
        for (int row : {0, 1, 5, 6})
            QCOMPARE(users->index(row, 0).data(Qt::CheckStateRole).toInt(), row == 0 || row == 5 ? 0 : 2);

        const Filter out = pressOk(dialog);
        QVERIFY(!dialog.isVisible());
        // Compared field by field, since the emitted filter is not identical to the input: since
        // comes back as a valid date although its limit is off.
        QCOMPARE(out.excludedTypes, in.excludedTypes);
        QCOMPARE(out.excludedInputs, in.excludedInputs);
        QCOMPARE(out.excludedOutputs, in.excludedOutputs);
        QCOMPARE(out.excludedUsers, in.excludedUsers);
        QVERIFY(out.toEnabled && !out.sinceEnabled);
        QCOMPARE(out.to, in.to);
        QVERIFY(out.since.isValid()); // filled although off

        // Cancel emits nothing; the next showFilter puts the controls back.
        dialog.showFilter(in);
        eventItem(dialog, 26)->setCheckState(Qt::Checked);
        QSignalSpy spy(&dialog, &EventsFilterDialog::apply);
        child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(spy.count(), 0);
        dialog.showFilter(in);
        QCOMPARE(eventItem(dialog, 26)->checkState(), Qt::Unchecked);
    }

    void inputsAndOutputsByRow()
    {
        EventsFilterDialog dialog(fixture.users());
        dialog.showFilter(Filter());
        // The row in these lists is the index stored in the filter: unchecking row 1 excludes 1,
        // which is input B or output Y.
        child<QListWidget>(&dialog, "inputsListWidget")->item(1)->setCheckState(Qt::Unchecked);
        child<QListWidget>(&dialog, "outputsListWidget")->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(applyEnabled(dialog));
        QSignalSpy spy(&dialog, &EventsFilterDialog::apply);
        // Apply is clicked directly instead of through pressOk(), because OK would close the
        // dialog.
        child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Apply)->click();
        QCOMPARE(spy.count(), 1);
        QVERIFY(dialog.isVisible()); // Apply keeps the dialog open
        const Filter f = spy.at(0).at(0).value<Filter>();
        QCOMPARE(f.excludedInputs, QSet<char>{1});
        QCOMPARE(f.excludedOutputs, QSet<char>{1});
        QVERIFY(!applyEnabled(dialog));

        child<QPushButton>(&dialog, "allIoButton")->click();
        QVERIFY(pressOk(dialog).excludedInputs.isEmpty());
    }

    void usersListText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << ""
                               << "7:";
        QTest::newRow("name") << "Jan"
                              << ""
                              << "7: Jan";
        QTest::newRow("number") << ""
                                << "+420123"
                                << "7: [+420123]";
        QTest::newRow("both") << "Jan"
                              << "+420123"
                              << "7: Jan [+420123]";
    }

    void usersListText()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, text);
        eventstest::Fixture local;
        QVERIFY(local.ok);
        // item() takes the column first: column 1 is the name and column 2 the number. Row 6 is
        // shown as user 7, because the list counts from 1. Both cells are filled before the dialog
        // is built.
        local.users()->item(1, 6)->setValue(name);
        local.users()->item(2, 6)->setValue(number);
        EventsFilterDialog dialog(local.users());
        QAbstractItemModel* users = child<QListView>(&dialog, "usersView")->model();
        QAbstractItemModelTester tester(users, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(users->index(6, 0).data().toString(), text);
    }

    void dateEditorAgainstBaseline()
    {
        EventsFilterDialog dialog(fixture.users());
        auto* since = child<QDateTimeEdit>(&dialog, "sinceDateTimeEdit");
        auto* to = child<QDateTimeEdit>(&dialog, "toDateTimeEdit");
        dialog.setSinceTo(at(1, 10, 0), at(5, 18, 45), true);
        QCOMPARE(since->dateTime(), at(1, 10, 0));
        QCOMPARE(to->maximumDateTime(), at(5, 18, 45));

        // An invalid start voids the whole call, including its valid end: the maximum stays at 5
        // March 18:45 instead of moving to 9 March.
        dialog.setSinceTo(QDateTime(), at(9, 0, 0), true); // ignored
        QCOMPARE(to->maximumDateTime(), at(5, 18, 45));
        QCOMPARE(to->dateTime(), at(5, 18, 45));

        Filter f;
        f.toEnabled = true;
        // The filter turns the upper limit on without giving a date. The editor keeps 5 March
        // 18:45 and that value becomes the baseline, which is why returning to it below disables
        // Apply.
        dialog.showFilter(f);
        to->setDateTime(at(4, 0, 0));
        QVERIFY(applyEnabled(dialog));
        to->setDateTime(at(5, 18, 45));
        QVERIFY(!applyEnabled(dialog));
        // An edited date counts as a change only while its check box is on.
        since->setDateTime(at(2, 0, 0)); // its box is off
        QVERIFY(!applyEnabled(dialog));

        // A narrower range keeps the values the editors can keep.
        dialog.setSinceTo(at(2, 0, 0), at(3, 0, 0), false);
        QCOMPARE(since->dateTime(), at(2, 0, 0));
        QCOMPARE(to->dateTime(), at(3, 0, 0));
    }

    void languageChangeWhileOpenRefillsLists()
    {
        EventsFilterDialog dialog(fixture.users());
        Filter f;
        f.excludedTypes = {26};
        dialog.showFilter(f);
        // Just the count is kept across the event. Items are looked up again afterwards, since
        // refilling the lists may delete the old ones.
        const int events = child<QListWidget>(&dialog, "eventsListWidget")->count();
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers the event before it returns, so the lists can be checked at once.
        // Equal counts show that they were refilled and not appended to.
        QCoreApplication::sendEvent(&dialog, &change);
        QCOMPARE(child<QListWidget>(&dialog, "eventsListWidget")->count(), events);
        QCOMPARE(child<QListWidget>(&dialog, "groupsListWidget")->count(), 4);
        // The refill leaves type 26 checked although the open filter excludes it; the check states
        // come back with the next showFilter() call.
        QCOMPARE(eventItem(dialog, 26)->checkState(), Qt::Checked);
        QCOMPARE(groupItem(dialog, 2)->checkState(), Qt::Checked);
        QCOMPARE(groupItem(dialog, 2)->members().size(), 16);

        dialog.showFilter(f);
        QCOMPARE(eventItem(dialog, 26)->checkState(), Qt::Unchecked);
        QCOMPARE(groupItem(dialog, 2)->checkState(), Qt::PartiallyChecked);
    }

private:
    // Filled once in initTestCase() and shared by the tests, so treat it as read-only. A test that
    // needs other cell values creates a local Fixture.
    eventstest::Fixture fixture;
};

MORVANE_TEST_MAIN(TestEventsFilter)
#include "tst_eventsfilter.moc"
