// The KQ-57K table pages over the real parameter tree: delegates, colours, column sets,
// the outputs' checks and signals, the users' header, the texts and the informations.
#include "deviceinfo.h"
#include "hierarchicalheaderview.h"
#include "informations.h"
#include "inputs.h"
#include "modalanswerer.h"
#include "outputs.h"
#include "pagesfixture.h"
#include "testenvironment.h"
#include "textboxwithbuttondelegate.h"
#include "textboxwithbuttonwidget.h"
#include "texts.h"
#include "users.h"
#include "widget.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>

using Framework::Item;
using Framework::Model;
using kq57kpagestest::Tree;
using moduleKQ_57K::Configuration;

namespace {

// Column numbers of the outputs table, where row 0 is relay X and row 1 relay Y. They go first in
// the framework model's item(column, row) and setData(column, row, ...), whereas a view's index()
// takes the row first. Column 2, the function choice, is written as a bare number in
// functionChoice().
enum OutputColumn
{
    OnCommand = 3,
    OffCommand = 4,
    OnTime = 5,
    RingAnybody = 6,
    SmsAnybody = 7
};

// Reads the mark on the item itself, so it works without a shown view. The column comes before the
// row here, as in Model::item().
bool hasError(Model* model, int column, int row)
{
    return model->item(column, row)->flags().testFlag(Item::Error);
}

// Walks the columns in ascending order, so the result can be compared directly with a literal
// list; an expected list written in another order would fail.
QList<int> hiddenColumns(const QTableView& view)
{
    QList<int> hidden;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        if (view.isColumnHidden(column))
            hidden << column;
    }
    return hidden;
}

QList<int> shownRows(const QTableView& view)
{
    QList<int> shown;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (!view.isRowHidden(row))
            shown << row;
    }
    return shown;
}

// Clicks are aimed with visualRect(), which needs a laid-out page, so tests that click or type
// call this first. The generous width leaves room for the right-hand columns.
void show(QWidget& page)
{
    page.resize(1400, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
}

// Item views take cell clicks on their viewport, and visualRect() answers in viewport coordinates,
// so the event goes there and not to the view itself.
void clickAt(QAbstractItemView& view, const QPoint& point)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

} // namespace

// Each test builds its own Tree and puts real pages over that tree's models, so no edit leaks from
// one test or data row into the next. Input goes in either through a page (typing, clicks,
// signals) or straight into the model's items. The results are read back from the items, from the
// page's hidden columns and rows, from signal spies, or through Tree::afterJson().
class TablePagesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row as well as each plain test, so an
    // unexpected dialog is reported against the row that raised it.
    void init() { answerer.reset(new testsupport::ModalAnswerer); }
    void cleanup()
    {
        // No page asks anything of the user.
        QVERIFY2(answerer->records().isEmpty(), qPrintable(answerer->problems().join(QLatin1Char('\n'))));
        answerer.reset();
    }

    void editsReachItemsAndJson_data();
    void editsReachItemsAndJson();
    void checkBoxCellsToggleTheirItems();
    void commandCheck_data();
    void commandCheck();
    void wholeRefreshRunsNoCheckButAnnouncesControl();
    void functionChoice_data();
    void functionChoice();
    void anybodyControlHidesUsersColumns_data();
    void anybodyControlHidesUsersColumns();
    void languageChangeRebuildsUsersHeader();
    void usersSortCaseInsensitivelyWithoutResorting();
    void cellButtonsReportRows();
    void columnSetsPerViewAndSource_data();
    void columnSetsPerViewAndSource();
    void informationRowsPerViewAndSource_data();
    void informationRowsPerViewAndSource();
    void defaultTextsCompareStoredValues_data();
    void defaultTextsCompareStoredValues();
    void localisedTextsAreEdits();
    void copyButtonCopiesOnlyACode();
    void informationButtonsAndResets();
    void installationButtonShowsInTheFrame();

private:
    QScopedPointer<testsupport::ModalAnswerer> answerer;
};

// Column and row address the cell as the view counts them, from zero: row 4 of the users is the
// fifth user. Where typed and expected differ, the editor itself must filter: "60a1" loses its
// letter and leaves "601".
void TablePagesTest::editsReachItemsAndJson_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("user name") << "users" << 1 << 4 << "Novák"
                               << "Novák";
    QTest::newRow("user number") << "users" << 2 << 0 << "+420601"
                                 << "+420601";
    QTest::newRow("user number refuses letters") << "users" << 2 << 1 << "60a1"
                                                 << "601";
    QTest::newRow("input text") << "inputs" << 2 << 2 << "POPLACH"
                                << "POPLACH";
    QTest::newRow("relay command") << "outputs" << 3 << 1 << "ZAPNI"
                                   << "ZAPNI";
    QTest::newRow("sms text") << "texts" << 1 << 7 << "STAV JE:"
                              << "STAV JE:";
}

void TablePagesTest::editsReachItemsAndJson()
{
    QFETCH(QString, page);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Tree tree;
    QVERIFY(tree.complete);
    Configuration& c = tree.configuration;
    QScopedPointer<Framework::TableView> view;
    // A pointer to member names the model once for two uses: the live cell through c.*model, and
    // the same cell through tree.afterJson(), which takes the member and not a model.
    Model* Configuration::*model = nullptr;
    if (page == QLatin1String("users")) {
        view.reset(new moduleKQ_57K::Users(c.usersModel));
        model = &Configuration::usersModel;
    } else if (page == QLatin1String("inputs")) {
        view.reset(new moduleKQ_57K::Inputs(c.inputsModel));
        model = &Configuration::inputsModel;
    } else if (page == QLatin1String("outputs")) {
        view.reset(new moduleKQ_57K::Outputs(c.outputsModel));
        model = &Configuration::outputsModel;
    } else {
        view.reset(new moduleKQ_57K::Texts(c.textsModel));
        model = &Configuration::textsModel;
    }
    show(*view);

    // The text goes in through the view's own model and is checked in the configuration's item, so
    // the whole way from editor to item is covered. Mind the swapped order: index(row, column)
    // here, item(column, row) below.
    QVERIFY(kq57kpagestest::typeIntoCell(*view, view->model()->index(row, column), typed));
    Item* cell = (c.*model)->item(column, row);
    QCOMPARE(cell->value().toString(), expected);
    // The typed text must count as an edit, not only as a new value; the Changed flag is what
    // tells the two apart.
    QVERIFY(cell->flags().testFlag(Item::Changed));
    QCOMPARE(tree.afterJson(model, column, row).toString(), expected);
}

void TablePagesTest::checkBoxCellsToggleTheirItems()
{
    Tree tree;
    moduleKQ_57K::Users users(tree.configuration.usersModel);
    show(users);
    // Report of input B on activation and SMS control of relay Y, user 3.
    for (int column : {4, 12}) {
        Item* cell = tree.configuration.usersModel->item(column, 2);
        // Starting from false matters: the true read after the click can then only come from the
        // toggle.
        QCOMPARE(cell->value().toBool(), false);
        clickAt(users, users.visualRect(users.model()->index(2, column)).center());
        QCOMPARE(cell->value().toBool(), true);
        QCOMPARE(tree.afterJson(&Configuration::usersModel, column, 2).toBool(), true);
    }
}

// Commands are compared within one relay only. "on " and "ON" become equal once case and the
// trailing blank are set aside, so relay X is wrong; ON/OFF used by both relays is fine. Two empty
// commands are no clash, and " ON" differs from "ON" because a leading blank is kept.
void TablePagesTest::commandCheck_data()
{
    QTest::addColumn<QStringList>("commands"); // on X, off X, on Y, off Y
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("errorX");
    QTest::addColumn<bool>("errorY");

    QTest::newRow("case and trailing blank aside equal")
        << QStringList{"on ", "ON", "A", "B"} << false << true << false;
    QTest::newRow("relay Y equal") << QStringList{"A", "B", "vyp", "VYP  "} << false << false << true;
    QTest::newRow("same command on both relays")
        << QStringList{"ON", "OFF", "ON", "OFF"} << true << false << false;
    QTest::newRow("empty commands") << QStringList{"", "", "", ""} << true << false << false;
    QTest::newRow("leading blank counts") << QStringList{" ON", "ON", "", ""} << true << false << false;
}

void TablePagesTest::commandCheck()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, valid);
    QFETCH(bool, errorX);
    QFETCH(bool, errorY);

    Tree tree;
    Model* model = tree.configuration.outputsModel;
    // The page has to exist before the commands are set: it is the page that reacts to the cell
    // changes and sets the error flags.
    moduleKQ_57K::Outputs outputs(model);
    // Marked red as the cells change, before anyone asks.
    model->setData(OnCommand, 0, commands.at(0), Qt::EditRole);
    model->setData(OffCommand, 0, commands.at(1), Qt::EditRole);
    model->setData(OnCommand, 1, commands.at(2), Qt::EditRole);
    model->setData(OffCommand, 1, commands.at(3), Qt::EditRole);
    // A clash marks both cells of the pair, so the on and the off command of a relay must agree in
    // their flag.
    for (int column : {OnCommand, OffCommand}) {
        QCOMPARE(hasError(model, column, 0), errorX);
        QCOMPARE(hasError(model, column, 1), errorY);
    }
    QCOMPARE(outputs.validate(), valid);
    // The root item shows the error as well, so a clash in one relay can be seen from the top of
    // the tree. With "vyp" and "VYP  " on relay Y alone, the root is marked although row 0 is
    // clean.
    QCOMPARE(tree.configuration.topItem.flags().testFlag(Item::Error), !valid);
    // The texts themselves stay as typed.
    QCOMPARE(model->item(OnCommand, 0)->value().toString(), commands.at(0));

    // Mended: the marks go.
    model->setData(OffCommand, 0, QStringLiteral("X1"), Qt::EditRole);
    model->setData(OffCommand, 1, QStringLiteral("Y1"), Qt::EditRole);
    QVERIFY(outputs.validate());
    QVERIFY(!tree.configuration.topItem.flags().testFlag(Item::Error));
}

// Separates two reactions of the outputs page: a refresh of the whole model announces who may
// control the relays but leaves the commands unchecked, while a change of a command cell checks
// both rows.
void TablePagesTest::wholeRefreshRunsNoCheckButAnnouncesControl()
{
    Tree tree;
    Model* model = tree.configuration.outputsModel;
    moduleKQ_57K::Outputs outputs(model);
    QSignalSpy calls(&outputs, &moduleKQ_57K::Outputs::callControlEnabledForEverybody);
    QSignalSpy sms(&outputs, &moduleKQ_57K::Outputs::smsControlEnabledForEverybody);

    // A read of the unit: values arrive while the model is quiet, then one refresh.
    model->setUpdatesEnabled(false);
    model->item(OnCommand, 0)->setValue(QStringLiteral("ON"));
    model->item(OffCommand, 0)->setValue(QStringLiteral("on"));
    model->item(RingAnybody, 1)->setValue(true);
    model->item(SmsAnybody, 0)->setValue(true);
    model->setUpdatesEnabled(true);

    QVERIFY(!hasError(model, OnCommand, 0));
    // The first flag says whether control by anybody is on, the second is true for relay Y. So
    // {true, true} is ringing allowed on Y and {false, false} ringing not allowed on X. Both
    // relays are announced, also the one that is off, and the comparison includes the order of the
    // signals.
    const QList<QVariantList> expectedCalls{{true, true}, {false, false}};
    const QList<QVariantList> expectedSms{{true, false}, {false, true}};
    QCOMPARE(QList<QVariantList>(calls), expectedCalls);
    QCOMPARE(QList<QVariantList>(sms), expectedSms);

    // A change of any command cell finds them, another relay's too.
    model->setData(OnCommand, 1, QStringLiteral("Y"), Qt::EditRole);
    QVERIFY(hasError(model, OnCommand, 0));
    QVERIFY(hasError(model, OffCommand, 0));
    QVERIFY(!hasError(model, OnCommand, 1));
}

// Function 1 is the pulse, function 0 is on/off. A pulse needs a time, so zero becomes 1000 while
// 5000 is kept; on/off has no time, so 5000 is set to 0 and the cell is disabled.
void TablePagesTest::functionChoice_data()
{
    QTest::addColumn<int>("onTime");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("expectedTime");
    QTest::addColumn<bool>("editable");

    QTest::newRow("pulse from zero") << 0 << 1 << 1000 << true;
    QTest::newRow("pulse keeps its time") << 5000 << 1 << 5000 << true;
    QTest::newRow("on/off") << 5000 << 0 << 0 << false;
}

void TablePagesTest::functionChoice()
{
    QFETCH(int, onTime);
    QFETCH(int, function);
    QFETCH(int, expectedTime);
    QFETCH(bool, editable);

    Tree tree;
    Model* model = tree.configuration.outputsModel;
    // Both values are in place before the page exists, so the page meets them as loaded data and
    // not as the user's edits.
    model->item(2, 1)->setValue(function);
    model->item(OnTime, 1)->setValue(onTime);
    moduleKQ_57K::Outputs outputs(model);
    // The choice delegate reports the function of each row as it paints it.
    outputs.resize(1400, 300);
    // grab() renders the page without showing it, which is enough to make the delegate paint and
    // report.
    outputs.grab();

    QCOMPARE(model->item(OnTime, 1)->value().toInt(), expectedTime);
    QCOMPARE(model->item(OnTime, 1)->isEnabled(), editable);
    // The time is marked only if the page had to correct it: 0 to 1000 and 5000 to 0 are changes,
    // 5000 left at 5000 is not.
    QCOMPARE(model->item(OnTime, 1)->flags().testFlag(Item::Changed), expectedTime != onTime);

    // Choosing the other function turns it round.
    model->setData(2, 1, 1 - function, Qt::EditRole);
    outputs.grab();
    QCOMPARE(model->item(OnTime, 1)->isEnabled(), !editable);
    // From pulse to on/off the time drops to 0. The other way it becomes 1000 and not the earlier
    // 5000, because the first paint with on/off had already set that to 0.
    QCOMPARE(model->item(OnTime, 1)->value().toInt(), function == 1 ? 0 : 1000);
}

// Ringing hides two users' columns per relay, the ring permission and the usage limit: 13 and 15
// for X, 14 and 16 for Y. SMS hides just its own permission, 11 or 12. The enum values are cast
// because the test column is declared as int.
void TablePagesTest::anybodyControlHidesUsersColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("relay");
    QTest::addColumn<QList<int>>("hidden");

    QTest::newRow("ring Y") << int(RingAnybody) << 1 << QList<int>{14, 16};
    QTest::newRow("ring X") << int(RingAnybody) << 0 << QList<int>{13, 15};
    QTest::newRow("sms X") << int(SmsAnybody) << 0 << QList<int>{11};
    QTest::newRow("sms Y") << int(SmsAnybody) << 1 << QList<int>{12};
}

void TablePagesTest::anybodyControlHidesUsersColumns()
{
    QFETCH(int, column);
    QFETCH(int, relay);
    QFETCH(QList<int>, hidden);

    Tree tree;
    moduleKQ_57K::Outputs outputs(tree.configuration.outputsModel);
    moduleKQ_57K::Users users(tree.configuration.usersModel);
    // As the device object wires them.
    QVERIFY(connect(&outputs, SIGNAL(callControlEnabledForEverybody(bool, bool)), &users,
                    SLOT(setCallControlEnabledForEverybody(bool, bool))));
    QVERIFY(connect(&outputs, SIGNAL(smsControlEnabledForEverybody(bool, bool)), &users,
                    SLOT(setSmsControlEnabledForEverybody(bool, bool))));
    QCOMPARE(hiddenColumns(users), QList<int>());

    Model* model = tree.configuration.outputsModel;
    model->setData(column, relay, true, Qt::EditRole);
    QCOMPARE(hiddenColumns(users), hidden);
    // Said twice, undone once.
    model->item(column, relay)->setValue(false);
    model->item(column, relay)->setValue(true);
    model->setData(column, relay, false, Qt::EditRole);
    QCOMPARE(hiddenColumns(users), QList<int>());
}

void TablePagesTest::languageChangeRebuildsUsersHeader()
{
    Tree tree;
    moduleKQ_57K::Users users(tree.configuration.usersModel);
    auto* header = qobject_cast<HierarchicalHeaderView*>(users.horizontalHeader());
    QVERIFY(header);
    // The QPointer turns null when the header model is deleted, which is how the end of the test
    // sees that the old one is gone.
    QPointer<QAbstractItemModel> first = header->headerModel();
    QVERIFY(first);

    // Gives each top-level heading as "text/number of children". The header model is fetched on
    // each call, so the same lambda reads the new model after the language change.
    const auto tops = [&header] {
        QStringList texts;
        QAbstractItemModel* h = header->headerModel();
        for (int column = 0; column < h->columnCount(); ++column) {
            const QModelIndex top = h->index(0, column);
            texts << top.data().toString() + QLatin1Char('/') + QString::number(h->columnCount(top));
        }
        return texts;
    };
    const QStringList expected{"Pozice/0",
                               "Jméno/0",
                               "Telefonní číslo/0",
                               "Report aktivace/4",
                               "Report deaktivace/4",
                               "Ovládání výstupu SMS/2",
                               "Ovládání prozvoněním/2",
                               "Limit ovládání/2",
                               "Poznámka/0",
                               "/0"};
    QCOMPARE(tops(), expected);
    // Sections count leaves: three single columns, two reports of four, then SMS on 11 and 12,
    // ringing on 13 and 14, limits on 15 and 16. Section 16 is therefore the limit for relay Y.
    QCOMPARE(header->leafOfSection(16).data().toString(), QStringLiteral("Y"));

    // Hidden columns are set up before the language change to show that rebuilding the header
    // keeps them hidden.
    users.setCallControlEnabledForEverybody(true, false);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&users, &change);
    QVERIFY(header->headerModel() != first.data());
    QCOMPARE(tops(), expected);
    QCOMPARE(hiddenColumns(users), (QList<int>{13, 15}));
    // The replaced header model goes later.
    QTRY_VERIFY(first.isNull());
}

// Names are set in the configuration's model but read through users.model(), the order the view
// shows. Until the user sorts, the indicator stands on column 0, the position.
void TablePagesTest::usersSortCaseInsensitivelyWithoutResorting()
{
    Tree tree;
    Model* model = tree.configuration.usersModel;
    moduleKQ_57K::Users users(model);
    model->item(1, 0)->setValue(QStringLiteral("bob"));
    model->item(1, 1)->setValue(QStringLiteral("Alice"));
    model->item(1, 2)->setValue(QStringLiteral("carl"));
    QCOMPARE(users.horizontalHeader()->sortIndicatorSection(), 0);

    users.sortByColumn(1, Qt::AscendingOrder);
    const auto name = [&users](int row) { return users.model()->index(row, 1).data().toString(); };
    QCOMPARE(name(0), QStringLiteral("Alice"));
    QCOMPARE(name(1), QStringLiteral("bob"));
    QCOMPARE(name(2), QStringLiteral("carl"));

    // An edit stays where the user made it.
    users.model()->setData(users.model()->index(0, 1), QStringLiteral("zoe"), Qt::EditRole);
    // By name "zoe" belongs after "carl"; still being in row 0 proves that an edit does not sort
    // the table again under the user's hands.
    QCOMPARE(name(0), QStringLiteral("zoe"));
}

void TablePagesTest::cellButtonsReportRows()
{
    Tree tree;
    moduleKQ_57K::Inputs inputs(tree.configuration.inputsModel);
    moduleKQ_57K::Outputs outputs(tree.configuration.outputsModel);
    // The source matters for the clicks below: offline, column 8 of the inputs and columns 9 and
    // 10 of the outputs are hidden.
    inputs.setConfigurationSource(SourceLocal);
    outputs.setConfigurationSource(SourceLocal);
    show(inputs);
    show(outputs);
    QSignalSpy inputResets(&inputs, SIGNAL(resetInputCounter(int)));
    QSignalSpy tests(&outputs, SIGNAL(testButtonPressedSignal(int)));
    QSignalSpy outputResets(&outputs, SIGNAL(resetOutputCounter(int)));

    // Takes the button's place from the delegate's own buttonRect(), so the click follows the
    // button if its size or position in the cell changes.
    const auto resetButton = [](QTableView& view, int row, int column) {
        return Framework::TextBoxWithButtonDelegate::buttonRect(
                   view.visualRect(view.model()->index(row, column)))
            .center();
    };
    clickAt(inputs, resetButton(inputs, 2, 8));
    clickAt(outputs, outputs.visualRect(outputs.model()->index(1, 9)).center());
    clickAt(outputs, resetButton(outputs, 0, 10));
    // A click on the counter's text is no reset.
    clickAt(inputs, inputs.visualRect(inputs.model()->index(1, 8)).topLeft() + QPoint(3, 3));

    QCOMPARE(inputResets.size(), 1);
    QCOMPARE(inputResets.at(0).at(0).toInt(), 2);
    QCOMPARE(tests.size(), 1);
    QCOMPARE(tests.at(0).at(0).toInt(), 1);
    QCOMPARE(outputResets.size(), 1);
    QCOMPARE(outputResets.at(0).at(0).toInt(), 0);
}

// The hidden columns depend on the page, the source and the extended switch together. Going
// offline hides the counters with reset buttons, and for outputs also the test button in column 9;
// the basic view hides columns of its own, such as 6 and 7 on both pages.
void TablePagesTest::columnSetsPerViewAndSource_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QList<int>>("hidden");

    QTest::newRow("inputs local basic") << "inputs" << int(SourceLocal) << false << QList<int>{6, 7, 8, 9};
    QTest::newRow("inputs offline") << "inputs" << int(SourceOffline) << true << QList<int>{5, 8, 9};
    QTest::newRow("inputs remote") << "inputs" << int(SourceRemote) << true << QList<int>{9};
    QTest::newRow("outputs local basic") << "outputs" << int(SourceLocal) << false << QList<int>{6, 7, 10};
    QTest::newRow("outputs offline") << "outputs" << int(SourceOffline) << true << QList<int>{8, 9, 10};
    QTest::newRow("outputs remote") << "outputs" << int(SourceRemote) << true << QList<int>{};
}

void TablePagesTest::columnSetsPerViewAndSource()
{
    QFETCH(QString, page);
    QFETCH(int, source);
    QFETCH(bool, extended);
    QFETCH(QList<int>, hidden);

    Tree tree;
    QScopedPointer<Framework::TableView> view;
    if (page == QLatin1String("inputs"))
        view.reset(new moduleKQ_57K::Inputs(tree.configuration.inputsModel));
    else
        view.reset(new moduleKQ_57K::Outputs(tree.configuration.outputsModel));
    view->setConfigurationSource(source);
    view->showExtended(extended);
    QCOMPARE(hiddenColumns(*view), hidden);
}

// Offline keeps only rows 2 and 3, or 2 to 5 and 11 when extended; a connected unit adds the
// others, up to all twelve rows. Basic is a subset of extended for the same source.
void TablePagesTest::informationRowsPerViewAndSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("offline basic") << int(SourceOffline) << false << QList<int>{2, 3};
    QTest::newRow("offline extended") << int(SourceOffline) << true << QList<int>{2, 3, 4, 5, 11};
    QTest::newRow("local basic") << int(SourceLocal) << false << QList<int>{0, 1, 2, 3};
    QTest::newRow("local extended") << int(SourceLocal) << true
                                    << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

void TablePagesTest::informationRowsPerViewAndSource()
{
    QFETCH(int, source);
    QFETCH(bool, extended);
    QFETCH(QList<int>, shown);

    Tree tree;
    moduleKQ_57K::Informations informations(tree.configuration.informationsModel);
    informations.setConfigurationSource(source);
    informations.showExtended(extended);
    QCOMPARE(shownRows(informations), shown);
}

// Row -1 leaves the tree's texts as they are. The comparison is exact, unlike the one for relay
// commands: a trailing blank in "OK " or lower case in "program ok" already makes the texts no
// longer the defaults.
void TablePagesTest::defaultTextsCompareStoredValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaults");

    QTest::newRow("factory texts") << -1 << QString() << true;
    QTest::newRow("trailing blank") << 8 << "OK " << false;
    QTest::newRow("lower case") << 0 << "program ok" << false;
    QTest::newRow("last row") << 9 << "CHYBA" << false;
}

void TablePagesTest::defaultTextsCompareStoredValues()
{
    QFETCH(int, row);
    QFETCH(QString, stored);
    QFETCH(bool, defaults);

    Tree tree;
    Model* model = tree.configuration.textsModel;
    moduleKQ_57K::Texts texts(model);
    // StoredValueRole changes what counts as the unit's own value, whereas EditRole further down
    // makes an edit over it.
    if (row >= 0)
        model->setData(1, row, stored, Model::StoredValueRole);
    QCOMPARE(texts.hasDefaultTexts(), defaults);

    // Edits not yet saved do not count, either way.
    model->setData(1, 3, QStringLiteral("VYPADEK"), Qt::EditRole);
    if (row >= 0)
        model->setData(1, row, QStringLiteral("PROGRAM OK"), Qt::EditRole);
    QCOMPARE(texts.hasDefaultTexts(), defaults);
}

void TablePagesTest::localisedTextsAreEdits()
{
    Tree tree;
    Model* model = tree.configuration.textsModel;
    moduleKQ_57K::Texts texts(model);
    texts.setLocalisedTexts();

    const QStringList czech{"PROGRAMOVANI OK",
                            "PROGRAMOVANI CHYBA",
                            "SPUSTENI",
                            "VYPADEK NAPAJENI",
                            "NAPAJENI OBNOVENO",
                            "GSM OBNOVENO",
                            "LIMIT DOSAZEN",
                            "STAV:",
                            "OK",
                            "CHYBA"};
    for (int row = 0; row < czech.size(); ++row) {
        Item* cell = model->item(1, row);
        QCOMPARE(cell->value().toString(), czech.at(row));
        // Against the unit's "OK" nothing changed in row 8.
        QCOMPARE(cell->flags().testFlag(Item::Changed), row != 8);
    }
    // Though nine of the ten texts now read differently, the stored ones are untouched, so the
    // unit still counts as having its default texts.
    QVERIFY(texts.hasDefaultTexts());
    QCOMPARE(tree.afterJson(&Configuration::textsModel, 1, 6).toString(), QStringLiteral("LIMIT DOSAZEN"));
}

void TablePagesTest::copyButtonCopiesOnlyACode()
{
    Tree tree;
    Model* model = tree.configuration.informationsModel;
    moduleKQ_57K::Informations informations(model);
    informations.setConfigurationSource(SourceLocal);
    show(informations);
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is shared, so it gets a known text first; finding "before" again proves that
    // the click copied nothing.
    clipboard->setText(QStringLiteral("before"));

    QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("Kopírovat"));
    clickAt(informations, informations.visualRect(model->index(2, 2)).center());
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    // With a code in column 1 the same button now copies it. The cell's rectangle is asked for
    // again below, since the longer text moves the button's column.
    model->item(1, 2)->setValue(QStringLiteral("RK-4711-0815"));
    // Columns follow their contents.
    clickAt(informations, informations.visualRect(model->index(2, 2)).center());
    QCOMPARE(clipboard->text(), QStringLiteral("RK-4711-0815"));
}

void TablePagesTest::informationButtonsAndResets()
{
    Tree tree;
    moduleKQ_57K::Informations informations(tree.configuration.informationsModel);
    informations.setConfigurationSource(SourceLocal);
    show(informations);
    QSignalSpy sms(&informations, SIGNAL(resetSentSms()));
    QSignalSpy serviceSms(&informations, SIGNAL(resetSentServiceSms()));
    QSignalSpy installation(&informations, SIGNAL(showInstallationInfo()));

    // Finds the reset button inside the widget set on column 1 of a row, or null if the row has
    // none, so the QVERIFY below fails cleanly before a null widget is clicked.
    const auto resetOf = [&informations](int row) {
        auto* widget = qobject_cast<Framework::TextBoxWithButtonWidget*>(
            informations.indexWidget(informations.model()->index(row, 1)));
        return widget ? widget->findChild<QPushButton*>() : nullptr;
    };
    QVERIFY(resetOf(9) && resetOf(10));
    QTest::mouseClick(resetOf(9), Qt::LeftButton);
    QCOMPARE(sms.size(), 1);
    QTest::mouseClick(resetOf(10), Qt::LeftButton);
    QCOMPARE(serviceSms.size(), 1);
    // Calls the slot directly with row numbers: 9 and 10 each add one signal to their own spy, and
    // row 5 adds none, which leaves both counts at 2.
    informations.buttonClicked(9);
    informations.buttonClicked(10);
    informations.buttonClicked(5);
    QCOMPARE(sms.size(), 2);
    QCOMPARE(serviceSms.size(), 2);

    // The same button every time, and it stays the page's.
    const QList<QAbstractButton*> buttons = informations.buttons();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(informations.buttons(), buttons);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Informace o instalaci"));
    buttons.at(0)->click();
    QCOMPARE(installation.size(), 1);

    QCOMPARE(informations.horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
}

// The page's extra button follows its tab. Texts is added first and so is the current tab, which
// keeps the button hidden until Informations is selected; it must hide again on the way back.
void TablePagesTest::installationButtonShowsInTheFrame()
{
    Tree tree;
    Configuration& c = tree.configuration;
    Framework::Widget frame(true);
    auto* texts = new moduleKQ_57K::Texts(c.textsModel);
    auto* informations = new moduleKQ_57K::Informations(c.informationsModel);
    frame.addTab(texts, c.texts);
    frame.addTab(informations, c.informations);
    show(frame);
    QAbstractButton* button = informations->buttons().at(0);
    QVERIFY(!button->isVisible());

    frame.findChild<QTabWidget*>()->setCurrentWidget(informations);
    QVERIFY(button->isVisible());
    QVERIFY(frame.isAncestorOf(button));
    frame.findChild<QTabWidget*>()->setCurrentWidget(texts);
    QVERIFY(!button->isVisible());
}

// The moc file is included after this because the Q_OBJECT class is declared in a .cpp file and
// moc's code needs to see the whole class.
MORVANE_TEST_MAIN(TablePagesTest)
#include "tst_kq57ktablepages.moc"
