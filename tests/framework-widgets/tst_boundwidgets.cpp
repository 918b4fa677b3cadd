/*
 * Checks form widgets that are bound to an Item through Connectable::connect(): first the
 * behaviour the kinds share, then the peculiarities of single kinds. For the shared checks,
 * kinds() maps a name to a factory, a reader, an optional user edit and a JSON description, and
 * the data functions refer to a kind by that name. A typical test builds a root, makes an item
 * under it, binds a new widget, changes one side and compares the other along with the item's
 * flags. Order matters: what is set before connect() tests what binding takes over, what is set
 * after it tests how later changes are followed.
 */
#include "checkboxconnectable.h"
#include "comboboxconnectable.h"
#include "datetimeeditconnectable.h"
#include "groupboxconnectable.h"
#include "labelconnectable.h"
#include "lineeditconnectable.h"
#include "pushbuttonconnectable.h"
#include "radiobuttonconnectable.h"
#include "spinboxconnectable.h"
#include "testenvironment.h"
#include "timeeditconnectable.h"
#include "widgethelpers.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Framework;
using namespace widgethelpers;

namespace {

// One bound widget kind: how to build it, what it shows, and how a user changes it.
struct Kind
{
    // The new widget has no parent and belongs to the caller, which holds it in a unique_ptr. Its
    // class must also derive from Connectable, since the tests cast to that.
    std::function<QWidget*()> make;
    // Does an unchecked static_cast to the Qt class, so pass it only a widget built by make of the
    // same entry.
    std::function<QVariant(QWidget*)> shown;
    std::function<void(QWidget*, const QVariant&)> userSets; // empty: display only
    const char* description;
};

// Built anew on each call and looked up with value(). An unknown name gives a default Kind whose
// make is empty, and calling an empty std::function throws, so names in the data rows must match
// these keys exactly.
QHash<QString, Kind> kinds()
{
    QHash<QString, Kind> k;
    k["combo box"] = {[] {
                          auto* w = new ComboBoxConnectable;
                          // Four entries, so that the indexes 1, 3 and 2 used by
                          // bindingBothWays_data all exist. They must be there before connect(),
                          // because a combo box cannot select an index it does not list.
                          w->addItems({"a", "b", "c", "d"});
                          return w;
                      },
                      [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); },
                      [](QWidget* w, const QVariant& v) { static_cast<QComboBox*>(w)->setCurrentIndex(v.toInt()); },
                      R"({"_default_value": 1})"};
    k["check box"] = {[] { return new CheckBoxConnectable; },
                      [](QWidget* w) { return QVariant(static_cast<QCheckBox*>(w)->isChecked()); },
                      [](QWidget* w, const QVariant& v) {
                          auto* box = static_cast<QCheckBox*>(w);
                          // click() toggles, so clicking a box that already has the wanted state
                          // would turn it the wrong way.
                          if (box->isChecked() != v.toBool())
                              box->click();
                      },
                      R"({"_default_value": false})"};
    // QSpinBox clamps to its range, so the values 5, 17 and 23 in the binding rows have to stay
    // within the 0 to 50 given here.
    k["spin box"] = {[] { return new SpinBoxConnectable; },
                     [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); },
                     [](QWidget* w, const QVariant& v) { static_cast<QSpinBox*>(w)->QSpinBox::setValue(v.toInt()); },
                     R"({"_default_value": 5, "_min": 0, "_max": 50})"};
    // The value counts milliseconds: 90500 is 1 minute 30.5 seconds.
    k["time edit"] = {[] { return new TimeEditConnectable; },
                      [](QWidget* w) { return QVariant(static_cast<TimeEdit*>(w)->msecs()); },
                      [](QWidget* w, const QVariant& v) { static_cast<TimeEdit*>(w)->setMsecs(v.toLongLong()); },
                      R"({"_default_value": 90500})"};
    k["line edit"] = {[] { return new LineEditConnectable; },
                      [](QWidget* w) { return QVariant(static_cast<QLineEdit*>(w)->text()); },
                      [](QWidget* w, const QVariant& v) {
                          auto* edit = static_cast<QLineEdit*>(w);
                          // Moves the cursor to the end without selecting, so the typed keys
                          // append: "xyz" and then "q" give "xyzq". Key events also make QLineEdit
                          // emit textEdited, which setText() would not do.
                          edit->end(false);
                          QTest::keyClicks(edit, v.toString());
                      },
                      R"({"_default_value": "abc"})"};
    k["date-time edit"] = {[] { return new DateTimeEditConnectable; },
                           [](QWidget* w) {
                               // Converted to ISO text so that it compares directly with the
                               // strings in the data rows. A local time gets no zone suffix in
                               // this format.
                               return QVariant(static_cast<QDateTimeEdit*>(w)->dateTime().toString(Qt::ISODate));
                           },
                           [](QWidget* w, const QVariant& v) {
                               static_cast<QDateTimeEdit*>(w)->setDateTime(
                                   QDateTime::fromString(v.toString(), Qt::ISODate));
                           },
                           R"({"_default_value": "2015-03-01T12:00:00"})"};
    k["label"] = {[] { return new LabelConnectable; },
                  [](QWidget* w) { return QVariant(static_cast<QLabel*>(w)->text()); }, {},
                  R"({"_default_value": "Teplota"})"};
    k["group box"] = {[] { return new GroupBoxConnectable; },
                      [](QWidget* w) { return QVariant(static_cast<QGroupBox*>(w)->title()); }, {},
                      R"({"_default_value": "Vstupy"})"};
    // The value shown by both button kinds is their text; the checked state plays no part.
    k["radio button"] = {[] { return new RadioButtonConnectable; },
                         [](QWidget* w) { return QVariant(static_cast<QAbstractButton*>(w)->text()); }, {},
                         R"({"_default_value": "Ručně"})"};
    k["push button"] = {[] { return new PushButtonConnectable; },
                        [](QWidget* w) { return QVariant(static_cast<QAbstractButton*>(w)->text()); }, {},
                        R"({"_default_value": "Nastavit"})"};
    return k;
}

// Takes the UTC offset in force now, not the one on the date being written. Where clocks change
// for summer, the January date in bindingBothWays_data therefore carries the summer offset when
// the test runs in summer.
QString currentZoneText()
{
    return DateTimeEditConnectable::zoneText(QDateTime::currentDateTime().offsetFromUtc());
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data is not a
// test itself: it fills the table over which the slot of the same name without that ending runs,
// once per row.
class TestBoundWidgets : public QObject
{
    Q_OBJECT
private slots:
    void bindingBothWays_data();
    void bindingBothWays();
    void stateStyles_data();
    void stateStyles();
    void changedTextIsDrawnBoldInBlue_data();
    void changedTextIsDrawnBoldInBlue();
    void pushButtonIsNeverNarrowerThanItsBoldText();
    void sizeHintsDoNotMoveWithState();
    void enabledFromEditability_data();
    void enabledFromEditability();
    void followsItemEnabledFlag();
    void spinBoxAndTimeEditTakeOnlyTheItemsLimits_data();
    void spinBoxAndTimeEditTakeOnlyTheItemsLimits();
    void lineEditPatternSetsAndClearsError();
    void lineEditKeepsCursorWhenItemChanges();
    void checkBoxValueFromItemIsNoEdit();
    void comboBoxDoesNotWriteAnUnlistedIndex();
    void dateTimeZone_data();
    void dateTimeZone();
    void dateTimeReadsIsoAndItsOwnText_data();
    void dateTimeReadsIsoAndItsOwnText();
    void dateTimeRejectsGarbageAndKeepsItsDate();
    void languageChangeRereadsTexts();
};

// Qt Test checks the type of each cell against its column, hence the explicit QVariant around the
// values; a bare string literal is taken as QString. The last two columns stay invalid for kinds
// without userSets, where the test returns before using them.
void TestBoundWidgets::bindingBothWays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<QVariant>("fromItem");
    QTest::addColumn<QVariant>("shownAfterItem");
    QTest::addColumn<QVariant>("fromUser");
    QTest::addColumn<QVariant>("itemAfterUser");

    // Handed to the widget as ISO text, but the item receives the widget's own form, with a comma
    // between date and time and a zone suffix.
    const QString userDate = QStringLiteral("2021-01-02T03:04:05");
    QTest::newRow("combo box") << "combo box" << QVariant(1) << QVariant(3) << QVariant(3) << QVariant(2) << QVariant(2);
    QTest::newRow("check box") << "check box" << QVariant(false) << QVariant(true) << QVariant(true) << QVariant(false)
                               << QVariant(false);
    QTest::newRow("spin box") << "spin box" << QVariant(5) << QVariant(17) << QVariant(17) << QVariant(23)
                              << QVariant(23);
    QTest::newRow("time edit") << "time edit" << QVariant(qint64(90500)) << QVariant(3600000)
                               << QVariant(qint64(3600000)) << QVariant(qint64(61000)) << QVariant(qint64(61000));
    QTest::newRow("line edit") << "line edit" << QVariant("abc") << QVariant("xyz") << QVariant("xyz")
                               << QVariant("q") << QVariant("xyzq");
    QTest::newRow("date-time edit") << "date-time edit" << QVariant("2015-03-01T12:00:00")
                                    << QVariant("2020-06-15T08:30:00") << QVariant("2020-06-15T08:30:00")
                                    << QVariant(userDate) << QVariant("2021-01-02,03:04:05+" + currentZoneText());
    QTest::newRow("label") << "label" << QVariant("Teplota") << QVariant("Vlhkost") << QVariant("Vlhkost")
                           << QVariant() << QVariant();
    QTest::newRow("group box") << "group box" << QVariant("Vstupy") << QVariant("Výstupy") << QVariant("Výstupy")
                               << QVariant() << QVariant();
    QTest::newRow("radio button") << "radio button" << QVariant("Ručně") << QVariant("Z GSM sítě")
                                  << QVariant("Z GSM sítě") << QVariant() << QVariant();
    // The button's text is set once, at binding.
    QTest::newRow("push button") << "push button" << QVariant("Nastavit") << QVariant("Jiný")
                                 << QVariant("Nastavit") << QVariant() << QVariant();
}

// Follows one item through three steps: binding shows its value, a new item value reaches the
// widget, and a user edit reaches the item. Only the last may set Changed.
void TestBoundWidgets::bindingBothWays()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, initial);
    QFETCH(QVariant, fromItem);
    QFETCH(QVariant, shownAfterItem);
    QFETCH(QVariant, fromUser);
    QFETCH(QVariant, itemAfterUser);

    const Kind k = kinds().value(kind);
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "value", k.description);
    item->setValue(initial);
    std::unique_ptr<QWidget> widget(k.make());
    // QWidget and Connectable are separate bases of the concrete class, so it takes a dynamic_cast
    // to get from one to the other. The widget is declared after root and so is destroyed before
    // it.
    dynamic_cast<Connectable*>(widget.get())->connect(item);

    QCOMPARE(k.shown(widget.get()), initial);
    QVERIFY(!item->flags().testFlag(Item::Changed));

    item->setValue(fromItem);
    QCOMPARE(k.shown(widget.get()), shownAfterItem);
    QCOMPARE(item->value(), fromItem); // no echo changed the item
    QVERIFY(!item->flags().testFlag(Item::Changed));

    if (!k.userSets)
        return;
    // Until here the item was written with setValue(), which leaves Changed clear. The user's edit
    // moves value() alone: for the spin box value() becomes 23 while storedValue() stays 17, and
    // Changed marks that difference.
    k.userSets(widget.get(), fromUser);
    QCOMPARE(item->value(), itemAfterUser);
    QVERIFY(item->flags().testFlag(Item::Changed));
    QCOMPARE(item->storedValue(), fromItem);
}

// The sheets are compared as exact strings, so the order of rules and even a missing semicolon
// count. A background replaces the text colour, yet the font still turns bold italic for a marked
// item; a text colour alone leaves the font plain.
void TestBoundWidgets::stateStyles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("boldItalic");

    // Plain ints can be combined with | and fit the int column; the test turns them back with
    // Item::State(flags).
    const int changed = Item::Changed, invalid = Item::Invalid, error = Item::Error;
    // A default QColor is invalid and stands for "not set".
    const QColor none;
    QTest::newRow("label changed") << "label" << changed << none << none << "color: blue;" << true;
    QTest::newRow("label changed and invalid") << "label" << (changed | invalid) << none << none << "color: red;"
                                               << true;
    // These two flags leave no trace: even with Item::Bold set, the sheet stays empty and the font
    // plain.
    QTest::newRow("label unmarked") << "label" << int(Item::Bold | Item::RowChanged) << none << none << "" << false;
    QTest::newRow("label background replaces colour")
        << "label" << changed << none << QColor(Qt::yellow) << "background-color:#ffff00;" << true;
    QTest::newRow("spin box error") << "spin box" << error << none << none << "color: red;" << true;
    QTest::newRow("time edit changed") << "time edit" << changed << none << none << "color: blue;" << true;
    QTest::newRow("check box invalid") << "check box" << invalid << none << none << "color: red;" << true;
    // The group box writes one rule per flag. Of two equally specific rules in a style sheet the
    // later one wins, so the title ends up red. With Error, in the next row, a single red rule
    // takes the place of both.
    QTest::newRow("group box changed and invalid, red last")
        << "group box" << (changed | invalid) << none << none << ":title {color: blue;}:title {color: red;}" << true;
    QTest::newRow("group box error replaces") << "group box" << (changed | invalid | error) << none << none
                                              << ":title {color: red;}" << true;
    QTest::newRow("line edit text colour, no semicolon")
        << "line edit" << 0 << QColor(0, 128, 0) << none << "color: #008000" << false;
    QTest::newRow("line edit changed beats text colour")
        << "line edit" << changed << QColor(0, 128, 0) << none << "color: blue;" << true;
    QTest::newRow("push button error") << "push button" << error << none << none << "color: red;" << true;
    QTest::newRow("push button background") << "push button" << invalid << none << QColor(200, 0, 0)
                                            << "background-color:#c80000;" << true;
}

void TestBoundWidgets::stateStyles()
{
    QFETCH(QString, kind);
    QFETCH(int, flags);
    QFETCH(QColor, textColour);
    QFETCH(QColor, background);
    QFETCH(QString, sheet);
    QFETCH(bool, boldItalic);

    const Kind k = kinds().value(kind);
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "value", k.description);
    item->setTextColor(textColour);
    // An unset background is not passed on at all, whereas the text colour above is passed on even
    // when invalid.
    if (background.isValid())
        item->setBackgroundColor(background);
    std::unique_ptr<QWidget> widget(k.make());
    dynamic_cast<Connectable*>(widget.get())->connect(item);

    // Marked and cleared again first: the widget must drop an earlier state completely.
    item->setFlags(Item::State(Item::Changed | Item::Error));
    // The new flags replace the earlier ones instead of adding to them. In the "label unmarked"
    // row, the red sheet and bold italic font from the line above must be gone completely.
    item->setFlags(Item::State(flags));

    QCOMPARE(widget->styleSheet(), sheet);
    // Checked apart from the sheet, because the sheets carry colours only and the font is set on
    // the widget itself.
    QCOMPARE(widget->font().bold(), boldItalic);
    QCOMPARE(widget->font().italic(), boldItalic);
}

// Long values, because bold type gains only a little width per character and the test needs more
// than 3 pixels in total. 35999000 ms is 9:59:59.
void TestBoundWidgets::changedTextIsDrawnBoldInBlue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("line edit") << "line edit" << QVariant("WWWWWWWW");
    QTest::newRow("spin box") << "spin box" << QVariant(48888);
    QTest::newRow("time edit") << "time edit" << QVariant(qint64(35999000));
}

// Checks the painted pixels rather than font(). Two widgets of the same size show the same value
// in blue, one through the Changed flag and one through a style sheet; if the marked one is really
// drawn in bold italic, its last blue pixel lies further right.
void TestBoundWidgets::changedTextIsDrawnBoldInBlue()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);

    const Kind k = kinds().value(kind);
    auto root = makeRoot();
    // A QSpinBox stops at 99 by default and would clamp 48888. For the line edit _max limits the
    // length, and for the time edit the milliseconds, and the values fit within both.
    Item* item = makeItem(root.get(), "value", R"({"_max": 99999999})");
    item->setValue(value);
    std::unique_ptr<QWidget> bound(k.make());
    bound->resize(300, 30);
    dynamic_cast<Connectable*>(bound.get())->connect(item);
    item->setFlags(Item::Changed);

    // The same value in blue in the plain font, for comparison.
    auto other = makeRoot();
    std::unique_ptr<QWidget> plain(k.make());
    plain->resize(300, 30);
    if (auto* box = qobject_cast<QSpinBox*>(plain.get()))
        box->setMaximum(99999999);
    dynamic_cast<Connectable*>(plain.get())->connect(makeItem(other.get(), "value", R"({"_max": 99999999})"));
    // The pointer returned by makeItem() was not kept, so the item is reached through the widget's
    // own member, which connect() has set.
    dynamic_cast<Connectable*>(plain.get())->item->setValue(value);
    // Comes last because the binding writes the style sheet itself when the item's state changes,
    // which could replace this one.
    plain->setStyleSheet(QStringLiteral("color: blue;"));

    const QImage boundImage = bound->grab().toImage();
    const QImage plainImage = plain->grab().toImage();
    // Makes sure that blue text was drawn at all before the positions of its pixels are compared.
    QVERIFY(countNear(boundImage, Qt::blue) > 20);
    QVERIFY2(rightmostNear(boundImage, Qt::blue) > rightmostNear(plainImage, Qt::blue) + 3,
             "a changed value is drawn in the wider bold italic font");
}

void TestBoundWidgets::pushButtonIsNeverNarrowerThanItsBoldText()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "value", R"({"_default_value": "Resetovat počítadlo impulzů"})");
    PushButtonConnectable button;
    button.connect(item);
    item->setFlags(Item::Changed);

    // Read after the flag is set, so this is the marked font. With the plain font the width check
    // below would demand too little.
    QFont bold = button.font();
    QVERIFY(bold.bold() && bold.italic());
    const int textWidth = QFontMetrics(bold).horizontalAdvance(button.text());
    QVERIFY(button.minimumWidth() >= textWidth);
    // The size hint covers the frame and padding as well as the text, so this asks for more than
    // the text width alone.
    QVERIFY(button.minimumWidth() >= button.sizeHint().width());
}

// The hints must allow for the bold italic text from the start. If they grew when an item is
// marked, the layout around the widget would shift with each change of state.
void TestBoundWidgets::sizeHintsDoNotMoveWithState()
{
    auto root = makeRoot();
    Item* labelItem = makeItem(root.get(), "label", R"({"_default_value": "Hystereze termostatu"})");
    Item* boxItem = makeItem(root.get(), "box", R"({"_default_value": true, "_label": "Aktivní počítadlo"})");
    LabelConnectable label;
    CheckBoxConnectable box;
    label.connect(labelItem);
    box.connect(boxItem);
    // The item's value is a boolean here, so the caption comes from _label instead.
    QCOMPARE(box.text(), QStringLiteral("Aktivní počítadlo"));

    const QSize labelHint = label.sizeHint();
    const QSize boxHint = box.sizeHint();
    // The item is still unmarked and the label's font plain, so the marked font is put together by
    // hand.
    QFont boldItalic = label.font();
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    QVERIFY(labelHint.width() >= QFontMetrics(boldItalic).horizontalAdvance(label.text()));

    labelItem->setFlags(Item::Changed);
    boxItem->setFlags(Item::Changed);
    QCOMPARE(label.sizeHint(), labelHint);
    QCOMPARE(box.sizeHint(), boxHint);
}

void TestBoundWidgets::enabledFromEditability_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("editable");
    QTest::addColumn<bool>("enabled");

    const int yes = Item::EditableYes, no = Item::EditableNo, automatic = Item::EditableAuto;
    // These six are enabled for EditableYes only; EditableAuto disables them just as EditableNo
    // does.
    for (const char* kind : {"combo box", "spin box", "time edit", "line edit", "label", "group box"}) {
        QTest::addRow("%s yes", kind) << kind << yes << true;
        QTest::addRow("%s auto", kind) << kind << automatic << false;
        QTest::addRow("%s no", kind) << kind << no << false;
    }
    // The check box only disables; the others leave the form's state alone.
    QTest::newRow("check box auto") << "check box" << automatic << true;
    QTest::newRow("check box no") << "check box" << no << false;
    for (const char* kind : {"date-time edit", "radio button", "push button"})
        QTest::addRow("%s no", kind) << kind << no << true;
}

void TestBoundWidgets::enabledFromEditability()
{
    QFETCH(QString, kind);
    QFETCH(int, editable);
    QFETCH(bool, enabled);

    const Kind k = kinds().value(kind);
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "value", k.description);
    // Set before connect(), so this covers the state taken over at binding. A new widget is
    // enabled by default, which means that a true row for the check box or a button shows binding
    // did not disable it.
    item->setEditable(Item::Editable(editable));
    std::unique_ptr<QWidget> widget(k.make());
    dynamic_cast<Connectable*>(widget.get())->connect(item);
    QCOMPARE(widget->isEnabled(), enabled);
}

// Unlike enabledFromEditability, this switches the item after binding, so the widget has to follow
// a live change. There are no data rows, so the kind's name is the failure message, and the first
// failing kind ends the test.
void TestBoundWidgets::followsItemEnabledFlag()
{
    const QHash<QString, Kind> all = kinds();
    for (const char* kind : {"group box", "spin box", "radio button", "push button"}) {
        auto root = makeRoot();
        Item* item = makeItem(root.get(), "value", all.value(kind).description);
        std::unique_ptr<QWidget> widget(all.value(kind).make());
        dynamic_cast<Connectable*>(widget.get())->connect(item);
        item->setEnabled(false);
        QVERIFY2(!widget->isEnabled(), kind);
        item->setEnabled(true);
        QVERIFY2(widget->isEnabled(), kind);
    }

    // A bound push button is switched through its item; an unbound one directly.
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "button", R"({"_default_value": "Nastavit"})");
    PushButtonConnectable unbound;
    unbound.setEnabled(false);
    QVERIFY(!unbound.isEnabled());
    PushButtonConnectable bound;
    bound.connect(item);
    // Called on the concrete type on purpose: QWidget::setEnabled is not virtual, so a call
    // through a QWidget pointer would go to Qt's own version.
    bound.setEnabled(false);
    QVERIFY(!item->isEnabled());
    QVERIFY(!bound.isEnabled());
}

// A limit that the item does not give leaves the form's own in place: with only _max 20, the range
// 3..40 becomes 3..20.
void TestBoundWidgets::spinBoxAndTimeEditTakeOnlyTheItemsLimits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");

    // The forms' own ranges: spin box 3..40, time edit 1000..7200000.
    QTest::newRow("spin box without limits") << "spin box" << QByteArray(R"({"_default_value": 10})") << qint64(3)
                                             << qint64(40);
    QTest::newRow("spin box with maximum only") << "spin box" << QByteArray(R"({"_default_value": 10, "_max": 20})")
                                                << qint64(3) << qint64(20);
    // The new minimum lies above the form's value: the item's own value must survive.
    QTest::newRow("spin box with both") << "spin box" << QByteArray(R"({"_default_value": 10, "_min": 5, "_max": 99})")
                                        << qint64(5) << qint64(99);
    // A _min of 0 leaves the form's 1000 alone, so for the time edit 0 counts as no limit. The
    // 2000 in the next row does replace it.
    QTest::newRow("time edit minimum 0 kept") << "time edit"
                                              << QByteArray(R"({"_default_value": 5000, "_min": 0, "_max": 60000})")
                                              << qint64(1000) << qint64(60000);
    QTest::newRow("time edit both") << "time edit"
                                    << QByteArray(R"({"_default_value": 5000, "_min": 2000, "_max": 60000})")
                                    << qint64(2000) << qint64(60000);
}

void TestBoundWidgets::spinBoxAndTimeEditTakeOnlyTheItemsLimits()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, description);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);

    auto root = makeRoot();
    Item* item = makeItem(root.get(), "value", description.constData());
    if (kind == QLatin1String("spin box")) {
        SpinBoxConnectable box;
        // This lifts a new box from 0 to 3, and a _min of 5 then pushes it on to 5. If such a
        // clamped value were written back during binding, the item would hold 5 instead of its 10.
        box.setRange(3, 40);
        box.connect(item);
        QCOMPARE(qint64(box.minimum()), minimum);
        QCOMPARE(qint64(box.maximum()), maximum);
        QCOMPARE(box.value(), 10);
    } else {
        TimeEditConnectable edit;
        edit.setMinimum(1000);
        edit.setMaximum(7200000);
        edit.connect(item);
        QCOMPARE(edit.minimum(), minimum);
        QCOMPARE(edit.maximum(), maximum);
        QCOMPARE(edit.msecs(), qint64(5000));
    }
    // Taking over limits and value must not look like an edit by the user.
    QVERIFY(!item->flags().testFlag(Item::Changed));
}

// The pattern marks the text but does not block it: "12" fails to match three digits, yet it is
// written to the item, together with Error.
void TestBoundWidgets::lineEditPatternSetsAndClearsError()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "code", R"({"_default_value": ""})");
    LineEditConnectable edit;
    edit.setRegularExpression(QStringLiteral("[0-9]{3}"));
    edit.connect(item);

    QTest::keyClicks(&edit, QStringLiteral("12"));
    QCOMPARE(item->value().toString(), QStringLiteral("12"));
    QVERIFY(item->flags().testFlag(Item::Error));
    QCOMPARE(edit.styleSheet(), QStringLiteral("color: red;"));

    QTest::keyClick(&edit, Qt::Key_3);
    QCOMPARE(item->value().toString(), QStringLiteral("123"));
    QVERIFY(!item->flags().testFlag(Item::Error));
    // Blue rather than empty: "123" differs from the stored empty text, so Changed remains once
    // Error is gone. While both were set, red won.
    QCOMPARE(edit.styleSheet(), QStringLiteral("color: blue;"));
}

void TestBoundWidgets::lineEditKeepsCursorWhenItemChanges()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "name", R"({"_default_value": "abcdef", "_max": 10})");
    LineEditConnectable edit;
    edit.connect(item);
    QCOMPARE(edit.maxLength(), 10);
    // QLineEdit::setText() moves the cursor to the end, here to 6, so the widget has to put it
    // back at 2 itself.
    edit.setCursorPosition(2);
    item->setValue(QStringLiteral("uvwxyz"));
    QCOMPARE(edit.text(), QStringLiteral("uvwxyz"));
    QCOMPARE(edit.cursorPosition(), 2);
}

void TestBoundWidgets::checkBoxValueFromItemIsNoEdit()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "on", R"({"_default_value": true})");
    CheckBoxConnectable box;
    box.connect(item);
    QSignalSpy toggled(&box, &QCheckBox::toggled);

    // Changes the current value only. The stored value stays true, which is why the click further
    // down brings the item back to unchanged.
    item->setCurrentValue(false); // e.g. a revert by another view
    QVERIFY(!box.isChecked());
    // Blocking the box's signals during the update would give 0 here, and an echo that toggled the
    // box again would give more than 1.
    QCOMPARE(toggled.count(), 1); // other listeners still hear it
    QCOMPARE(item->value(), QVariant(false));

    // Still bound afterwards: the user's click reaches the item once more.
    box.click();
    QCOMPARE(item->value(), QVariant(true));
    QVERIFY(!item->flags().testFlag(Item::Changed));
}

void TestBoundWidgets::comboBoxDoesNotWriteAnUnlistedIndex()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "mode", R"({"_default_value": 1})");
    item->setValue(5); // the device knows more modes than the form lists
    ComboBoxConnectable combo;
    combo.addItems({"a", "b", "c"});
    combo.connect(item);
    // Index 5 does not exist among three entries, so the combo box selects nothing. Writing that
    // -1 back would overwrite the item's 5 without any action by the user.
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(item->value(), QVariant(5));
    QVERIFY(!item->flags().testFlag(Item::Changed));

    combo.setCurrentIndex(2);
    QCOMPARE(item->value(), QVariant(2));
}

// The suffix counts quarter hours, so the offset in seconds is divided by 900: 19800 gives 22 and
// 45900 gives 51. Positive numbers are padded to two digits, as in +04, negative ones are not, as
// in -4.
void TestBoundWidgets::dateTimeZone_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTC") << 0 << "2015-03-01,12:00:00+00";
    QTest::newRow("UTC+1") << 3600 << "2015-03-01,12:00:00+04";
    QTest::newRow("UTC-1, no padding after the minus") << -3600 << "2015-03-01,12:00:00-4";
    QTest::newRow("UTC-5") << -18000 << "2015-03-01,12:00:00-20";
    QTest::newRow("UTC+5:30 in quarter hours") << 19800 << "2015-03-01,12:00:00+22";
    QTest::newRow("UTC-0:30") << -1800 << "2015-03-01,12:00:00-2";
    QTest::newRow("UTC+12:45") << 45900 << "2015-03-01,12:00:00+51";
}

void TestBoundWidgets::dateTimeZone()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    // Without a zone argument this is local time. Each row expects the same 12:00 back, so parsing
    // drops the suffix and does not shift the time by it.
    const QDateTime when(QDate(2015, 3, 1), QTime(12, 0));
    QCOMPARE(DateTimeEditConnectable::formatDateTime(when, offset), text);
    // The written text reads back as the same local date-time.
    QCOMPARE(DateTimeEditConnectable::parseDateTime(text), when);
}

void TestBoundWidgets::dateTimeReadsIsoAndItsOwnText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain ISO") << "2015-03-01T12:00:00";
    QTest::newRow("own text") << "2015-03-01,12:00:00+04";
    QTest::newRow("own text, negative zone") << "2015-03-01,12:00:00-20";
}

void TestBoundWidgets::dateTimeReadsIsoAndItsOwnText()
{
    QFETCH(QString, text);
    auto root = makeRoot();
    // The empty default leaves the edit at its own starting date, so a text that could not be read
    // would fail the comparison below.
    Item* item = makeItem(root.get(), "time", R"({"_default_value": ""})");
    DateTimeEditConnectable edit;
    edit.connect(item);
    // Created after connect(), so it counts only signals caused by the new item value.
    QSignalSpy written(&edit, &DateTimeEditConnectable::valueChanged);
    item->setValue(text);
    QCOMPARE(edit.dateTime(), QDateTime(QDate(2015, 3, 1), QTime(12, 0)));
    QCOMPARE(written.count(), 0); // a value from the item is not written back
}

void TestBoundWidgets::dateTimeRejectsGarbageAndKeepsItsDate()
{
    auto root = makeRoot();
    Item* item = makeItem(root.get(), "time", R"({"_default_value": "2015-03-01T12:00:00"})");
    DateTimeEditConnectable edit;
    edit.connect(item);
    const QDateTime before = edit.dateTime();

    // Must come before the call that logs. Qt Test also fails the test if the announced message
    // never arrives, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Date is invalid \"31.2.2015\"$"));
    item->setValue(QStringLiteral("31.2.2015"));
    QCOMPARE(edit.dateTime(), before);

    item->setValue(QString()); // empty: silently nothing
    QCOMPARE(edit.dateTime(), before);
}

// After a change of language the widgets must read their item again and translate what they show,
// without writing anything back.
void TestBoundWidgets::languageChangeRereadsTexts()
{
    auto root = makeRoot();
    Item* comboItem = makeItem(root.get(), "combo", R"({"_default_value": 2, "_hint": "mode_hint"})");
    Item* radioItem = makeItem(root.get(), "radio", R"({"_default_value": "Ručně"})");
    Item* labelItem = makeItem(root.get(), "label", R"({"_default_value": "Teplota"})");
    Item* editItem = makeItem(root.get(), "edit", R"({"_default_value": "Ručně", "_hint": "mode_hint"})");

    ComboBoxConnectable combo;
    combo.addItems({"a", "b", "c"});
    combo.connect(comboItem);
    RadioButtonConnectable radio;
    radio.connect(radioItem);
    LabelConnectable label;
    label.connect(labelItem);
    LineEditConnectable edit;
    edit.connect(editItem);

    // With signals blocked the index moves to 0 unnoticed by the item, which still holds 2.
    // Finding index 2 again afterwards proves that the language change reads the item's value
    // anew.
    combo.blockSignals(true);
    combo.setCurrentIndex(0);
    combo.blockSignals(false);

    // Entries are found by context and source text. The label needs two of them in turn: "Teplota"
    // becomes "Temperature" under "value", and that becomes "Temperature (°C)" under the label's
    // class name.
    TableTranslator translator;
    translator.entries.insert({"value", QString::fromUtf8("Ručně")}, "Manual");
    translator.entries.insert({"value", "Teplota"}, "Temperature");
    translator.entries.insert({"Framework::LabelConnectable", "Temperature"}, "Temperature (°C)");
    translator.entries.insert({"hint", "mode_hint"}, "How the clock is set");
    QCoreApplication::installTranslator(&translator);
    for (QWidget* w : QList<QWidget*>{&combo, &radio, &label, &edit})
        sendLanguageChange(w);
    // Removed before the comparisons because a failing QCOMPARE returns at once and would skip
    // this line. The texts checked below were already set by the events sent above.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(combo.toolTip(), QStringLiteral("<span>How the clock is set</span>"));
    QCOMPARE(radio.text(), QStringLiteral("Manual"));
    // The label's value is translated once more in the label's own context.
    QCOMPARE(label.text(), QStringLiteral("Temperature (°C)"));
    // What the line edit shows is editable content, so it stays as stored even though the table
    // has an entry for it, the one the radio button uses. Only its hint is translated.
    QCOMPARE(edit.text(), QString::fromUtf8("Ručně"));
    QCOMPARE(edit.toolTip(), QStringLiteral("<span>How the clock is set</span>"));
    QCOMPARE(comboItem->value(), QVariant(2));
}

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file;
// without it the class would lack its meta-object and the build would fail at linking.
MORVANE_TEST_MAIN(TestBoundWidgets)
#include "tst_boundwidgets.moc"
