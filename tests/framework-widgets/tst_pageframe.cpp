/*
 * Tests a frame that shows pages in tabs, puts the current page's buttons and help text into a
 * shared bar, and turns item states into tab colours and the enabling of Save and Discard. The
 * tests build items from JSON, add small page classes defined here and reach the frame's parts by
 * object name. Items and models are created before the frame that uses them, so they are destroyed
 * after it. Tab states are bound once the pages have been added. The last test follows edits the
 * whole way, from a table cell or spin box through the items to the painted pixels.
 */
#include "checkboxconnectable.h"
#include "groupboxconnectable.h"
#include "lineeditconnectable.h"
#include "model.h"
#include "objectsconnector.h"
#include "spinboxconnectable.h"
#include "tableview.h"
#include "tabwidget.h"
#include "tabwidgetbase.h"
#include "testenvironment.h"
#include "widget.h"
#include "widgethelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>

using namespace Framework;
using namespace widgethelpers;

namespace {

// A page whose buttons, help and validation answer are set by the test, and which counts how often
// it is asked. Multiple inheritance gives it the page interface; a bare QWidget added as a page
// stands for the case without it.
class ButtonsPage : public QWidget, public TabWidgetBase
{
public:
    // With buttonCount 2 the buttons are "Akce 0" and "Akce 1". They start as children of the
    // page, which is the parent they are expected to have again after leaving the bar.
    explicit ButtonsPage(const QString& help, int buttonCount = 0) : help(help)
    {
        for (int i = 0; i < buttonCount; ++i)
            own.append(new QPushButton(QStringLiteral("Akce %1").arg(i), this));
    }
    QList<QAbstractButton*> buttons() override { return own; }
    bool validate() override
    {
        ++validations;
        return valid;
    }
    QString helpText() override
    {
        // Translates on each call instead of storing the result, so asking again after a language
        // change gives the new text. The context "ButtonsPage" must match the key used by the
        // translator in languageChangeInExtendedMode.
        return QCoreApplication::translate("ButtonsPage", help.toUtf8().constData());
    }

    QString help;
    // Plain pointers: the buttons belong to their QObject parent, and the list stays the same
    // while the bar holds them.
    QList<QAbstractButton*> own;
    bool valid = true;
    // Shows whether a page was asked at all, which the frame's combined answer can't tell.
    int validations = 0;
};

// A table that is also a page. Column 2 is the one that goes away in basic mode, so tests of the
// two modes need a model with at least three columns.
class TablePage : public TableView, public TabWidgetBase
{
public:
    explicit TablePage(QAbstractItemModel* model) : TableView(model)
    {
        setObjectName(QStringLiteral("tests::TablePage"));
        basicHiddenColumns = {2};
    }
    // Leaves the column widths alone; the rendering test sizes the columns itself.
    void resizeColumns() override {}
    QString helpText() override { return QStringLiteral("Dvojklikem upravíte buňku."); }
};

// Gives null when no such child exists, and callers use the result unchecked, so renaming the part
// in the frame breaks these tests.
QDialogButtonBox* buttonBox(Widget& frame)
{
    return frame.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

// Searches all levels below the frame. Callers cast the result statically to the type they need,
// so the name must belong to a widget of exactly that kind or one derived from it.
QWidget* part(Widget& frame, const char* name)
{
    return frame.findChild<QWidget*>(QLatin1String(name));
}

TabWidget* tabs(Widget& frame)
{
    return frame.findChild<TabWidget*>(QStringLiteral("tabWidget"));
}

// Paints the widget into an image and keeps a copy on disk for viewing. The grabbed image itself
// is returned, so the pixel checks don't read the file back.
QImage save(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    QDir().mkpath(testsupport::buildPath(QStringLiteral("framework-widgets")));
    image.save(testsupport::buildPath(QStringLiteral("framework-widgets/") + name));
    return image;
}

// The part of the image under a child widget's rectangle.
QImage cut(const QImage& image, QWidget* frame, QWidget* child, QRect rect)
{
    // Only the corner moves, the size stays: for a child at (10, 40) in the frame, a rectangle at
    // (0, 20) is cut at (10, 60).
    rect.moveTopLeft(child->mapTo(frame, rect.topLeft()));
    return image.copy(rect);
}

} // namespace

// The private slots are the test functions, and QTest runs them in the order of declaration.
class TestPageFrame : public QObject
{
    Q_OBJECT
private slots:
    void formAndTexts();
    void barFollowsCurrentPage();
    // Not a test of its own: QTest calls the slot with the _data suffix first, then runs
    // tabColours once for each row.
    void tabColours_data();
    void tabColours();
    void ctrlTabWraps();
    void basicAndExtended();
    void withoutExtendedView();
    void clearSelectionsEmptiesEveryTable();
    void saveAndDiscardFollowChanged();
    void lockedPagesShowTheReason();
    void validateAsksEveryLivePage();
    void languageChangeInExtendedMode();
    void rendersFixtureWithColouredCells();
};

void TestPageFrame::formAndTexts()
{
    Widget frame(true);
    QCOMPARE(frame.objectName(), QStringLiteral("Framework__Widget"));
    QCOMPARE(static_cast<QPushButton*>(part(frame, "saveButton"))->text(), QStringLiteral("Uložit"));
    QVERIFY(static_cast<QPushButton*>(part(frame, "saveButton"))->isDefault());
    QCOMPARE(static_cast<QPushButton*>(part(frame, "discardButton"))->text(), QStringLiteral("Zrušit"));
    auto* extended = static_cast<QPushButton*>(part(frame, "extendedButton"));
    QCOMPARE(extended->text(), QStringLiteral("Rozšířené"));
    QCOMPARE(extended->toolTip(),
             QStringLiteral("Přepínání vzhledu mezi zjednodušeným a plným zobrazením parametrů"));
    QVERIFY(!extended->isCheckable());
    // The frame is never shown here, so isVisible() would be false for every part. isHidden()
    // tells whether the part itself was hidden.
    QVERIFY(buttonBox(frame)->isHidden());
    QVERIFY(part(frame, "spacerWidget")->isHidden());

    // A null item adds nothing.
    ButtonsPage page(QStringLiteral("x"));
    // The page is on the stack and declared after the frame, so it is destroyed first.
    QCOMPARE(frame.addTab(&page, nullptr), -1);
    QCOMPARE(tabs(frame)->count(), 0);
}

void TestPageFrame::barFollowsCurrentPage()
{
    auto root = makeRoot();
    Item* first = makeItem(root.get(), "first", R"({"_default_value": "První", "_hint": "first_hint"})");
    Item* second = makeItem(root.get(), "second", R"({"_default_value": "Druhá"})");
    Item* third = makeItem(root.get(), "third", R"({"_default_value": "Třetí"})");
    Item* fourth = makeItem(root.get(), "fourth", R"({"_default_value": "Čtvrtá"})");

    Widget frame(false);
    auto* withButtons = new ButtonsPage(QStringLiteral("Nápověda první stránky"), 2);
    auto* plain = new QWidget;
    auto* empty = new ButtonsPage(QString());
    auto* one = new ButtonsPage(QStringLiteral("Jedno tlačítko"), 1);
    // addTab returns the position of the new tab, which the steps below use to select pages.
    QCOMPARE(frame.addTab(withButtons, first), 0);
    QCOMPARE(frame.addTab(plain, second), 1);
    QCOMPARE(frame.addTab(empty, third), 2);
    QCOMPARE(frame.addTab(one, fourth), 3);

    auto* label = frame.findChild<QLabel*>(QStringLiteral("label"));
    TabWidget* tabWidget = tabs(frame);
    QCOMPARE(tabWidget->currentIndex(), 0);
    QCOMPARE(tabWidget->tabText(1), QStringLiteral("Druhá"));
    QCOMPARE(tabWidget->tabToolTip(0), QStringLiteral("<span>first_hint</span>"));
    QCOMPARE(buttonBox(frame)->buttons(), withButtons->own);
    QVERIFY(!buttonBox(frame)->isHidden());
    QVERIFY(!part(frame, "spacerWidget")->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Nápověda první stránky"));

    // Listeners of tabChanged run before the bar is renewed.
    QString labelSeenByListener;
    // Records the label as it is while the signal is being delivered. The loop compares it with
    // the text read before the switch, which pins the order of signal and renewal.
    connect(&frame, &Widget::tabChanged, this, [&] { labelSeenByListener = label->text(); });

    // The walk starts at tab 0 and each row names a tab other than the current one, so every step
    // really switches: 1, 0, 2, 3.
    const struct
    {
        int tab;
        QList<QAbstractButton*> buttons;
        QString help;
    } steps[] = {
        {1, {}, QString()},                              // no page interface: the bar is hidden
        {0, withButtons->own, "Nápověda první stránky"}, // back: its buttons again
        {2, {}, QString()},                              // empty list and empty help
        {3, one->own, "Jedno tlačítko"},                 // only this page's buttons
    };
    for (const auto& step : steps) {
        const QString before = label->text();
        tabWidget->setCurrentIndex(step.tab);
        QCOMPARE(labelSeenByListener, before);
        // For the page without the interface only the hidden bar is checked, not what the box
        // holds.
        if (step.tab != 1)
            QCOMPARE(buttonBox(frame)->buttons(), step.buttons);
        // The box and the spacer go together: both are hidden exactly when the page offers no
        // buttons.
        QCOMPARE(buttonBox(frame)->isHidden(), step.buttons.isEmpty());
        QCOMPARE(part(frame, "spacerWidget")->isHidden(), step.buttons.isEmpty());
        QCOMPARE(label->text(), step.help);
    }
    // Buttons taken out of the box stay alive and go back to their page, so they die with it.
    QCOMPARE(withButtons->own.size(), 2);
    QCOMPARE(withButtons->own.at(0)->text(), QStringLiteral("Akce 0"));
    QCOMPARE(withButtons->own.at(0)->parent(), withButtons);
    QCOMPARE(withButtons->own.at(1)->parent(), withButtons);
    // The list dies with the page, so a guarded pointer is taken out first; it turns null when the
    // button is destroyed. The last step left tab 3 current, so the page deleted next is not the
    // one on view.
    QPointer<QAbstractButton> leaver = withButtons->own.at(0);
    delete withButtons;
    QVERIFY(leaver.isNull());

    // The tab texts come again from the root's children.
    first->setValue(QStringLiteral("Úvod"));
    frame.retranslate(root.get());
    // The page added for this item is already deleted, yet tab 0 is expected to carry the item's
    // new text.
    QCOMPARE(tabWidget->tabText(0), QStringLiteral("Úvod"));
    // A null root has to be accepted; the call only needs to return.
    frame.retranslate(nullptr);
}

void TestPageFrame::tabColours_data()
{
    // The flags travel as int and are turned back into Item::State in the test. The type given
    // here must be the one QFETCH names.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("colour");
    // Bold alone is no state worth a colour, so the tab stays black.
    QTest::newRow("unmarked") << int(Item::Bold) << QColor(Qt::black);
    QTest::newRow("changed") << int(Item::Changed) << QColor(Qt::blue);
    QTest::newRow("invalid") << int(Item::Invalid) << QColor(Qt::red);
    // Red wins over blue: a tab with both a change and an invalid or erroneous value shows the
    // problem.
    QTest::newRow("changed and invalid") << int(Item::Changed | Item::Invalid) << QColor(Qt::red);
    QTest::newRow("changed and error") << int(Item::Changed | Item::Error) << QColor(Qt::red);
}

void TestPageFrame::tabColours()
{
    QFETCH(int, flags);
    QFETCH(QColor, colour);

    auto root = makeRoot();
    Item* first = makeItem(root.get(), "first", R"({"_default_value": "První"})");
    Item* second = makeItem(root.get(), "second", R"({"_default_value": "Druhá"})");
    Widget frame(false);
    frame.addTab(new QWidget, first);
    frame.addTab(new QWidget, second);
    // Set before binding, so the blue expected below proves that bindTabState applies the present
    // state at once and does not wait for the next change.
    second->setFlags(Item::Changed);
    frame.bindTabState(first);
    frame.bindTabState(second);
    frame.bindTabState(nullptr);
    QTabBar* bar = tabs(frame)->tabBar();
    QCOMPARE(bar->tabTextColor(0), QColor(Qt::black));
    QCOMPARE(bar->tabTextColor(1), QColor(Qt::blue));

    // The tab whose position is the item's index follows the item's state.
    second->setFlags(Item::State(flags));
    // In the "unmarked" row the flags go from Changed to Bold, so the tab has to return from blue
    // to black. The first tab must not move in any row.
    QCOMPARE(bar->tabTextColor(1), colour);
    QCOMPARE(bar->tabTextColor(0), QColor(Qt::black));

    // Other senders are ignored.
    QMetaObject::invokeMethod(tabs(frame), "updateState");
    // Invoking the slot by name involves no sending item, so the colour from the last real change
    // has to stay.
    QCOMPARE(bar->tabTextColor(1), colour);
}

void TestPageFrame::ctrlTabWraps()
{
    Widget empty(false);
    empty.showNormal();
    QVERIFY(QTest::qWaitForWindowActive(&empty));
    QTest::keyClick(&empty, Qt::Key_Tab, Qt::ControlModifier);
    // With no tabs there is nothing to step to: the index stays at -1.
    QCOMPARE(tabs(empty)->currentIndex(), -1);
    empty.close();

    auto root = makeRoot();
    Widget frame(false);
    for (const char* name : {"a", "b", "c"})
        frame.addTab(new ButtonsPage(QString()), makeItem(root.get(), name, R"({"_default_value": "x"})"));
    frame.showNormal();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Created after the pages were added, so signals from adding them are not counted.
    QSignalSpy changed(&frame, &Widget::tabChanged);
    // Three tabs starting at 0: two presses go forward, the third wraps from 2 to 0.
    for (int expected : {1, 2, 0}) {
        QTest::keyClick(&frame, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs(frame)->currentIndex(), expected);
    }
    QCOMPARE(changed.count(), 3);
}

void TestPageFrame::basicAndExtended()
{
    auto root = makeRoot();
    Item* table = new Item(QStringLiteral("table"), root.get(),
                           QJsonDocument::fromJson(R"({"_default_value": "Tabulka", "_row_count": 2,
        "a": {"_index": 0, "_default_value": "A", "a": {"_index": 0, "_default_value": 1}},
        "b": {"_index": 1, "_default_value": "B", "b": {"_index": 0, "_default_value": 2}},
        "c": {"_index": 2, "_default_value": "C", "c": {"_index": 0, "_default_value": 3}}})")
                               .object());
    // The model is declared before the frame, so the view in the page is gone before the model is
    // destroyed.
    Model model(table);
    Widget frame(true);
    auto* page = new TablePage(&model);
    frame.addTab(page, table);
    auto* button = static_cast<QPushButton*>(part(frame, "extendedButton"));
    QSignalSpy toggled(&frame, &Widget::extendedToggled);

    // The frame starts in basic mode but does not push it to the pages.
    QVERIFY(page->isExtended());
    QVERIFY(!page->isColumnHidden(2));

    // The first click goes from basic to extended. The page was extended already, so only the
    // signal and the button text show the change; the second click is the one that hides column 2.
    button->click();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(button->text(), QStringLiteral("Základní")); // names the mode a click switches to
    QVERIFY(page->isExtended());

    button->click();
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QCOMPARE(button->text(), QStringLiteral("Rozšířené"));
    QVERIFY(!page->isExtended());
    QVERIFY(page->isColumnHidden(2));

    // A destroyed page is skipped and dropped.
    delete page;
    // This call and clearSelections both deal with the added pages, so a pointer kept to the
    // deleted one would be used here.
    frame.showExtended(true);
    QCOMPARE(button->text(), QStringLiteral("Základní"));
    frame.clearSelections();
}

void TestPageFrame::clearSelectionsEmptiesEveryTable()
{
    auto root = makeRoot();
    const char* description = R"({"_row_count": 3,
        "a": {"_index": 0, "_default_value": "A", "a": {"_index": 0, "_default_value": 1}},
        "b": {"_index": 1, "_default_value": "B", "b": {"_index": 0, "_default_value": 2}}})";
    Item* first = makeItem(root.get(), QStringLiteral("first"), description);
    Item* other = makeItem(root.get(), QStringLiteral("other"), R"({"_default_value": "x"})");
    Item* second = makeItem(root.get(), QStringLiteral("second"), description);
    Model firstModel(first);
    Model secondModel(second);
    Widget frame(true);
    auto* firstPage = new TablePage(&firstModel);
    auto* secondPage = new TablePage(&secondModel);
    frame.addTab(firstPage, first);
    // A page that is no table sits between the two tables, so clearing has to carry on past it.
    frame.addTab(new ButtonsPage(QString()), other);
    frame.addTab(secondPage, second);
    firstPage->selectRow(1);
    secondPage->selectRow(2);
    // Checked first, because without a selection the checks after clearing would prove nothing.
    QVERIFY(firstPage->selectionModel()->hasSelection());
    QVERIFY(secondPage->selectionModel()->hasSelection());

    frame.clearSelections();
    QVERIFY(!firstPage->selectionModel()->hasSelection());
    QVERIFY(!secondPage->selectionModel()->hasSelection());

    // A page destroyed meanwhile is passed over.
    secondPage->selectRow(0);
    delete firstPage;
    frame.clearSelections();
    QVERIFY(!secondPage->selectionModel()->hasSelection());
}

void TestPageFrame::withoutExtendedView()
{
    auto root = makeRoot();
    Item* table = new Item(QStringLiteral("table"), root.get(),
                           QJsonDocument::fromJson(R"({"_default_value": "Tabulka",
        "a": {"_index": 0, "_default_value": "A", "a": {"_index": 0, "_default_value": 1}},
        "b": {"_index": 1, "_default_value": "B", "b": {"_index": 0, "_default_value": 2}},
        "c": {"_index": 2, "_default_value": "C", "c": {"_index": 0, "_default_value": 3}}})")
                               .object());
    Model model(table);
    Widget frame(false);
    auto* page = new TablePage(&model);
    frame.addTab(page, table);
    // Pages start extended. Putting this one into basic mode directly makes it visible if either
    // call below got through to it.
    page->showExtended(false);
    auto* button = static_cast<QPushButton*>(part(frame, "extendedButton"));
    QVERIFY(button->isHidden());

    QSignalSpy toggled(&frame, &Widget::extendedToggled);
    frame.showExtended(true);
    // Called directly, as the hidden button can't be clicked by a user. Neither way of switching
    // may change the page, the text or send the signal.
    frame.extendedClicked();
    QVERIFY(!page->isExtended());
    QVERIFY(page->isColumnHidden(2));
    QCOMPARE(button->text(), QStringLiteral("Rozšířené"));
    QCOMPARE(toggled.count(), 0);
}

void TestPageFrame::saveAndDiscardFollowChanged()
{
    Item root(
        QStringLiteral("root"), nullptr,
        QJsonDocument::fromJson(R"({"s": {"_index": 0, "_default_value": "S", "_children_role": "dynamic",
                                          "v": {"_default_value": 1}}})")
            .object());
    Item* value = child(child(&root, "s"), "v");
    Widget frame(false);
    auto* save = static_cast<QPushButton*>(part(frame, "saveButton"));
    auto* discard = static_cast<QPushButton*>(part(frame, "discardButton"));
    QVERIFY(save->isEnabled() && discard->isEnabled()); // until bound

    frame.bindState(&root);
    // Binding takes over the root's present state at once: nothing is changed yet, so both buttons
    // go off.
    QVERIFY(!save->isEnabled() && !discard->isEnabled());

    // The default is 1, so 2 is a change. It is made two levels below the bound root and still has
    // to reach the buttons.
    value->setCurrentValue(2);
    QVERIFY(save->isEnabled() && discard->isEnabled());
    // A disabled button ignores click(), so the signals counted below depend on both buttons being
    // on.
    QSignalSpy saved(&frame, &Widget::saveClicked);
    QSignalSpy discarded(&frame, &Widget::discardClicked);
    save->click();
    discard->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(discarded.count(), 1);

    root.reset(0);
    QVERIFY(!save->isEnabled() && !discard->isEnabled());

    // The device object may override one button or both.
    frame.setSaveEnabled(true);
    // The override is separate for each button: Save comes on while Discard keeps the state it got
    // from the items.
    QVERIFY(save->isEnabled() && !discard->isEnabled());
    frame.setDiscardEnabled(true);
    QVERIFY(discard->isEnabled());
    // A new item state replaces both overrides. Invalid without Changed leaves nothing to save or
    // discard.
    frame.setItemState(Item::Invalid);
    QVERIFY(!save->isEnabled() && !discard->isEnabled());
}

// Locked, the pages take no input, Save and Discard stay off whatever the items say, and the bar
// shows the reason; unlocked, all of it comes back.
void TestPageFrame::lockedPagesShowTheReason()
{
    Item root(
        QStringLiteral("root"), nullptr,
        QJsonDocument::fromJson(R"({"s": {"_index": 0, "_default_value": "S", "_children_role": "dynamic",
                                          "v": {"_default_value": 1}}})")
            .object());
    Widget frame(false);
    auto* page = new ButtonsPage(QStringLiteral("Nápověda"), 1);
    frame.addTab(page, child(&root, "s"));
    frame.bindState(&root);
    auto* save = static_cast<QPushButton*>(part(frame, "saveButton"));
    auto* label = static_cast<QLabel*>(part(frame, "label"));
    QCOMPARE(label->text(), QStringLiteral("Nápověda"));

    frame.setLocked(QStringLiteral("Nelze uložit."));
    QVERIFY(frame.isLocked());
    QVERIFY(!part(frame, "tabWidget")->isEnabled());
    // A page's button can sit in the bar instead of on the page, so it is checked apart from the
    // tab widget.
    QVERIFY(!page->own.at(0)->isEnabled());
    QVERIFY(part(frame, "buttonBox")->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Nelze uložit."));
    // The same edit that enables Save in an unlocked frame. The explicit override after it must
    // not get past the lock either.
    child(child(&root, "s"), "v")->setCurrentValue(2);
    QVERIFY(!save->isEnabled());
    frame.setSaveEnabled(true);
    QVERIFY(!save->isEnabled());

    // An empty reason unlocks.
    frame.setLocked(QString());
    QVERIFY(!frame.isLocked());
    QVERIFY(part(frame, "tabWidget")->isEnabled());
    QVERIFY(!part(frame, "buttonBox")->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Nápověda"));
    // The edit made during the lock still marks the root, so handing its flags over again turns
    // Save on.
    frame.setItemState(root.flags());
    QVERIFY(save->isEnabled());
}

void TestPageFrame::validateAsksEveryLivePage()
{
    Widget none(false);
    // With no page to object, the answer is yes.
    QVERIFY(none.validate());

    auto root = makeRoot();
    Widget frame(false);
    auto* refusing = new ButtonsPage(QString());
    refusing->valid = false;
    auto* later = new ButtonsPage(QString());
    auto* gone = new ButtonsPage(QString());
    frame.addTab(refusing, makeItem(root.get(), "a", R"({"_default_value": "A"})"));
    frame.addTab(new QWidget, makeItem(root.get(), "b", R"({"_default_value": "B"})"));
    frame.addTab(later, makeItem(root.get(), "c", R"({"_default_value": "C"})"));
    frame.addTab(gone, makeItem(root.get(), "d", R"({"_default_value": "D"})"));

    // The first page refuses, yet the later one must be asked too: validation doesn't stop at the
    // first refusal. The bare QWidget has no say in the result.
    QVERIFY(!frame.validate());
    QCOMPARE(refusing->validations, 1);
    QCOMPARE(later->validations, 1);

    delete gone;
    refusing->valid = true;
    // The deleted page is not asked any more, and the second round brings the later page's count
    // to 2.
    QVERIFY(frame.validate());
    QCOMPARE(later->validations, 2);
}

void TestPageFrame::languageChangeInExtendedMode()
{
    auto root = makeRoot();
    Widget frame(true);
    frame.addTab(new ButtonsPage(QStringLiteral("Nápověda"), 1),
                 makeItem(root.get(), "a", R"({"_default_value": "A"})"));
    // Extended mode makes the button read "Základní". The translator knows only that text and not
    // "Rozšířené", so the renewal has to choose the text by the current mode.
    frame.showExtended(true);

    TableTranslator translator;
    translator.entries.insert({"Framework::Widget", QString::fromUtf8("Základní")}, "Basic");
    translator.entries.insert({"Framework::Widget", QString::fromUtf8("Uložit")}, "Save");
    translator.entries.insert({"Framework::Widget", QString::fromUtf8("Zrušit")}, "Cancel");
    translator.entries.insert({"ButtonsPage", QString::fromUtf8("Nápověda")}, "Help");
    QCoreApplication::installTranslator(&translator);
    // Sent while the translator is installed. The checks come after its removal, but no events are
    // processed in between, so they read the texts written during this call.
    sendLanguageChange(&frame);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(static_cast<QPushButton*>(part(frame, "extendedButton"))->text(), QStringLiteral("Basic"));
    QCOMPARE(static_cast<QPushButton*>(part(frame, "saveButton"))->text(), QStringLiteral("Save"));
    QCOMPARE(static_cast<QPushButton*>(part(frame, "discardButton"))->text(), QStringLiteral("Cancel"));
    QCOMPARE(frame.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Help"));
    // Renewing the bar for the new language must not add the page's button a second time.
    QCOMPARE(buttonBox(frame)->buttons().size(), 1);
}

void TestPageFrame::rendersFixtureWithColouredCells()
{
    QFile file(testsupport::fixturePath(QStringLiteral("framework-widgets/pageframe.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
    Item root(QStringLiteral("configuration"), nullptr, description);
    Item* users = child(&root, "users");
    Item* settings = child(&root, "settings");
    QVERIFY(users && settings);

    Model model(users);
    Widget frame(false);
    frame.resize(560, 300);
    auto* table = new TablePage(&model);

    // The form page: widgets named after the items.
    auto* form = new QWidget;
    auto* general = new GroupBoxConnectable(form);
    general->setObjectName("general");
    auto* layout = new QFormLayout(general);
    auto* deviceName = new LineEditConnectable(general);
    deviceName->setObjectName("deviceName");
    auto* interval = new SpinBoxConnectable(general);
    interval->setObjectName("interval");
    auto* active = new CheckBoxConnectable(general);
    active->setObjectName("active");
    layout->addRow(QStringLiteral("Název"), deviceName);
    layout->addRow(QStringLiteral("Interval"), interval);
    layout->addRow(active);
    (new QVBoxLayout(form))->addWidget(general);
    ObjectsConnector connector;
    // Binding goes by object name, and the children of "general" are looked up inside that group
    // box, so all names and parents must be set before this call.
    QVERIFY(connector.connect(form, settings->children()));

    frame.addTab(table, users);
    frame.addTab(form, settings);
    frame.bindTabState(users);
    frame.bindTabState(settings);
    frame.bindState(&root);
    frame.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // Row 0 changed, row 1 over its byte limit.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("Pavel"), Qt::EditRole));
    // The text has 13 characters but 17 bytes in UTF-8, as four letters take two bytes each.
    // setData still returns true: a value that is too long is stored and marked, not refused.
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("Příliš dlouhé"), Qt::EditRole));
    // The page's own resizeColumns does nothing, so the columns are fitted to the new texts here,
    // before the cell rectangles are taken.
    table->resizeColumnsToContents();
    QCoreApplication::processEvents();

    const QImage tableImage = save(frame, QStringLiteral("pageframe-table.png"));
    // visualRect gives viewport coordinates, so the cells are cut out relative to the viewport and
    // not to the table.
    const QRect changedCell = table->visualRect(model.index(0, 0));
    const QRect invalidCell = table->visualRect(model.index(1, 0));
    const QRect plainCell = table->visualRect(model.index(2, 0));
    QWidget* viewport = table->viewport();
    // Each cell is checked for its own colour and for the absence of the other one. Row 2 was not
    // edited and must show neither.
    QVERIFY(countNear(cut(tableImage, &frame, viewport, changedCell), Qt::blue) > 10);
    QCOMPARE(countNear(cut(tableImage, &frame, viewport, changedCell), Qt::red), 0);
    QVERIFY(countNear(cut(tableImage, &frame, viewport, invalidCell), Qt::red) > 10);
    QCOMPARE(countNear(cut(tableImage, &frame, viewport, invalidCell), Qt::blue), 0);
    QCOMPARE(countNear(cut(tableImage, &frame, viewport, plainCell), Qt::blue), 0);
    QCOMPARE(countNear(cut(tableImage, &frame, viewport, plainCell), Qt::red), 0);

    // The tab shows the worst state of its page; Save follows the edits.
    QTabBar* bar = tabs(frame)->tabBar();
    // The table holds both a changed and an invalid row, and red wins as in tabColours.
    QCOMPARE(bar->tabTextColor(0), QColor(Qt::red));
    QCOMPARE(bar->tabTextColor(1), QColor(Qt::black));
    // Save is on although row 1 is invalid: the root carries a change as well, unlike the bare
    // Invalid state in saveAndDiscardFollowChanged.
    QVERIFY(part(frame, "saveButton")->isEnabled());
    QVERIFY(countNear(cut(tableImage, &frame, bar, bar->tabRect(0)), Qt::red) > 10);

    // The form page: a changed spin box turns blue, and its tab with it.
    tabs(frame)->setCurrentIndex(1);
    // The qualified name calls Qt's own setter, which emits valueChanged for a new value as an
    // edit by the user would. The item is then expected to hold 12.
    interval->QSpinBox::setValue(12);
    QCoreApplication::processEvents();
    const QImage formImage = save(frame, QStringLiteral("pageframe-form.png"));
    QCOMPARE(child(child(settings, "general"), "interval")->value(), QVariant(12));
    QCOMPARE(bar->tabTextColor(1), QColor(Qt::blue));
    QVERIFY(countNear(cut(formImage, &frame, interval, interval->rect()), Qt::blue) > 5);
    // Also inside a group box whose own state sheet re-styles its children.
    QVERIFY(interval->findChild<QLineEdit*>()->font().bold());
    // The neighbour in the same group box was not edited, so the blue must stay with the spin box.
    QCOMPARE(countNear(cut(formImage, &frame, deviceName, deviceName->rect()), Qt::blue), 0);
    QCOMPARE(deviceName->text(), QStringLiteral("Kotelna"));
    QVERIFY(active->isChecked());
}

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the class.
MORVANE_TEST_MAIN(TestPageFrame)
#include "tst_pageframe.moc"
