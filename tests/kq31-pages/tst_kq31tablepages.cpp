// The KQ-31 table pages over the real parameter tree: edits in the cells reach the items and
// the stored configuration, the input rules, the locks of the special functions, the test
// buttons and the live rows of the information table.
#include "comboboxdelegate.h"
#include "hierarchicalheaderview.h"
#include "informations.h"
#include "inputs.h"
#include "outputs.h"
#include "pagesfixture.h"
#include "pushbuttonconnectable.h"
#include "testenvironment.h"
#include "users.h"
#include "widget.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTranslator>

using Framework::Item;
using Framework::Model;
using kq31pagestest::Tree;
using kq31pagestest::typeIntoCell;
using moduleKQ_31::Configuration;

Q_DECLARE_METATYPE(QList<int>)

namespace {

// The model's own calls take the column first, while index() takes the row first: enabled(model,
// 9, 0) asks about the cell that index(0, 9) addresses. Swapped arguments still compile, since
// both are int.
bool enabled(Model* model, int column, int row)
{
    return model->data(column, row, Model::EnabledRole).toBool();
}

// Hidden text is a flag of the item, apart from the enabled state. A locked row can be disabled as
// a whole and still show some of its cells, so the tests check the two separately.
bool hidden(Model* model, int column, int row)
{
    return model->item(column, row)->flags().testFlag(Item::HideText);
}

// The Changed flag tells an edit from a value that was merely written into the item. The tests use
// it in both directions: corrections must set it, function names must not.
bool changed(Model* model, int column, int row)
{
    return model->item(column, row)->flags().testFlag(Item::Changed);
}

// The last text sent on for a column (an edit also re-sends its row's other text unchanged).
QString lastForwarded(const QSignalSpy& spy, int column)
{
    // The start value lets a column that was never sent on differ from one that was sent on with
    // an empty text.
    QString text = QStringLiteral("<none>");
    // The loop runs to the end instead of stopping at the first match, so a later signal for the
    // same column replaces an earlier one. Argument 0 is the column, argument 1 the text.
    for (const QList<QVariant>& args : spy) {
        if (args.at(0).toInt() == column)
            text = args.at(1).toString();
    }
    return text;
}

// Takes the row before the column, the other way round from enabled() and hidden(). The view must
// have been shown first, because the click goes to the middle of the cell's laid-out rectangle.
void clickCell(QTableView& view, int row, int column)
{
    const QPoint centre = view.visualRect(view.model()->index(row, column)).center();
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view itself.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds a slot from the one
// with the same name and the suffix _data. Every test builds its own Tree, so no edit carries over
// from one test, or one data row, to the next.
class TablePagesTest : public QObject
{
    Q_OBJECT

private slots:
    void usersPhoneNumbers_data();
    void usersPhoneNumbers();
    void usersRightsReachTheConfiguration();
    void usersCounterLocksRel2AndIn2();
    void usersAutomaticSmsFollowsTheSettings();
    void usersTwoLevelHeader();
    void usersServiceSmsButtonInTheFrame();

    void inputsIn2Locks_data();
    void inputsIn2Locks();
    void inputsThermostatTakesTheRel1Rule();
    void inputsTextsAndTheThermometerPage();
    void inputsReportRule();

    void outputsFirstPaintCorrections_data();
    void outputsFirstPaintCorrections();
    void outputsModeChoice();
    void outputsRowLocks();
    void outputsTestButton();
    void outputsCommandsAndTheThermostatPage();
    void outputsTextRules();

    void informationsLiveRows();
    void informationsOwnPhoneNumber();

    void languageChange();
};

void TablePagesTest::usersPhoneNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("international") << "+420601234567"
                                   << "+420601234567";
    // The blanks, the letters and the hyphen are dropped one by one and typing goes on after them:
    // of "+420 abc-601" the plus, 420 and 601 remain.
    QTest::newRow("letters and blanks refused") << "+420 abc-601"
                                                << "+420601";
    QTest::newRow("17th digit refused") << "12345678901234567"
                                        << "1234567890123456";
}

// What the phone editor lets through is what the item and the stored configuration hold.
void TablePagesTest::usersPhoneNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Tree tree;
    QVERIFY(tree.complete);
    // The page is declared after the tree, so it is destroyed first, while the model it was given
    // still exists. Keep this order in new tests.
    moduleKQ_31::Users users(tree->usersModel());
    QVERIFY(typeIntoCell(users, users.model()->index(3, 1), typed));
    QCOMPARE(tree->usersModel()->item(1, 3)->value().toString(), kept);
    QVERIFY(changed(tree->usersModel(), 1, 3));
    // Reads the same cell back from the stored configuration, so an edit that stopped at the item
    // on the screen would fail here.
    QCOMPARE(tree.afterJson(&Configuration::usersModel, 1, 3).toString(), kept);
}

void TablePagesTest::usersRightsReachTheConfiguration()
{
    Tree tree;
    moduleKQ_31::Users users(tree->usersModel());
    // The cells get their place on the screen only when the page is shown; the clicks below depend
    // on it.
    QVERIFY(kq31pagestest::showAndPaint(users));
    for (int column : {2, 7, 10})
        clickCell(users, 4, column);
    // All nine rights of the row are checked, not just the three clicked, so a click that lands in
    // a neighbouring column or a right saved under the wrong column is noticed.
    for (int column = 2; column <= 10; ++column) {
        const bool expected = column == 2 || column == 7 || column == 10;
        QCOMPARE(tree->usersModel()->item(column, 4)->value().toBool(), expected);
        QCOMPARE(tree.afterJson(&Configuration::usersModel, column, 4).toBool(), expected);
    }
}

// The counter holds IN2 and REL2: their rights lock for every user and keep their values.
void TablePagesTest::usersCounterLocksRel2AndIn2()
{
    Tree tree;
    Model* model = tree->usersModel();
    moduleKQ_31::Users users(model);
    // Even rows get the right and odd rows do not. With this pattern a lock that cleared the
    // column, or filled it, would show in half of the rows.
    for (int row = 0; row < 10; ++row)
        model->setData(3, row, row % 2 == 0, Qt::EditRole);

    for (bool on : {true, false}) {
        users.specFunction3(on);
        for (int row = 0; row < 10; ++row) {
            for (int column = 2; column <= 10; ++column) {
                // Columns 3 and 5 are REL2 by SMS and by ringing, column 7 is the IN2 report, as
                // listed in usersTwoLevelHeader(). The other rights must stay open while the
                // counter is on.
                const bool locked = on && (column == 3 || column == 5 || column == 7);
                QCOMPARE(enabled(model, column, row), !locked);
            }
            // Checked with the counter on and again after it is off, since the values could be
            // lost at either step.
            QCOMPARE(model->item(3, row)->value().toBool(), row % 2 == 0);
        }
    }
}

void TablePagesTest::usersAutomaticSmsFollowsTheSettings()
{
    Tree tree;
    Model* model = tree->usersModel();
    moduleKQ_31::Users users(model);
    // Two users start with the right set. Otherwise the column would be false from the beginning
    // and the clearing below would prove nothing.
    model->item(9, 2)->setValue(true);
    model->item(9, 7)->setValue(true);

    users.AutoSMSActivatedChanged(false);
    for (int row = 0; row < 10; ++row) {
        QVERIFY(!enabled(model, 9, row));
        QCOMPARE(model->item(9, row)->value().toBool(), false);
    }
    // Cleared as an edit: shown and saved.
    QVERIFY(changed(model, 9, 2));
    QCOMPARE(tree.afterJson(&Configuration::usersModel, 9, 7).toBool(), false);

    // Switching the setting back on only unlocks the column. The rights of rows 2 and 7 were
    // cleared for good and are not brought back.
    users.AutoSMSActivatedChanged(true);
    for (int row = 0; row < 10; ++row) {
        QVERIFY(enabled(model, 9, row));
        QCOMPARE(model->item(9, row)->value().toBool(), false);
    }
}

void TablePagesTest::usersTwoLevelHeader()
{
    Tree tree;
    moduleKQ_31::Users users(tree->usersModel());
    auto* header = qobject_cast<HierarchicalHeaderView*>(users.horizontalHeader());
    QVERIFY(header);
    QVERIFY(header->stretchLastSection());
    // An empty second text marks a section with a single level. For the others the first text is
    // the group and the second the column under it: section 3 is the leaf REL2 below the SMS
    // control group.
    const QList<QPair<QString, QString>> groups{{"Pozice", ""},
                                                {"Telefonní číslo", ""},
                                                {"Ovládání výstupu SMS", "REL1"},
                                                {"Ovládání výstupu SMS", "REL2"},
                                                {"Ovládání výstupu prozvoněním", "REL1"},
                                                {"Ovládání výstupu prozvoněním", "REL2"},
                                                {"SMS report aktivace / deaktivace", "IN1"},
                                                {"SMS report aktivace / deaktivace", "IN2"}};
    for (int section = 0; section < groups.size(); ++section) {
        const QModelIndex leaf = header->leafOfSection(section);
        QVERIFY(leaf.isValid());
        if (groups.at(section).second.isEmpty()) {
            QCOMPARE(leaf.data().toString(), groups.at(section).first);
        } else {
            QCOMPARE(leaf.data().toString(), groups.at(section).second);
            QCOMPARE(leaf.parent().data().toString(), groups.at(section).first);
        }
    }
    // The later columns are drawn with the table's own titles.
    for (int section = 8; section <= 10; ++section)
        QVERIFY(!header->leafOfSection(section).isValid());
    QCOMPARE(users.model()->headerData(8, Qt::Horizontal).toString(),
             QStringLiteral("Prozvonit při SMS reportu"));
    QVERIFY(users.columnWidth(1) >= 210);
    QCOMPARE(users.buttons(), QList<QAbstractButton*>{users.serviceSmsButton()});
}

// The service-SMS button waits hidden on the page until the frame shows it in its bar.
void TablePagesTest::usersServiceSmsButtonInTheFrame()
{
    Tree tree;
    Framework::Widget frame(false);
    // The page is made on the heap with the frame as its parent, so the frame deletes it. The
    // frame comes after the tree and therefore goes first.
    auto* users = new moduleKQ_31::Users(tree->usersModel(), &frame);
    Framework::PushButtonConnectable* button = users->serviceSmsButton();
    button->connect(tree->serviceSmsItem());
    // Nothing is on the screen yet, so isVisible() would be false for any button. isVisibleTo()
    // asks whether the button would appear together with the page, which shows that it was hidden
    // on purpose.
    QVERIFY(!button->isVisibleTo(users));
    frame.addTab(users, tree->usersItem());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Nastavení servisních SMS"));
    // The spy listens to the page and not to the button, so the click must pass through the page's
    // own signal to be counted.
    QSignalSpy pressed(users, &moduleKQ_31::Users::servisSMSButtonPressedSignal);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pressed.size(), 1);
}

void TablePagesTest::inputsIn2Locks_data()
{
    // Steps: T/C for thermometer/counter, + on, - off.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("locked");
    QTest::newRow("thermometer on") << "T+"
                                    << "Teploměr" << true;
    QTest::newRow("thermometer off") << "T+ T-"
                                     << "Žádná" << false;
    QTest::newRow("counter on") << "C+"
                                << "Měřič spotřeby" << true;
    QTest::newRow("counter first keeps its name") << "C+ T+"
                                                  << "Měřič spotřeby" << true;
    // The thermometer still holds IN2 after the counter is off, so the row stays locked. The name
    // is not rewritten to the remaining function; it changes only when the last one goes off.
    QTest::newRow("first off leaves the lock") << "C+ T+ C-"
                                               << "Měřič spotřeby" << true;
    QTest::newRow("last off unlocks") << "C+ T+ C- T-"
                                      << "Žádná" << false;
    // The same end state reached in the other order: neither function may be the only one able to
    // unlock the row.
    QTest::newRow("thermometer first, counter off last") << "T+ C+ T- C-"
                                                         << "Žádná" << false;
}

void TablePagesTest::inputsIn2Locks()
{
    QFETCH(QString, steps);
    QFETCH(QString, function);
    QFETCH(bool, locked);
    Tree tree;
    Model* model = tree->inputsModel();
    moduleKQ_31::Inputs inputs(model);
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        const bool on = step.endsWith(QLatin1Char('+'));
        // The numbers of the special functions belong to the page. Here 1 is the thermometer, 2
        // the thermostat and 3 the counter, while on the outputs page 1 is the thermostat and 2
        // the thermometer.
        if (step.startsWith(QLatin1Char('T')))
            inputs.specFunction1(on);
        else
            inputs.specFunction3(on);
    }
    QCOMPARE(model->item(1, 1)->value(true).toString(), function);
    // Written as the unit's state, not as an edit.
    QVERIFY(!changed(model, 1, 1));
    for (int column = 0; column <= 5; ++column)
        QCOMPARE(enabled(model, column, 1), !locked);
    // Hiding starts at column 2, because column 1 holds the name of the function that took the
    // input and is needed while the row is locked.
    for (int column = 2; column <= 5; ++column)
        QCOMPARE(hidden(model, column, 1), locked);
    // IN2 never has the inversion or the REL1 rule; IN1 stays as it is.
    for (int column : {6, 7}) {
        // Both are asked, the role that says whether the cell is enabled and the flag that lets an
        // editor open, since a cell could satisfy one and not the other.
        QVERIFY(!enabled(model, column, 1));
        QVERIFY(!(model->flags(model->index(1, column)) & Qt::ItemIsEditable));
    }
    for (int column = 0; column <= 7; ++column) {
        QVERIFY(enabled(model, column, 0));
        QVERIFY(!hidden(model, column, 0));
    }
}

void TablePagesTest::inputsThermostatTakesTheRel1Rule()
{
    Tree tree;
    Model* model = tree->inputsModel();
    moduleKQ_31::Inputs inputs(model);
    // Set beforehand so that the clearing by the thermostat can be seen. It counts as an edit, and
    // switching the thermostat off frees the cell without restoring the value.
    model->item(7, 0)->setValue(true);
    inputs.specFunction2(true);
    QVERIFY(!enabled(model, 7, 0));
    QCOMPARE(model->item(7, 0)->value().toBool(), false);
    QVERIFY(changed(model, 7, 0));
    QVERIFY(enabled(model, 6, 0));
    inputs.specFunction2(false);
    QVERIFY(enabled(model, 7, 0));
    QCOMPARE(model->item(7, 0)->value().toBool(), false);
}

// IN2's report texts are shared with the thermometer page; IN1's are not.
void TablePagesTest::inputsTextsAndTheThermometerPage()
{
    Tree tree;
    Model* model = tree->inputsModel();
    moduleKQ_31::Inputs inputs(model);
    QSignalSpy forwarded(&inputs, &moduleKQ_31::Inputs::textValueChanged);

    // Row 0 is IN1: the text reaches the item, but no signal may leave the page.
    QVERIFY(typeIntoCell(inputs, inputs.model()->index(0, 2), "DVERE OTEVRENY"));
    QCOMPARE(model->item(2, 0)->value().toString(), QStringLiteral("DVERE OTEVRENY"));
    QCOMPARE(forwarded.size(), 0);

    QVERIFY(typeIntoCell(inputs, inputs.model()->index(1, 3), "TEPLOTA OK"));
    QCOMPARE(lastForwarded(forwarded, 3), QStringLiteral("TEPLOTA OK"));
    // Only column 3 was typed into. Column 2 is sent along with the text it already had, which is
    // why the test looks up the last text per column instead of counting signals.
    QCOMPARE(lastForwarded(forwarded, 2), QStringLiteral("AKTIVACE IN2"));
    QCOMPARE(tree.afterJson(&Configuration::inputsModel, 3, 1).toString(), QStringLiteral("TEPLOTA OK"));

    // The thermometer page's edit arrives as a changed value.
    inputs.textSMSReportEdited(2, QStringLiteral("MIMO MEZE"));
    // The call names only the column; the text always belongs to IN2, so it lands in row 1.
    QCOMPARE(model->item(2, 1)->value().toString(), QStringLiteral("MIMO MEZE"));
    QVERIFY(changed(model, 2, 1));

    // The delays are shown as times.
    auto* delays = qobject_cast<Framework::ComboBoxDelegate*>(inputs.itemDelegateForColumn(5));
    QVERIFY(delays);
    QCOMPARE(delays->choiceList().size(), 22);
    QCOMPARE(delays->choiceText(inputs.model()->index(0, 5).data()), QStringLiteral("0.4 s"));
    // Choices are counted from 0, so 21 is the last of the 22.
    QCOMPARE(delays->choiceText(21), QStringLiteral("30 min"));
}

void TablePagesTest::inputsReportRule()
{
    Tree tree;
    moduleKQ_31::Inputs inputs(tree->inputsModel());
    // The letter with a diacritic and the hash sign are dropped, while blanks, the plus and the
    // exclamation mark pass.
    QVERIFY(typeIntoCell(inputs, inputs.model()->index(0, 2), "Teplota č1 + #okno!"));
    QCOMPARE(tree->inputsModel()->item(2, 0)->value().toString(), QStringLiteral("Teplota 1 + okno!"));
    // 21 letters are typed and the last one is refused, so 20 remain.
    QVERIFY(typeIntoCell(inputs, inputs.model()->index(0, 3), "ABCDEFGHIJKLMNOPQRSTU"));
    QCOMPARE(tree->inputsModel()->item(3, 0)->value().toString(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

void TablePagesTest::outputsFirstPaintCorrections_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("shownTime");
    QTest::addColumn<bool>("timeEnabled");
    QTest::addColumn<bool>("edited");
    // Mode 0 is on/off and has no use for a time: 5000 is replaced by 0, the time cell is disabled
    // and the change is marked as an edit.
    QTest::newRow("on/off with a time") << 0 << 5000 << 0 << false << true;
    QTest::newRow("on/off without time") << 0 << 0 << 0 << false << false;
    // Mode 1 is the impulse and needs a time: 0 becomes 1000. A time that is already there, such
    // as the 3000 in the next row, is kept and not marked.
    QTest::newRow("impulse without time") << 1 << 0 << 1000 << true << true;
    QTest::newRow("impulse with a time") << 1 << 3000 << 3000 << true << false;
}

// A relay read from the unit with a mode and a time that do not fit is put right when the
// page is first shown, as an edit.
void TablePagesTest::outputsFirstPaintCorrections()
{
    QFETCH(int, mode);
    QFETCH(int, time);
    QFETCH(int, shownTime);
    QFETCH(bool, timeEnabled);
    QFETCH(bool, edited);
    Tree tree;
    Model* model = tree->outputsModel();
    // The pair is written into the items before the page exists, as it would be after a read.
    // Writing this way leaves no Changed mark, as the row with 3000 shows, so a mark found later
    // comes from the correction.
    model->item(4, 1)->setValue(mode);
    model->item(5, 1)->setValue(time);
    moduleKQ_31::Outputs outputs(model);
    QVERIFY(kq31pagestest::showAndPaint(outputs));
    QCOMPARE(model->item(5, 1)->value().toInt(), shownTime);
    QCOMPARE(enabled(model, 5, 1), timeEnabled);
    QVERIFY(enabled(model, 4, 1));
    QCOMPARE(changed(model, 5, 1), edited);
    QCOMPARE(tree.afterJson(&Configuration::outputsModel, 5, 1).toInt(), shownTime);
}

void TablePagesTest::outputsModeChoice()
{
    Tree tree;
    Model* model = tree->outputsModel();
    moduleKQ_31::Outputs outputs(model);
    // The arguments are the row and the chosen index. Choosing the impulse for REL1, whose time is
    // 0, fills in 1000 and opens the time cell.
    outputs.comboBoxSelectedIndex(0, 1);
    QCOMPARE(model->item(5, 0)->value().toInt(), 1000);
    QVERIFY(enabled(model, 5, 0));
    model->setData(5, 0, 7000, Qt::EditRole);
    // Choosing the impulse again must not put the default back over the 7000 entered by the user.
    outputs.comboBoxSelectedIndex(0, 1);
    QCOMPARE(model->item(5, 0)->value().toInt(), 7000);
    outputs.comboBoxSelectedIndex(0, 0);
    QCOMPARE(model->item(5, 0)->value().toInt(), 0);
    QVERIFY(!enabled(model, 5, 0));

    // A locked row stays locked whatever its mode.
    outputs.specFunction2(true);
    // Choosing the impulse normally enables the time cell. Here the thermometer holds REL2, and
    // the lock has to win over the mode in all eleven columns.
    outputs.comboBoxSelectedIndex(1, 1);
    for (int column = 0; column <= 10; ++column)
        QVERIFY(!enabled(model, column, 1));
    auto* modes = qobject_cast<Framework::ComboBoxDelegate*>(outputs.itemDelegateForColumn(4));
    QVERIFY(modes);
    // The order of the list is the meaning of the stored number: 0 is on/off, 1 is the impulse.
    QCOMPARE(modes->choiceList(), (QStringList{"Zapni/Vypni", "Impulzní"}));
}

void TablePagesTest::outputsRowLocks()
{
    Tree tree;
    Model* model = tree->outputsModel();
    moduleKQ_31::Outputs outputs(model);
    // REL1 is put into impulse mode with a time so that all its cells, column 5 included, are
    // enabled after the unlock. In on/off mode the time cell would stay disabled, as the last
    // check of this test shows for REL2.
    model->item(4, 0)->setValue(1);
    model->item(5, 0)->setValue(2000);

    outputs.specFunction1(true);
    QCOMPARE(model->item(1, 0)->value(true).toString(), QStringLiteral("Termostat"));
    QVERIFY(!changed(model, 1, 0));
    for (int column = 0; column <= 10; ++column) {
        QVERIFY(!enabled(model, column, 0));
        // The first two columns keep their text so that the locked row still shows which relay it
        // is and what holds it.
        QCOMPARE(hidden(model, column, 0), column >= 2);
        QVERIFY(enabled(model, column, 1));
        QVERIFY(!hidden(model, column, 1));
    }
    outputs.specFunction1(false);
    QCOMPARE(model->item(1, 0)->value(true).toString(), QStringLiteral("Žádná"));
    for (int column = 0; column <= 10; ++column) {
        QVERIFY(enabled(model, column, 0));
        QVERIFY(!hidden(model, column, 0));
    }

    // REL2: the counter does not rename a relay the thermometer holds, and the lock lasts
    // until both are off.
    outputs.specFunction2(true);
    outputs.specFunction3(true);
    QCOMPARE(model->item(1, 1)->value(true).toString(), QStringLiteral("Teploměr"));
    outputs.specFunction2(false);
    QVERIFY(!enabled(model, 2, 1));
    QVERIFY(hidden(model, 2, 1));
    outputs.specFunction3(false);
    QCOMPARE(model->item(1, 1)->value(true).toString(), QStringLiteral("Žádná"));
    QVERIFY(enabled(model, 2, 1));
    // On/off mode: the time cell stays disabled after the unlock.
    QVERIFY(!enabled(model, 5, 1));
}

// A press disables the button until a status shows the relay switched.
void TablePagesTest::outputsTestButton()
{
    Tree tree;
    Model* model = tree->outputsModel();
    moduleKQ_31::Outputs outputs(model);
    outputs.setConfigurationSource(SourceLocal);
    QVERIFY(kq31pagestest::showAndPaint(outputs));
    QSignalSpy asked(&outputs, &moduleKQ_31::Outputs::testButtonPressedSignal);

    clickCell(outputs, 0, 9);
    QCOMPARE(asked.size(), 1);
    // The signal carries the relay's number counted from 1, so row 0 asks for relay 1.
    QCOMPARE(asked.first().at(0).toInt(), 1);
    QVERIFY(!enabled(model, 9, 0));
    // A disabled button does not ask again.
    clickCell(outputs, 0, 9);
    QCOMPARE(asked.size(), 1);

    moduleKQ_31::KQ31Status status;
    // The arrival of a status is not enough to free the button; it has to show this relay in
    // another state than at the press.
    outputs.deviceStatusChanged(status);
    QVERIFY(!enabled(model, 9, 0));
    status.relay2On = true;
    outputs.deviceStatusChanged(status);
    // REL2 has switched, but the button of REL1 waits for its own relay.
    QVERIFY(!enabled(model, 9, 0));
    status.relay1On = true;
    outputs.deviceStatusChanged(status);
    QVERIFY(enabled(model, 9, 0));

    // REL2 was on at its press: it waits for off.
    clickCell(outputs, 1, 9);
    QCOMPARE(asked.last().at(0).toInt(), 2);
    // The same status as before the press, with REL2 still on, must not pass for a switch.
    outputs.deviceStatusChanged(status);
    QVERIFY(!enabled(model, 9, 1));
    status.relay2On = false;
    outputs.deviceStatusChanged(status);
    QVERIFY(enabled(model, 9, 1));

    outputs.setConfigurationSource(SourceOffline);
    // Offline there is no unit to test, so both buttons are disabled although neither waits for a
    // relay.
    QVERIFY(!enabled(model, 9, 0));
    QVERIFY(!enabled(model, 9, 1));
    // A special function switched on and off again frees its row, but offline not the buttons.
    outputs.specFunction1(true);
    outputs.specFunction1(false);
    outputs.specFunction2(true);
    outputs.specFunction2(false);
    outputs.specFunction3(true);
    outputs.specFunction3(false);
    QVERIFY(enabled(model, 2, 0));
    QVERIFY(enabled(model, 2, 1));
    QVERIFY(!enabled(model, 9, 0));
    QVERIFY(!enabled(model, 9, 1));
    outputs.setConfigurationSource(SourceRemote);
    QVERIFY(enabled(model, 9, 0));
    QVERIFY(enabled(model, 9, 1));
    // Online, a press still waiting for its relay keeps its button off through a row lock.
    clickCell(outputs, 0, 9);
    outputs.specFunction1(true);
    outputs.specFunction1(false);
    // The button depends on three things at once: the source, the row lock and the pending press.
    // Lifting the lock may not release the press, while REL2, with nothing pending, stays enabled.
    QVERIFY(!enabled(model, 9, 0));
    QVERIFY(enabled(model, 9, 1));
}

void TablePagesTest::outputsCommandsAndTheThermostatPage()
{
    Tree tree;
    Model* model = tree->outputsModel();
    moduleKQ_31::Outputs outputs(model);
    QSignalSpy forwarded(&outputs, &moduleKQ_31::Outputs::textValueChanged);
    // On this page the shared row is REL1. Row 1 is REL2, and its texts stay on the page, the
    // reverse of the inputs, where the second row is the shared one.
    QVERIFY(typeIntoCell(outputs, outputs.model()->index(1, 2), "TOPIT"));
    QCOMPARE(forwarded.size(), 0);
    QVERIFY(typeIntoCell(outputs, outputs.model()->index(0, 2), "VRATA"));
    QCOMPARE(lastForwarded(forwarded, 2), QStringLiteral("VRATA"));
    QCOMPARE(lastForwarded(forwarded, 3), QStringLiteral("VYPNI1"));
    QCOMPARE(tree.afterJson(&Configuration::outputsModel, 2, 0).toString(), QStringLiteral("VRATA"));
    QCOMPARE(tree.afterJson(&Configuration::outputsModel, 2, 1).toString(), QStringLiteral("TOPIT"));

    // As on the inputs page only the column is given, and here the text goes to row 0.
    outputs.textSMSCommandEdited(3, QStringLiteral("EKO"));
    QCOMPARE(model->item(3, 0)->value().toString(), QStringLiteral("EKO"));
    QVERIFY(changed(model, 3, 0));

    // Called with the row and then the column. The digit is the row plus one; columns 2 and 3 are
    // the on and off commands, and a column without a default gives an empty text.
    QCOMPARE(moduleKQ_31::Outputs::defaultCommandText(0, 2), QStringLiteral("ZAPNI1"));
    QCOMPARE(moduleKQ_31::Outputs::defaultCommandText(1, 3), QStringLiteral("VYPNI2"));
    QCOMPARE(moduleKQ_31::Outputs::defaultCommandText(0, 4), QString());
}

void TablePagesTest::outputsTextRules()
{
    Tree tree;
    Model* model = tree->outputsModel();
    moduleKQ_31::Outputs outputs(model);
    // A command holds 10 characters, so the final 1 is refused. The report texts in columns 6 and
    // 7 hold more: 21 characters are typed below and 20 are kept.
    QVERIFY(typeIntoCell(outputs, outputs.model()->index(0, 3), "VYPNIVRATA1"));
    QCOMPARE(model->item(3, 0)->value().toString(), QStringLiteral("VYPNIVRATA"));
    QVERIFY(typeIntoCell(outputs, outputs.model()->index(1, 6), "TOPENI ZAPNUTO V DOME"));
    QCOMPARE(model->item(6, 1)->value().toString(), QStringLiteral("TOPENI ZAPNUTO V DOM"));
    // The accented letter is left out, not replaced by its plain form.
    QVERIFY(typeIntoCell(outputs, outputs.model()->index(1, 7), "Topení"));
    QCOMPARE(model->item(7, 1)->value().toString(), QStringLiteral("Topen"));
}

void TablePagesTest::informationsLiveRows()
{
    Tree tree;
    Model* model = tree->informationsModel();
    moduleKQ_31::Informations informations(model);
    // The rows whose values come from a connected unit. Without one their text is hidden, because
    // it would no longer be true; the remaining rows keep theirs.
    const QList<int> live{0, 6, 8, 9, 10, 11, 12, 13, 14};
    informations.disconnectDevice();
    for (int row = 0; row < 16; ++row) {
        QCOMPARE(hidden(model, 1, row), live.contains(row));
        // Row 1 is the odd one: it is disabled while disconnected but its text stays visible,
        // whereas the live rows are hidden and stay enabled.
        QCOMPARE(enabled(model, 1, row), row != 1);
        QVERIFY(!hidden(model, 0, row));
    }
    informations.connectDevice();
    for (int row = 0; row < 16; ++row) {
        QVERIFY(!hidden(model, 1, row));
        QVERIFY(enabled(model, 1, row));
    }
}

void TablePagesTest::informationsOwnPhoneNumber()
{
    Tree tree;
    Model* model = tree->informationsModel();
    moduleKQ_31::Informations informations(model);
    // The page is not itself the view, so the table is found by its object name. Renaming it in
    // the page breaks this lookup.
    auto* view = informations.findChild<QTableView*>(QStringLiteral("tableView"));
    QVERIFY(view);
    QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
    QVERIFY(view->verticalHeader()->isHidden());
    for (int row = 0; row < 16; ++row)
        QCOMPARE(bool(model->flags(model->index(row, 1)) & Qt::ItemIsEditable), row == 15);

    QVERIFY(typeIntoCell(*view, model->index(15, 1), "+420777123456"));
    QCOMPARE(model->item(1, 15)->value().toString(), QStringLiteral("+420777123456"));
    QCOMPARE(tree.afterJson(&Configuration::informationsModel, 1, 15).toString(),
             QStringLiteral("+420777123456"));
    // Longer than the unit keeps: marked, not cut.
    QVERIFY(typeIntoCell(*view, model->index(15, 1), "+4207771234567890"));
    QVERIFY(model->item(1, 15)->flags().testFlag(Item::Invalid));
}

void TablePagesTest::languageChange()
{
    Tree tree;
    moduleKQ_31::Users users(tree->usersModel());
    // Both pages exist before the translator is installed, so the checks below show that open
    // pages change their texts without being built again.
    moduleKQ_31::Outputs outputs(tree->outputsModel());
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(KQ31_PAGES_QM)));
    QVERIFY(QCoreApplication::installTranslator(&english));
    // Installing the translator only posts the language change to the widgets; the texts follow
    // when the events are processed. The same holds after the removal.
    QCoreApplication::processEvents();
    auto* header = qobject_cast<HierarchicalHeaderView*>(users.horizontalHeader());
    QCOMPARE(header->leafOfSection(0).data().toString(), QStringLiteral("Position"));
    QCOMPARE(header->leafOfSection(2).parent().data().toString(), QStringLiteral("Output control by SMS"));
    auto* modes = qobject_cast<Framework::ComboBoxDelegate*>(outputs.itemDelegateForColumn(4));
    QCOMPARE(modes->choiceList(), (QStringList{"On/Off", "Impulse"}));
    // The translator works on the whole application, so it is taken out again, which also shows
    // that the pages return to their own language.
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::processEvents();
    QCOMPARE(header->leafOfSection(0).data().toString(), QStringLiteral("Pozice"));
}

MORVANE_TEST_MAIN(TablePagesTest)
#include "tst_kq31tablepages.moc"
