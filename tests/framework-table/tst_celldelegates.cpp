/*
 * Checks how cell delegates paint, react to mouse and keys, and open and commit editors. Many
 * tests call a delegate directly with a made-up cell geometry and a small standard model, which
 * allows event sequences a view would rarely produce. Others show a real view and click or type
 * into it, so that the view's own routing of events and its editor handling take part. Every test
 * builds its own model and delegates, so a press or a reported value that a delegate remembers
 * does not leak from one test into the next.
 */
#include "checkboxdelegate.h"
#include "comboboxconnectable.h"
#include "comboboxdelegate.h"
#include "item.h"
#include "lineeditconnectable.h"
#include "lineeditdelegate.h"
#include "model.h"
#include "pushbuttondelegate.h"
#include "sortfilterproxymodel.h"
#include "spinboxdelegate.h"
#include "tablehelpers.h"
#include "testenvironment.h"
#include "textboxwithbuttondelegate.h"
#include "timeeditdelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

using namespace Framework;
using tablehelpers::near;

namespace {

// The cell size behind the pixel positions below. Several are written as plain numbers, such as
// column 50 for the middle and row 19 for the last line, so a change here means changing those
// too.
const int CellWidth = 100;
const int CellHeight = 20;

// Stacks the rows from the top in a single column: row 2 covers y 40 to 59. The state says enabled
// for any row, even one the model disables, so a delegate that ignores disabled cells has to learn
// it from the model.
QStyleOptionViewItem optionFor(int row)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, row * CellHeight, CellWidth, CellHeight);
    option.state = QStyle::State_Enabled;
    return option;
}

// Sends one mouse event of the given type at a point of a cell to a delegate.
bool mouse(QAbstractItemDelegate* delegate, QAbstractItemModel* model, QEvent::Type type, int row,
           QPoint offset = QPoint(CellWidth / 2, CellHeight / 2), Qt::MouseButton button = Qt::LeftButton)
{
    // The offset counts from the cell's own corner, so the default point is (50, 10) in row 0 and
    // (50, 30) in row 1. No view stands between, so the delegate gets the event whatever row it
    // was pressed on before.
    const QStyleOptionViewItem option = optionFor(row);
    QMouseEvent event(type, option.rect.topLeft() + offset, button, button, Qt::NoModifier);
    // The result is the delegate's own answer, true when it used the event. The call goes through
    // the abstract base, where editorEvent is public whatever access an override has.
    return delegate->editorEvent(&event, model, option, model->index(row, 0));
}

// A model of bool cells, one per row, all enabled but the last.
std::unique_ptr<QStandardItemModel> boolModel(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 1);
    for (int row = 0; row < rows; ++row) {
        // The model takes ownership of the item in setItem.
        auto* cell = new QStandardItem;
        cell->setData(false, Qt::EditRole);
        // With three rows this disables row 2, with two rows row 1. The click tests count on that
        // place.
        cell->setEnabled(row < rows - 1);
        model->setItem(row, 0, cell);
    }
    return model;
}

// Renders a single cell into an image of its own. The cell is drawn at the origin whatever row the
// index has, and the white fill lets a test tell untouched pixels from painted ones.
QImage paintCell(const QAbstractItemDelegate& delegate, const QModelIndex& index, QStyle::State state,
                 bool backgroundOnly = false)
{
    QImage image(CellWidth, CellHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option = optionFor(0);
    // Replaces the enabled state set by optionFor, so a caller has to pass State_Enabled itself
    // along with anything else.
    option.state = state;
    // The background path casts without a check: the delegate passed in must be a
    // StyledItemDelegate.
    if (backgroundOnly)
        static_cast<const StyledItemDelegate&>(delegate).paintBackground(&painter, option, index);
    else
        delegate.paint(&painter, option, index);
    return image;
}

using Steps = QList<QPair<QEvent::Type, int>>; // event and row

} // namespace

// QtTest runs the private slots in the order declared here, and a slot with a _data partner once
// for each row that partner adds.
class TestCellDelegates : public QObject
{
    Q_OBJECT
private slots:
    void background();
    void checkBoxClicks_data();
    void checkBoxClicks();
    void checkBoxKeysAndDisabledCells();
    void checkBoxThroughView();
    void checkBoxReportsStatesOnPaint();
    void pushButtonClicks_data();
    void pushButtonClicks();
    void resetButton();
    void buttonPressEndsAwayFromTheCell_data();
    void buttonPressEndsAwayFromTheCell();
    void resetButtonToolTip();
    void spinBoxAndDurationTexts();
    void elide_data();
    void elide();
    void textCellPaintEnds();
    void editorsBoundAfterDoubleClick_data();
    void editorsBoundAfterDoubleClick();
    void committedTextReachesTheSelection();
    void typedEditSurvivesTheCommit_data();
    void typedEditSurvivesTheCommit();
    void keyboardEditorsStartFromTheCell();
    void choiceCells();
};

void TestCellDelegates::background()
{
    // Row 0 has a yellow background and visible text; row 1 carries the HideText flag and serves
    // the last check alone.
    QStandardItemModel model(2, 1);
    model.setData(model.index(1, 0), int(Item::HideText), Model::FlagsRole);
    model.setData(model.index(0, 0), QColor(Qt::yellow), Qt::BackgroundRole);
    StyledItemDelegate delegate;

    // Background colour only.
    QImage image = paintCell(delegate, model.index(0, 0), QStyle::State_Enabled, true);
    QCOMPARE(image.pixelColor(50, 10), QColor(Qt::yellow));

    // Selected: the three stops of the vertical gradient, over the background.
    image = paintCell(delegate, model.index(0, 0), QStyle::State_Enabled | QStyle::State_Selected, true);
    // Rows 0, 9 and 19 are the top, middle and bottom of the 20 pixel high cell. Pixels lie close
    // to the gradient's stops but not exactly on them, hence the tolerances.
    QVERIFY2(near(image.pixelColor(50, 0), StyledItemDelegate::selectionTop(), 6),
             qPrintable(image.pixelColor(50, 0).name()));
    QVERIFY2(near(image.pixelColor(50, 9), StyledItemDelegate::selectionMiddle(), 3),
             qPrintable(image.pixelColor(50, 9).name()));
    QVERIFY2(near(image.pixelColor(50, 19), StyledItemDelegate::selectionBottom(), 3),
             qPrintable(image.pixelColor(50, 19).name()));

    // Focus: a dotted frame one pixel inside the cell, nothing on the cell's own edge.
    image = paintCell(delegate, model.index(0, 0), QStyle::State_Enabled | QStyle::State_HasFocus, true);
    int dark = 0;
    for (int x = 1; x < CellWidth - 2; ++x)
        dark += image.pixelColor(x, 1).lightness() < 60 ? 1 : 0;
    QVERIFY2(dark > CellWidth / 4 && dark < CellWidth * 3 / 4, qPrintable(QString::number(dark)));
    // The outermost line and the right edge must still show the plain background, which fails if
    // the frame is drawn on the cell's rectangle itself.
    for (int x = 0; x < CellWidth; ++x)
        QCOMPARE(image.pixelColor(x, 0), QColor(Qt::yellow));
    QCOMPARE(image.pixelColor(CellWidth - 1, 10), QColor(Qt::yellow));

    // Hidden text: the caller is told to draw no content.
    QPainter painter(&image);
    // Here the return value counts, not the picture: true asks the caller to go on with the
    // content, false tells it to stop after the background.
    QVERIFY(delegate.paintBackground(&painter, optionFor(0), model.index(0, 0)));
    QVERIFY(!delegate.paintBackground(&painter, optionFor(0), model.index(1, 0)));
}

void TestCellDelegates::checkBoxClicks_data()
{
    // The steps run in order against boolModel(3), where both checked rows start false and row 2
    // is disabled.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<bool>>("states"); // rows 0 and 1 afterwards

    const auto P = QEvent::MouseButtonPress;
    const auto R = QEvent::MouseButtonRelease;
    const auto D = QEvent::MouseButtonDblClick;
    QTest::newRow("click") << Steps{{P, 0}, {R, 0}} << QList<bool>{true, false};
    QTest::newRow("press one, release other") << Steps{{P, 0}, {R, 1}} << QList<bool>{false, false};
    QTest::newRow("two cells, one click each")
        << Steps{{P, 0}, {R, 0}, {P, 1}, {R, 1}} << QList<bool>{true, true};
    QTest::newRow("release without press") << Steps{{R, 0}} << QList<bool>{false, false};
    // In a double click the second press arrives as a double-click event. It has to count as a
    // press, so that the release after it toggles again: false, true, false.
    QTest::newRow("double click toggles twice")
        << Steps{{P, 0}, {R, 0}, {D, 0}, {R, 0}} << QList<bool>{false, false};
    // The release on row 1 ends the press on row 0 without a toggle. Nothing may be left over from
    // it: the click that follows toggles row 1 once and leaves row 0 alone.
    QTest::newRow("stray release, then click")
        << Steps{{P, 0}, {R, 1}, {P, 1}, {R, 1}} << QList<bool>{false, true};
    QTest::newRow("disabled row ignored") << Steps{{P, 2}, {R, 2}} << QList<bool>{false, false};
}

void TestCellDelegates::checkBoxClicks()
{
    QFETCH(Steps, steps);
    QFETCH(QList<bool>, states);
    auto model = boolModel(3);
    CheckBoxDelegate delegate;
    QSignalSpy checked(&delegate, &CheckBoxDelegate::checked);
    // Toggles are counted from the model, by comparing the step's row before and after the event,
    // and then matched with the number of signals. The double click ends where it began, yet
    // counts two.
    int toggles = 0;
    for (const auto& step : steps) {
        const bool before = model->index(step.second, 0).data(Qt::EditRole).toBool();
        mouse(&delegate, model.get(), step.first, step.second);
        toggles += model->index(step.second, 0).data(Qt::EditRole).toBool() != before ? 1 : 0;
    }
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), states.at(0));
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toBool(), states.at(1));
    // Row 2 is the disabled one and stays false in all the sequences.
    QCOMPARE(model->index(2, 0).data(Qt::EditRole).toBool(), false);
    // Each toggle reports the row's state from before it.
    QCOMPARE(checked.count(), toggles);
    // A right-button release never toggles.
    mouse(&delegate, model.get(), QEvent::MouseButtonPress, 0);
    // The left press just before it is on the same cell, so the button is what makes this release
    // fail to count.
    QVERIFY(!mouse(&delegate, model.get(), QEvent::MouseButtonRelease, 0, QPoint(5, 5), Qt::RightButton));
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), states.at(0));
}

void TestCellDelegates::checkBoxKeysAndDisabledCells()
{
    auto model = boolModel(2);
    CheckBoxDelegate delegate;
    // editorEvent is public in the abstract base, so calling through it works whatever access the
    // delegate's override has.
    QAbstractItemDelegate* base = &delegate;
    QSignalSpy checked(&delegate, &CheckBoxDelegate::checked);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QVERIFY(base->editorEvent(&space, model.get(), optionFor(0), model->index(0, 0)));
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), true);
    // The signal carries the row and the state before the toggle: the cell is true by now, but
    // false is reported. Taking the entry also empties the spy.
    QCOMPARE(checked.takeFirst(), (QList<QVariant>{0, false}));

    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QVERIFY(!base->editorEvent(&other, model.get(), optionFor(0), model->index(0, 0)));
    // Row 1 is the disabled last row. The option still claims it is enabled, so the refusal comes
    // from the model's flags.
    QVERIFY(!base->editorEvent(&space, model.get(), optionFor(1), model->index(1, 0)));
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toBool(), false);

    // A hidden check box still toggles.
    model->setData(model->index(0, 0), int(Item::HideText), Model::FlagsRole);
    // The cell was true since the first key press, so this toggle brings it back to false.
    QVERIFY(base->editorEvent(&space, model.get(), optionFor(0), model->index(0, 0)));
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), false);
}

void TestCellDelegates::checkBoxThroughView()
{
    auto model = boolModel(3);
    QTableView view;
    view.setModel(model.get());
    // A view does not take ownership of its delegates; the parent given here deletes this one.
    auto* delegate = new CheckBoxDelegate(&view);
    view.setItemDelegateForColumn(0, delegate);
    view.resize(300, 200);
    view.show();
    // Cell positions are read after the window is up, when the view has its final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // visualRect gives viewport coordinates, which is why the mouse events below are sent to the
    // viewport and not to the view.
    const QPoint first = view.visualRect(model->index(0, 0)).center();
    const QPoint second = view.visualRect(model->index(1, 0)).center();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), true);
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toBool(), true);

    // Both cells are true after the two clicks. A press on one and a release on the other is a
    // click on neither, so both must stay true.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toBool(), true);
    QCOMPARE(model->index(1, 0).data(Qt::EditRole).toBool(), true);
}

void TestCellDelegates::checkBoxReportsStatesOnPaint()
{
    auto model = boolModel(2);
    CheckBoxDelegate delegate;
    QSignalSpy checked(&delegate, &CheckBoxDelegate::checked);
    // Painting reports a cell's state when it differs from the one last reported for it. The first
    // paint reports false, the repaint nothing, and after the change to true the next paint
    // reports once more.
    paintCell(delegate, model->index(0, 0), QStyle::State_Enabled);
    paintCell(delegate, model->index(0, 0), QStyle::State_Enabled);
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.takeFirst(), (QList<QVariant>{0, false}));
    model->setData(model->index(0, 0), true, Qt::EditRole);
    paintCell(delegate, model->index(0, 0), QStyle::State_Enabled);
    QCOMPARE(checked.takeFirst(), (QList<QVariant>{0, true}));
    // A cell without a value draws and reports nothing.
    model->setData(model->index(1, 0), QVariant(), Qt::EditRole);
    // Row 1 has not been painted before, so a signal for it would be a first report. The spy was
    // emptied by the takeFirst calls, so 0 means this paint added none.
    paintCell(delegate, model->index(1, 0), QStyle::State_Enabled);
    QCOMPARE(checked.count(), 0);
}

void TestCellDelegates::pushButtonClicks_data()
{
    // The expected rows are those passed to buttonPressed, in the order of the signals; an empty
    // list means no click was recognised.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("rows");

    const auto P = QEvent::MouseButtonPress;
    const auto R = QEvent::MouseButtonRelease;
    QTest::newRow("click") << Steps{{P, 0}, {R, 0}} << QList<int>{0};
    QTest::newRow("press one, release other") << Steps{{P, 0}, {R, 1}} << QList<int>{};
    QTest::newRow("release without press") << Steps{{R, 1}} << QList<int>{};
    QTest::newRow("stray release, then click") << Steps{{P, 0}, {R, 1}, {P, 1}, {R, 1}} << QList<int>{1};
    // The release after the first press never arrives. The second press must replace the first, so
    // the release on row 1 fires for row 1 and not for row 0.
    QTest::newRow("press lost, then click") << Steps{{P, 0}, {P, 1}, {R, 1}} << QList<int>{1};
    QTest::newRow("disabled row") << Steps{{P, 2}, {R, 2}} << QList<int>{};
}

void TestCellDelegates::pushButtonClicks()
{
    QFETCH(Steps, steps);
    QFETCH(QList<int>, rows);
    // As with the check boxes, row 2 of the three is disabled and must not fire.
    auto model = boolModel(3);
    PushButtonDelegate delegate;
    QSignalSpy pressed(&delegate, &PushButtonDelegate::buttonPressed);
    for (const auto& step : steps)
        mouse(&delegate, model.get(), step.first, step.second);
    // Comparing whole lists catches a missing signal, an extra one and a wrong row alike.
    QList<int> fired;
    for (const auto& args : pressed)
        fired << args.at(0).toInt();
    QCOMPARE(fired, rows);
}

void TestCellDelegates::resetButton()
{
    auto model = boolModel(3);
    TextBoxWithButtonDelegate delegate;
    QSignalSpy pressed(&delegate, &TextBoxWithButtonDelegate::buttonPressed);
    // The button is a square as wide as the cell is high, at the right end: x 80 to 99 here. The
    // two points are (90, 10) inside it and (10, 10) over the text.
    const QPoint inButton(CellWidth - CellHeight / 2, CellHeight / 2);
    const QPoint inText(10, CellHeight / 2);

    QCOMPARE(TextBoxWithButtonDelegate::buttonRect(QRect(0, 0, CellWidth, CellHeight)),
             QRect(CellWidth - CellHeight, 0, CellHeight, CellHeight));

    // Outside the button the delegate reports the events as unused, which leaves them to the
    // view's normal handling.
    QVERIFY(!mouse(&delegate, model.get(), QEvent::MouseButtonPress, 0, inText));
    QVERIFY(!mouse(&delegate, model.get(), QEvent::MouseButtonRelease, 0, inText));
    QCOMPARE(pressed.count(), 0);

    QVERIFY(mouse(&delegate, model.get(), QEvent::MouseButtonPress, 0, inButton));
    QVERIFY(mouse(&delegate, model.get(), QEvent::MouseButtonRelease, 0, inButton));
    QCOMPARE(pressed.takeFirst(), QList<QVariant>{0});

    // A release on another row resets nothing, and the next click still works.
    mouse(&delegate, model.get(), QEvent::MouseButtonPress, 0, inButton);
    mouse(&delegate, model.get(), QEvent::MouseButtonRelease, 1, inButton);
    QCOMPARE(pressed.count(), 0);
    // Two presses with no release between them, as when a release was lost, must still leave row 1
    // ready for the release that follows.
    mouse(&delegate, model.get(), QEvent::MouseButtonPress, 1, inButton);
    mouse(&delegate, model.get(), QEvent::MouseButtonPress, 1, inButton);
    mouse(&delegate, model.get(), QEvent::MouseButtonRelease, 1, inButton);
    QCOMPARE(pressed.takeFirst(), QList<QVariant>{1});

    // The painted button carries the reset image.
    const QImage image = paintCell(delegate, model->index(0, 0), QStyle::State_Enabled);
    QVERIFY(image.pixelColor(CellWidth - CellHeight / 2, CellHeight / 2) != QColor(Qt::white));
}

void TestCellDelegates::buttonPressEndsAwayFromTheCell_data()
{
    // Two kinds of button times three endings give six rows. The test compares these ending texts
    // literally, and one it does not recognise runs as the release below the rows, so both places
    // have to change together.
    QTest::addColumn<bool>("resetButton");
    QTest::addColumn<QString>("ending");
    for (bool reset : {false, true}) {
        const char* kind = reset ? "reset button" : "push button";
        for (const char* ending : {"release over another column", "release below the rows", "mouse leaves"})
            QTest::addRow("%s, %s", kind, ending) << reset << QString::fromLatin1(ending);
    }
}

void TestCellDelegates::buttonPressEndsAwayFromTheCell()
{
    // A real view hands a release only to the delegate of the cell under the mouse.
    QFETCH(bool, resetButton);
    QFETCH(QString, ending);
    // The second column keeps the view's default delegate, so a release there does not land on a
    // cell of the delegate under test.
    QStandardItemModel model(2, 2);
    model.setData(model.index(0, 0), QStringLiteral("Test"));
    QTableView view;
    view.setModel(&model);
    // Without selection or focus marks, pictures of the cell differ just by how the button is
    // drawn, and can be compared whole.
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setFocusPolicy(Qt::NoFocus);
    // The cast gives both branches a common type, since the two delegate classes are otherwise
    // unrelated pointers to the compiler.
    StyledItemDelegate* delegate =
        resetButton ? static_cast<StyledItemDelegate*>(new TextBoxWithButtonDelegate(&view))
                    : new PushButtonDelegate(&view);
    view.setItemDelegateForColumn(0, delegate);
    // The pointer has the base type, while buttonPressed(int) belongs to the two button classes.
    // The signal is therefore named by its text and looked up at run time.
    QSignalSpy pressed(delegate, SIGNAL(buttonPressed(int)));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget* viewport = view.viewport();
    const QRect cell = view.visualRect(model.index(0, 0));
    // The reset button fills a square at the right end of the cell, so its middle lies half a cell
    // height in from the right; a push button is hit at the cell's centre.
    const QPoint onButton =
        resetButton ? QPoint(cell.right() - cell.height() / 2, cell.center().y()) : cell.center();
    auto look = [&] { return viewport->grab(cell).toImage(); };

    QTest::mouseClick(viewport, Qt::LeftButton, {}, onButton);
    QCOMPARE(pressed.count(), 1);
    // The reference picture is taken after a complete click, with the button up again.
    const QImage released = look();
    QTest::mousePress(viewport, Qt::LeftButton, {}, onButton);
    // Without this difference, the later comparison with the released picture would prove nothing.
    QVERIFY(look() != released); // drawn pressed

    if (ending == QLatin1String("mouse leaves")) {
        // Sent straight to the viewport with no release at all, so the leaving alone has to end
        // the press.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(viewport, &leave);
    } else {
        // Cell (1, 1) belongs to another delegate. The other point, 5 pixels above the viewport's
        // lower edge, lies below the two rows, where there is no cell.
        const QPoint elsewhere = ending == QLatin1String("release over another column")
                                     ? view.visualRect(model.index(1, 1)).center()
                                     : QPoint(cell.center().x(), viewport->height() - 5);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, elsewhere);
    }
    // The button must be drawn up again and no click may be counted, although the delegate itself
    // got no release on its cell.
    QCOMPARE(look(), released);
    QCOMPARE(pressed.count(), 1);

    // A release on the cell without a press on it is no click; a whole click still is.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onButton);
    QCOMPARE(pressed.count(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onButton);
    QCOMPARE(pressed.count(), 2);
}

void TestCellDelegates::resetButtonToolTip()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Vynulovat čítač"), Qt::ToolTipRole);
    QTableView view;
    view.setModel(&model);
    TextBoxWithButtonDelegate delegate;
    const QStyleOptionViewItem option = optionFor(0);
    // (95, 10) lies within the button, which covers x 80 to 99; the first event at (10, 10) is
    // over the text and must be left unused.
    const QPoint inButton(CellWidth - 5, 10);

    QHelpEvent elsewhere(QEvent::ToolTip, QPoint(10, 10), QPoint(10, 10));
    QVERIFY(!delegate.helpEvent(&elsewhere, &view, option, model.index(0, 0)));
    QHelpEvent onButton(QEvent::ToolTip, inButton, inButton);
    QVERIFY(delegate.helpEvent(&onButton, &view, option, model.index(0, 0)));
    // The text comes from the cell's ToolTipRole.
    QCOMPARE(QToolTip::text(), QStringLiteral("Vynulovat čítač"));
    // The tool tip is shared by the whole application, so it is taken down before the next test.
    QToolTip::hideText();
}

void TestCellDelegates::spinBoxAndDurationTexts()
{
    // Zero, no value and an empty text all read as "Ne"; other numbers appear as they are.
    QCOMPARE(SpinBoxDelegate::displayText(0), QStringLiteral("Ne"));
    QCOMPARE(SpinBoxDelegate::displayText(QVariant()), QStringLiteral("Ne"));
    QCOMPARE(SpinBoxDelegate::displayText(QString()), QStringLiteral("Ne"));
    QCOMPARE(SpinBoxDelegate::displayText(7), QStringLiteral("7"));

    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), 90000, Qt::DisplayRole);
    // The maximum is 99:59:59.9 in milliseconds, and the value 90000 is 1 minute 30 seconds. With
    // a step of 1000 the text stops at the seconds; a step of 100 adds a digit for the tenths.
    model.setData(model.index(0, 0), qint64(359999900), Model::MaximumRole);
    model.setData(model.index(0, 0), qint64(0), Model::MinimumRole);
    QCOMPARE(TimeEditDelegate(1000, false).cellText(model.index(0, 0)), QStringLiteral("00:01:30"));
    QCOMPARE(TimeEditDelegate(100, false).cellText(model.index(0, 0)), QStringLiteral("00:01:30:0"));

    // The spin box editor takes the cell's limits and shows "Ne" at the minimum.
    auto table = tablehelpers::makeTable();
    Model tableModel(table.get());
    SpinBoxDelegate spin;
    QWidget parent;
    // Row 3 of the count column, which makeTable limits to 0 to 10 and starts at 0. That start
    // value is the minimum, so the editor shows "Ne" once it has the cell's data.
    const QModelIndex count = tableModel.index(3, 2);
    QScopedPointer<QWidget> editor(spin.createEditor(&parent, optionFor(0), count));
    auto* spinBox = qobject_cast<QSpinBox*>(editor.data());
    QVERIFY(spinBox);
    QCOMPARE(spinBox->maximum(), 10);
    QCOMPARE(spinBox->minimum(), 0);
    spin.setEditorData(spinBox, count);
    QCOMPARE(spinBox->text(), QStringLiteral("Ne"));
    spinBox->setValue(4);
    spin.setModelData(spinBox, &tableModel, count);
    // Model's own data, setData and item overloads take the column first and then the row: (2, 3)
    // is the same cell as index(3, 2).
    QCOMPARE(tableModel.data(2, 3, Qt::EditRole).toInt(), 4);
}

void TestCellDelegates::elide_data()
{
    // An unshortened row expects its text back unchanged, even where it is wider than the space
    // given, as in the 4 pixel row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortened");

    QTest::newRow("fits") << QStringLiteral("abc") << 200 << false;
    QTest::newRow("long text in 52 px") << QString(40, QLatin1Char('m')) << 52 << true;
    QTest::newRow("narrow rectangle left alone") << QString(40, QLatin1Char('m')) << 4 << false;
    QTest::newRow("one character never shortened") << QStringLiteral("W") << 6 << false;
    QTest::newRow("two characters never shortened") << QStringLiteral("WW") << 6 << false;
    QTest::newRow("empty") << QString() << 50 << false;
}

void TestCellDelegates::elide()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, shortened);
    // The default font differs between machines, so the test checks relations between widths and
    // not a fixed result.
    const QFontMetrics metrics(QFont{});
    const QString result = LineEditDelegate::elide(text, metrics, width);
    if (!shortened) {
        QCOMPARE(result, text);
        return;
    }
    QVERIFY(result.endsWith(QLatin1String("...")));
    // If the result were "mm...", 5 characters long, chopped(3) would be the kept "mm", and left(5
    // - 2) below the next candidate "mmm". The dots on their own are accepted even when they are
    // wider than the space.
    QVERIFY(text.startsWith(result.chopped(3)));
    QVERIFY(metrics.horizontalAdvance(result) <= width || result == QLatin1String("..."));
    // Only as short as needed: one more character would not fit.
    QVERIFY(metrics.horizontalAdvance(text.left(result.size() - 2) + QLatin1String("...")) > width);
}

void TestCellDelegates::textCellPaintEnds()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QString(40, QLatin1Char('m')));
    model.setData(model.index(0, 0), QColor(Qt::red), Qt::ForegroundRole);
    LineEditDelegate delegate;
    // Two 4 pixel margins leave 52, 4, -1 and -7 pixels for the text. Painting has to come to an
    // end even when there is no room at all, and the red text would show if it ran into the
    // checked edges.
    for (int width : {60, 12, 7, 1}) {
        QImage image(width, CellHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        delegate.paint(&painter, option, model.index(0, 0));
        // The painter must let go of the image before its pixels are read.
        painter.end();
        // Nothing drawn in the 4-pixel margins.
        for (int y = 0; y < CellHeight; ++y) {
            QCOMPARE(image.pixelColor(0, y), QColor(Qt::white));
            QCOMPARE(image.pixelColor(width - 1, y), QColor(Qt::white));
        }
    }
}

void TestCellDelegates::editorsBoundAfterDoubleClick_data()
{
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("model") << false;
    QTest::newRow("sorting proxy") << true;
}

void TestCellDelegates::editorsBoundAfterDoubleClick()
{
    QFETCH(bool, throughProxy);
    auto table = tablehelpers::makeTable();
    Model model(table.get());
    for (int row = 0; row < 8; ++row) {
        // Names rise with the row while counts fall from 7 to 0, so sorting by count turns the
        // order round. Source row 6 has count 1 and appears as proxy row 1, which makes a mix-up
        // of the two row numbers visible.
        model.setData(0, row, QStringLiteral("jméno %1").arg(row), Model::StoredValueRole);
        model.setData(2, row, 7 - row, Model::StoredValueRole);
    }
    SortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.sort(2);
    QAbstractItemModel* shown = throughProxy ? static_cast<QAbstractItemModel*>(&proxy) : &model;
    const int sourceRow = 6;
    const QModelIndex text =
        throughProxy ? proxy.mapFromSource(model.index(sourceRow, 0)) : model.index(sourceRow, 0);
    const QModelIndex choice = text.sibling(text.row(), 2);
    // Confirms that the index, from either model, points at source row 6 before the editors are
    // tested with it.
    QCOMPARE(text.data().toString(), QStringLiteral("jméno 6"));

    LineEditDelegate lineDelegate(QStringLiteral("^[a-zé 0-9]*$"));
    ComboBoxDelegate comboDelegate({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Declared before the scoped editors so that it is destroyed after them. The other way round,
    // it would delete them as its children and the scoped pointers would delete them again.
    QWidget parent;

    // No double click yet: unbound editors, empty until the view gives them the cell (setEditorData).
    QScopedPointer<QWidget> editor(lineDelegate.createEditor(&parent, optionFor(0), text));
    auto* lineEdit = qobject_cast<LineEditConnectable*>(editor.data());
    QVERIFY(lineEdit);
    // An editor is bound when its item is set. Until then it knows the delegate's settings, such
    // as the expression or the three choices, but nothing of the cell.
    QVERIFY(!lineEdit->item);
    QVERIFY(lineEdit->text().isEmpty());
    QCOMPARE(lineEdit->regularExpression(), QStringLiteral("^[a-zé 0-9]*$"));
    QScopedPointer<QWidget> comboEditor(comboDelegate.createEditor(&parent, optionFor(0), choice));
    auto* combo = qobject_cast<ComboBoxConnectable*>(comboEditor.data());
    QVERIFY(combo && !combo->item);
    QCOMPARE(combo->count(), 3);

    // One double click anywhere in the column: later editors are bound to the cell's item.
    for (QAbstractItemDelegate* delegate : {static_cast<QAbstractItemDelegate*>(&lineDelegate),
                                            static_cast<QAbstractItemDelegate*>(&comboDelegate)}) {
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
        // The click is on cell (0, 0), not on the cells edited below, and for the combo box not
        // even in its column. The answer is false, so the view is still free to open an editor.
        QVERIFY(!delegate->editorEvent(&doubleClick, shown, optionFor(0), shown->index(0, 0)));
    }
    editor.reset(lineDelegate.createEditor(&parent, optionFor(0), text));
    lineEdit = qobject_cast<LineEditConnectable*>(editor.data());
    // The item must be the one in source row 6 even through the proxy; taking the proxy's row
    // number unmapped would give the item in row 1. The text is there at once, without
    // setEditorData.
    QCOMPARE(lineEdit->item, model.item(0, sourceRow));
    QCOMPARE(lineEdit->text(), QStringLiteral("jméno 6"));
    comboEditor.reset(comboDelegate.createEditor(&parent, optionFor(0), choice));
    combo = qobject_cast<ComboBoxConnectable*>(comboEditor.data());
    QCOMPARE(combo->item, model.item(2, sourceRow));

    // The committed choice is the combo's position.
    combo->setCurrentIndex(2);
    comboDelegate.setModelData(combo, shown, choice);
    // The cell held 1 before, so the 2 can only come from the choice made here.
    QCOMPARE(model.data(2, sourceRow, Qt::EditRole).toInt(), 2);

    // The view now shows another model (a page switching to its history, say): an editor
    // opened there by the edit key must not edit the first model's item at the same place.
    auto otherTable = tablehelpers::makeTable();
    Model other(otherTable.get());
    // Same position, same table layout, but another model. A binding decided by position alone
    // would reach into the first table from here.
    const QModelIndex otherCell = other.index(text.row(), 0);
    editor.reset(lineDelegate.createEditor(&parent, optionFor(0), otherCell));
    lineEdit = qobject_cast<LineEditConnectable*>(editor.data());
    QVERIFY(!lineEdit->item);
    comboEditor.reset(comboDelegate.createEditor(&parent, optionFor(0), other.index(text.row(), 2)));
    QVERIFY(!qobject_cast<ComboBoxConnectable*>(comboEditor.data())->item);
}

void TestCellDelegates::committedTextReachesTheSelection()
{
    auto table = tablehelpers::makeTable();
    Model model(table.get());
    // Row 1 keeps its default "x" and row 2 gets another text, so a spread to the selection shows
    // in row 2.
    model.setData(0, 2, QStringLiteral("jiný"), Model::StoredValueRole);
    tablehelpers::Table view(&model);
    auto* delegate = new LineEditDelegate(&view);
    view.setItemDelegateForColumn(0, delegate);
    view.selectionModel()->select(QItemSelection(model.index(1, 0), model.index(2, 2)),
                                  QItemSelectionModel::Select);

    // Committing an editor whose text equals the cell's value still spreads it.
    QLineEdit editor;
    editor.setText(QStringLiteral("x"));
    // Row 1 already holds "x", so a commit that stopped at an unchanged value would leave "jiný"
    // in row 2.
    delegate->setModelData(&editor, &model, model.index(1, 0));
    QCOMPARE(model.data(0, 1, Qt::EditRole).toString(), QStringLiteral("x"));
    QCOMPARE(model.data(0, 2, Qt::EditRole).toString(), QStringLiteral("x"));
    // Another kind of editor writes nothing.
    QSpinBox other;
    // Row 3 must keep its default "x": the delegate takes text from line edits and ignores the
    // spin box.
    delegate->setModelData(&other, &model, model.index(3, 0));
    QCOMPARE(model.data(0, 3, Qt::EditRole).toString(), QStringLiteral("x"));
}

void TestCellDelegates::typedEditSurvivesTheCommit_data()
{
    // The edited cell is always in row 2, which the second case includes in its selection.
    QTest::addColumn<QList<int>>("selected"); // rows selected before the edit
    QTest::newRow("single cell") << QList<int>{};
    QTest::newRow("three selected rows") << QList<int>{1, 2, 4};
}

// The real path: double click a text cell, type, press Enter. The bound editor writes the
// item as it goes; the commit must neither lose the text nor miss a selected row.
void TestCellDelegates::typedEditSurvivesTheCommit()
{
    QFETCH(QList<int>, selected);
    auto table = tablehelpers::makeTable();
    Model model(table.get());
    tablehelpers::Table view(&model);
    view.setItemDelegateForColumn(0, new LineEditDelegate(&view));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    const QModelIndex cell = model.index(2, 0);
    const QPoint centre = view.visualRect(cell).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
    // The rows are selected after the click, since a plain click would replace the selection. They
    // must also survive the double click below, or rows 1 and 4 would miss the text.
    for (int row : selected)
        view.selectionModel()->select(QItemSelection(model.index(row, 0), model.index(row, 2)),
                                      QItemSelectionModel::Select);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    // The double click both binds the delegate and opens the editor, so this first editor already
    // has its item.
    auto* editor = qobject_cast<LineEditConnectable*>(view.indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->item, model.item(0, 2));
    // Typing then replaces the old "x" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("novy"));
    // The item has the new text before Enter is pressed. At the commit the edited cell therefore
    // shows no difference, and the selected rows must still be filled.
    QCOMPARE(model.data(0, 2, Qt::EditRole).toString(), QStringLiteral("novy"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    QCOMPARE(model.data(0, 2, Qt::EditRole).toString(), QStringLiteral("novy"));
    for (int row = 0; row < 8; ++row) {
        // Rows outside the selection keep the default "x", which shows that the commit did not
        // spread too far.
        const bool copied = row == 2 || selected.contains(row);
        QCOMPARE(model.data(0, row, Qt::EditRole).toString(),
                 copied ? QStringLiteral("novy") : QStringLiteral("x"));
    }
}

// Editors opened from the keyboard before any double click are not bound to their items: the
// edit key, and Enter that opens the next row's editor. Each must show the cell's value, so that
// committing it (Enter, a click elsewhere) leaves an untouched cell as it was.
void TestCellDelegates::keyboardEditorsStartFromTheCell()
{
    auto table = tablehelpers::makeTable();
    Model model(table.get());
    for (int row = 0; row < 8; ++row) {
        model.setData(0, row, QStringLiteral("jméno %1").arg(row), Model::StoredValueRole);
        // Row 1 gets 6 and row 2 gets 5: no two rows share a value, so an editor showing the wrong
        // row is noticed.
        model.setData(2, row, 7 - row, Model::StoredValueRole);
    }
    tablehelpers::Table view(&model);
    view.setItemDelegateForColumn(0, new LineEditDelegate(&view));
    QStringList choices;
    // Eight choices make all the stored values, 0 to 7, valid positions in the list.
    for (int n = 0; n < 8; ++n)
        choices << QStringLiteral("volba %1").arg(n);
    view.setItemDelegateForColumn(2, new ComboBoxDelegate(choices, &view));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.setCurrentIndex(model.index(2, 0));
    // F2 opens the editor without any mouse event, so the delegate has seen no double click and
    // the editor is not bound.
    QTest::keyClick(view.viewport(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(model.index(2, 0)));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("jméno 2"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("novy"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Enter opened the next row's editor; Enter again commits it untouched.
    editor = qobject_cast<QLineEdit*>(view.indexWidget(model.index(3, 0)));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("jméno 3"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The second Enter may move on to row 4 as the first did to row 3, so an editor still open is
    // closed here and row 4 is checked too.
    view.closeOpenEditor(true);
    QCOMPARE(model.data(0, 2, Qt::EditRole).toString(), QStringLiteral("novy"));
    QCOMPARE(model.data(0, 3, Qt::EditRole).toString(), QStringLiteral("jméno 3"));
    QCOMPARE(model.data(0, 4, Qt::EditRole).toString(), QStringLiteral("jméno 4"));

    view.setCurrentIndex(model.index(1, 2));
    QTest::keyClick(view.viewport(), Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(view.indexWidget(model.index(1, 2)));
    QVERIFY(combo);
    // Row 1 holds 7 - 1 = 6. If the combo box started at its first entry instead, closing it would
    // write 0 over that value.
    QCOMPARE(combo->currentIndex(), 6);
    view.closeOpenEditor(true);
    QCOMPARE(model.data(2, 1, Qt::EditRole).toInt(), 6);
}

void TestCellDelegates::choiceCells()
{
    QStandardItemModel model(3, 1);
    // One valid position and two outside the three choices, one too high and one negative.
    model.setData(model.index(0, 0), 1);
    model.setData(model.index(1, 0), 5);
    model.setData(model.index(2, 0), -1);
    ComboBoxDelegate delegate({QStringLiteral("Vypnuto"), QStringLiteral("Zapnuto"), QStringLiteral("Puls")});
    QCOMPARE(delegate.choiceText(1), QStringLiteral("Zapnuto"));
    // A position outside the list falls back to the first choice, on both sides.
    QCOMPARE(delegate.choiceText(5), QStringLiteral("Vypnuto"));
    QCOMPARE(delegate.choiceText(-1), QStringLiteral("Vypnuto"));

    // The first paint of each row reports its value once; repaints with the same values do not.
    QSignalSpy changed(&delegate, &ComboBoxDelegate::currentIndexChanged);
    // Six paints in all, but three signals: the second pass repeats the values already reported.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 3; ++row)
            paintCell(delegate, model.index(row, 0), QStyle::State_Enabled);
    }
    QCOMPARE(changed.count(), 3);
    // The signal carries the stored value 5, not position 0 whose text is drawn in its place.
    QCOMPARE(changed.at(1), (QList<QVariant>{1, 5}));
    // Only row 0 changes, so one more report is due, the fourth.
    model.setData(model.index(0, 0), 2);
    paintCell(delegate, model.index(0, 0), QStyle::State_Enabled);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.last(), (QList<QVariant>{0, 2}));

    // The width follows the longest choice; choices can be replaced after a language change.
    const int before = delegate.sizeHint(optionFor(0), model.index(0, 0)).width();
    delegate.setChoices({QStringLiteral("Off"), QStringLiteral("A much longer choice text")});
    QVERIFY(delegate.sizeHint(optionFor(0), model.index(0, 0)).width() > before);
    QCOMPARE(delegate.choiceText(1), QStringLiteral("A much longer choice text"));
    QWidget parent;
    // An editor created after the change offers the new list of two, not the three choices from
    // the constructor.
    QScopedPointer<QWidget> editor(delegate.createEditor(&parent, optionFor(0), model.index(0, 0)));
    QCOMPARE(qobject_cast<QComboBox*>(editor.data())->count(), 2);
}

// The .moc include below is needed because the class with Q_OBJECT is defined in this source file
// and not in a header.
MORVANE_TEST_MAIN(TestCellDelegates)
#include "tst_celldelegates.moc"
