// The thermometer, thermostat and counter pages and the service-SMS dialog, bound to the
// real description the way the plug-in binds them.
#include "checkboxconnectable.h"
#include "comboboxconnectable.h"
#include "labelconnectable.h"
#include "lineeditconnectable.h"
#include "linktiming.h"
#include "localconnector.h"
#include "pushbuttonconnectable.h"
#include "servicesmssettingdialog.h"
#include "simbus.h"
#include "specialpagesfixture.h"
#include "spinboxconnectable.h"
#include "testenvironment.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

using namespace moduleKQ_31;
using Framework::CheckBoxConnectable;
using Framework::ComboBoxConnectable;
using Framework::Item;
using Framework::LabelConnectable;
using Framework::LineEditConnectable;
using Framework::PushButtonConnectable;
using Framework::SpinBoxConnectable;
using kq31special::FunctionPages;

namespace {

using Pair = QList<QVariant>;

// Turns the recorded signals into (column, text) pairs that can be compared as one list, which
// checks their order as well as their content. The signal must have at least two arguments;
// further ones are ignored.
QList<Pair> pairs(const QSignalSpy& spy)
{
    QList<Pair> out;
    for (const QList<QVariant>& args : spy)
        out << Pair{args.at(0), args.at(1)};
    return out;
}

QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// What a user's typing leaves in a line edit with an input rule.
QString typed(QLineEdit* edit, const QString& keys)
{
    // Clears the field and sends the keys one by one, so the input rule judges every character. A
    // disabled widget ignores key events, so the tests switch the function on before they call
    // this.
    edit->clear();
    QTest::keyClicks(edit, keys);
    return edit->text();
}

// Paths start at the root of the tree and name the page first. ATH is the upper temperature limit
// and ATL the lower one, as the 3 °C distance in thermometerLimits shows.
const QString AthPath = QStringLiteral("thermometer/gbNastaveniHlidTeploty/lATH/leATH");
const QString AtlPath = QStringLiteral("thermometer/gbNastaveniHlidTeploty/lATL/leATL");
const QString ImpPath = QStringLiteral("counter/gbNastaveniMerice/lImpCount2Unit/leImpCount2Unit");
const QString NewValPath = QStringLiteral("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter");
const QString DialogPath = QStringLiteral("users/dialog");

} // namespace

// Most tests build a FunctionPages fixture, which holds the three function pages bound to one
// tree. That sharing matters because the thermometer and the counter lock each other out. The
// service dialog tests bind a dialog to the users/dialog branch in the same way.
class TestKq31SpecialPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the first test. Qt must know the custom argument types before a signal
        // spy or a queued connection can carry them.
        registerLinkMetaTypes();
        registerContractMetaTypes();
    }

    // ---- thermometer ----

    void thermometerActivation_data()
    {
        // The rows show when a limit can be edited: if the function is on, or if that limit's own
        // report is on. With the function off and only the ATH report on, the ATH field stays
        // enabled and the ATL field does not.
        QTest::addColumn<bool>("overAth");
        QTest::addColumn<bool>("overAtl");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("activation");
        QTest::addColumn<QString>("deactivation");
        QTest::addColumn<bool>("athEnabled");
        QTest::addColumn<bool>("atlEnabled");
        // Both report switches are off here, yet both limit fields must be enabled, because the
        // active function needs them by itself.
        QTest::newRow("on") << false << false << true << "TEPLOTA MIMO MEZE"
                            << "TEPLOTA OK" << true << true;
        QTest::newRow("off, ATH report") << true << false << false << "AKTIVACE IN2"
                                         << "DEAKTIVACE IN2" << true << false;
        QTest::newRow("off, no report") << false << false << false << "AKTIVACE IN2"
                                        << "DEAKTIVACE IN2" << false << false;
    }

    void thermometerActivation()
    {
        QFETCH(bool, overAth);
        QFETCH(bool, overAtl);
        QFETCH(bool, on);
        QFETCH(QString, activation);
        QFETCH(QString, deactivation);
        QFETCH(bool, athEnabled);
        QFETCH(bool, atlEnabled);
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbOverATH")->setChecked(overAth);
        pages.widget<CheckBoxConnectable>("cbOverATL")->setChecked(overAtl);
        if (!on) // from on to off, so that the off texts replace the on texts
            pages.widget<CheckBoxConnectable>("cbActFun")->setChecked(true);
        // The spies start after the preparation, so they record only what the one click below
        // causes.
        QSignalSpy texts(pages.thermometer, &Thermometer::textSMSReportEdited);
        QSignalSpy enable(pages.thermometer, &Thermometer::ThermometerEnable);

        // click() inverts the box. It starts off, so the "on" row turns it on, while the other
        // rows have just turned it on and now turn it off.
        pages.widget<CheckBoxConnectable>("cbActFun")->click();

        QCOMPARE(pages.widget<CheckBoxConnectable>("cbActFun")->isChecked(), on);
        for (const char* name : {"leSMSThermAct", "leSMSThermDeact"})
            QCOMPARE(pages.widget<QWidget>(name)->isEnabled(), on);
        QCOMPARE(pages.widget<QWidget>("cbThermoDelay")->isEnabled(), on);
        QCOMPARE(pages.widget<QWidget>("leATH")->isEnabled(), athEnabled);
        QCOMPARE(pages.widget<QWidget>("leATL")->isEnabled(), atlEnabled);
        QCOMPARE(pages.widget<LineEditConnectable>("leSMSThermAct")->text(), activation);
        // One text is read from the widget and the other from its item, so the check covers both
        // ends of the binding.
        QCOMPARE(pages.node("thermometer/gbNastaveniHlidTeploty/lSMSThermDeact/leSMSThermDeact")
                     ->value()
                     .toString(),
                 deactivation);
        // The first number of each pair is a table column: 2 takes the activation text and 3 the
        // deactivation text. Both are sent once, in that order.
        QCOMPARE(pairs(texts), (QList<Pair>{{2, activation}, {3, deactivation}}));
        QCOMPARE(enable.size(), 1);
        QCOMPARE(enable.first().at(0).toBool(), on);
        // The counter cannot take IN2 while the thermometer holds it.
        QCOMPARE(pages.widget<QWidget>("cbActCounter")->isEnabled(), !on);
    }

    void thermometerStateIsReappliedWhenUnchanged()
    {
        FunctionPages pages;
        QSignalSpy enable(pages.thermometer, &Thermometer::ThermometerEnable);
        // The box is already off, so setChecked(false) would emit nothing. Calling the slot by
        // name imitates the same state being applied again, which must still announce it.
        QVERIFY(QMetaObject::invokeMethod(pages.thermometer, "cbActFunChanged", Q_ARG(bool, false)));
        QCOMPARE(enable.size(), 1);
    }

    void overLimitSwitchEnablesItsLimitAlone()
    {
        FunctionPages pages;
        QSignalSpy over(pages.thermometer, &Thermometer::OverATXChanged);
        // Both switches come on from the description and enable their limits; start from off.
        pages.widget<CheckBoxConnectable>("cbOverATH")->setChecked(false);
        auto* atl = pages.widget<CheckBoxConnectable>("cbOverATL");
        atl->setChecked(false);
        QVERIFY(!pages.widget<QWidget>("leATL")->isEnabled());
        // One signal for each switch turned off. The count is cleared afterwards, so the next
        // check sees the third change alone.
        QCOMPARE(over.size(), 2);
        over.clear();
        atl->setChecked(true);
        QCOMPARE(over.size(), 1);
        QVERIFY(pages.widget<QWidget>("leATL")->isEnabled());
        QVERIFY(!pages.widget<QWidget>("leATH")->isEnabled());
        // The switch's item must follow as well, not just the enabled state of the field.
        QVERIFY(pages.node("thermometer/gbSMSReports/lOverATL/cbOverATL")->value().toBool());
    }

    void thermometerLimits()
    {
        {
            // Whatever the unit holds reaches the fields before the mutual bounds apply.
            FunctionPages pages;
            // On purpose an impossible pair, with the upper limit far below the lower one. Were
            // the mutual bounds already in force, one of the values would be cut while being
            // loaded and the page would not show what the unit holds.
            pages.node(AthPath)->setValue(-5);
            pages.node(AtlPath)->setValue(110);
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATH")->value(), -5);
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATL")->value(), 110);
            // Before setThermometerLimits() runs, each field keeps its own full range and takes no
            // notice of the other.
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATH")->maximum(), 125);
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATL")->minimum(), -30);
        }
        {
            FunctionPages pages;
            auto* ath = pages.widget<SpinBoxConnectable>("leATH");
            auto* atl = pages.widget<SpinBoxConnectable>("leATL");
            pages.node(AthPath)->setValue(30);
            pages.node(AtlPath)->setValue(5);
            pages.thermometer->setThermometerLimits();
            // The limits must stay 3 °C apart: 30 - 3 = 27 is the most the lower one may take, and
            // 5 + 3 = 8 the least for the upper one.
            QCOMPARE(atl->maximum(), 27);
            QCOMPARE(ath->minimum(), 8);
            // Leaving one field bounds only the other one.
            ath->setValue(20);
            // Emitted by hand, so the test does not depend on a window really having the focus.
            // The new bound is 20 - 3 = 17, and it goes to the lower limit only.
            emit ath->focusOut();
            QCOMPARE(atl->maximum(), 17);
            QCOMPARE(ath->minimum(), 8);
            atl->setValue(10);
            emit atl->focusOut();
            // 10 + 3 = 13 for the upper limit. The lower limit's own maximum stays at 17, as its
            // partner has not changed.
            QCOMPARE(ath->minimum(), 13);
            QCOMPARE(atl->maximum(), 17);
        }
        {
            // A pair closer than 3 °C: the lower limit gives way and shows as an edit.
            FunctionPages pages;
            pages.node(AthPath)->setValue(30);
            pages.node(AtlPath)->setValue(29);
            // Values set through the item, as a load does, do not count as edits. The flag found
            // further down therefore comes from the correction alone.
            QVERIFY(!(pages.node(AtlPath)->flags() & Item::Changed));
            pages.thermometer->setThermometerLimits();
            // 30 - 3 = 27, so the 29 is pulled down to 27 and the item is marked as changed.
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATL")->value(), 27);
            QCOMPARE(pages.node(AtlPath)->value().toInt(), 27);
            QVERIFY(pages.node(AtlPath)->flags() & Item::Changed);
            // Worked out from the corrected lower limit: 27 + 3 = 30. Taken from the old 29 it
            // would be 32 and would push the upper limit up, so the lower limit has to be bounded
            // first.
            QCOMPARE(pages.widget<SpinBoxConnectable>("leATH")->minimum(), 30);
        }
    }

    void reportTextRule_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        // Exactly twenty characters, the most a thermometer text can hold, so the X added in the
        // first row is the 21st and must be dropped.
        const QString twenty = QStringLiteral("ABCDEFGHIJ0123456789");
        QTest::newRow("thermometer: 21st character") << "leSMSThermAct" << twenty + "X" << twenty;
        QTest::newRow("thermometer: hash") << "leSMSThermAct"
                                           << "A#B"
                                           << "AB";
        QTest::newRow("thermometer: question mark") << "leSMSThermDeact"
                                                    << "OK?"
                                                    << "OK";
        // Shows that lower case letters stay as typed and that the blank and these signs are
        // accepted, unlike the hash and the question mark.
        QTest::newRow("thermometer: allowed signs") << "leSMSThermAct"
                                                    << "a-+*/:,_.&! 9"
                                                    << "a-+*/:,_.&! 9";
        // The thermostat texts are SMS commands with room for ten characters, half of what a
        // thermometer text may have.
        QTest::newRow("thermostat: 11th character") << "leSMSTC"
                                                    << "ZATOP12345X"
                                                    << "ZATOP12345";
        QTest::newRow("thermostat: hash") << "leSMSTE"
                                          << "NE#TOP"
                                          << "NETOP";
    }

    void reportTextRule()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        FunctionPages pages;
        // Both functions are switched on whatever field the row uses. Each page's text fields are
        // disabled while its function is off and would ignore the keys.
        pages.widget<CheckBoxConnectable>("cbActFun")->setChecked(true);
        pages.widget<CheckBoxConnectable>("cbActTermostat")->setChecked(true);
        QCOMPARE(typed(pages.widget<LineEditConnectable>(field), keys), expected);
    }

    void typedThermometerTextGoesToInputs()
    {
        FunctionPages pages;
        // Activation sends texts of its own, so it comes before the spy is attached.
        pages.widget<CheckBoxConnectable>("cbActFun")->setChecked(true);
        QSignalSpy texts(pages.thermometer, &Thermometer::textSMSReportEdited);
        typed(pages.widget<LineEditConnectable>("leSMSThermDeact"), "OK");
        // Only the last signal is compared, because the text is cleared and then typed letter by
        // letter, and earlier signals may carry partial text.
        QCOMPARE(pairs(texts).last(), (Pair{3, "OK"}));
    }

    void textsFromTheTables_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("taken");
        // The column decides whether a page takes a text from the tables. The rows cover column 3
        // of the thermometer and column 2 of the thermostat, which are taken, and columns 1 and 4,
        // which have to leave the field alone.
        QTest::newRow("thermometer column 1") << "thermometer" << 1 << "leSMSThermAct" << false;
        QTest::newRow("thermometer column 3") << "thermometer" << 3 << "leSMSThermDeact" << true;
        QTest::newRow("thermostat column 4") << "thermostat" << 4 << "leSMSTC" << false;
        QTest::newRow("thermostat column 2") << "thermostat" << 2 << "leSMSTC" << true;
    }

    void textsFromTheTables()
    {
        QFETCH(QString, page);
        QFETCH(int, column);
        QFETCH(QString, field);
        QFETCH(bool, taken);
        FunctionPages pages;
        // The two page classes have no pointer type in common that the conditional could choose,
        // so one side is cast to QObject. The slot is then called by name on either page.
        QObject* target = page == "thermometer" ? static_cast<QObject*>(pages.thermometer) : pages.thermostat;
        // The signal is chosen at run time and belongs to a different class in each case, which is
        // why the string form is used here.
        QSignalSpy back(target, page == "thermometer" ? SIGNAL(textSMSReportEdited(int, QString))
                                                      : SIGNAL(textSMSCommandEdited(int, QString)));
        auto* edit = pages.widget<LineEditConnectable>(field);
        const QString before = edit->text();
        QVERIFY(QMetaObject::invokeMethod(target, "reportValueChanged", Q_ARG(int, column),
                                          Q_ARG(QString, QStringLiteral("VLASTNI"))));
        QCOMPARE(edit->text(), taken ? QStringLiteral("VLASTNI") : before);
        // Text that comes from a table must not be sent back to it. An echo would pass the same
        // edit round between page and table.
        QCOMPARE(back.size(), 0);
    }

    void choiceLists()
    {
        FunctionPages pages;
        const QStringList delays = entries(pages.widget<ComboBoxConnectable>("cbThermoDelay"));
        QCOMPARE(delays.size(), 22);
        QCOMPARE(delays.first(), QStringLiteral("0.1 s"));
        QCOMPARE(delays.last(), QStringLiteral("30 min"));
        // The steps of the list are uneven. Together with the count and the two ends, this guards
        // against somebody filling in an entry that does not belong there.
        QVERIFY(!delays.contains(QStringLiteral("3 min")));
        // The default is not the first entry, so it shows that the selection comes from the item
        // and not from the list's initial position. The same holds for the hysteresis below.
        QCOMPARE(pages.widget<ComboBoxConnectable>("cbThermoDelay")->currentText(), QStringLiteral("0.4 s"));
        const QStringList hysteresis = entries(pages.widget<ComboBoxConnectable>("cbHystereze"));
        QCOMPARE(hysteresis.size(), 14);
        QCOMPARE(hysteresis.first(), QStringLiteral("0.1"));
        QCOMPARE(hysteresis.last(), QStringLiteral("9.0"));
        QCOMPARE(pages.widget<ComboBoxConnectable>("cbHystereze")->currentText(), QStringLiteral("0.3"));
    }

    // ---- thermostat ----

    void thermostatActivation()
    {
        FunctionPages pages;
        const QStringList fields{"leSMSTC", "leSMSTE", "leTC", "leTE", "cbHystereze"};
        for (const QString& name : fields)
            QVERIFY2(!pages.widget<QWidget>(name)->isEnabled(), qPrintable(name));
        QSignalSpy commands(pages.thermostat, &Thermostat::textSMSCommandEdited);
        QSignalSpy enable(pages.thermostat, &Thermostat::ThermostatEnable);

        // Switching on does two things: it enables the five fields and replaces the command texts
        // with those of the thermostat. Switching off reverses both and puts the ordinary output
        // commands back.
        pages.widget<CheckBoxConnectable>("cbActTermostat")->setChecked(true);
        for (const QString& name : fields)
            QVERIFY2(pages.widget<QWidget>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(pages.node("thermostat/gbNastaveniTermostat/lSMSTC/leSMSTC")->value().toString(), "ZATOP");
        QCOMPARE(pages.widget<LineEditConnectable>("leSMSTE")->text(), QStringLiteral("NETOP"));

        pages.widget<CheckBoxConnectable>("cbActTermostat")->setChecked(false);
        for (const QString& name : fields)
            QVERIFY2(!pages.widget<QWidget>(name)->isEnabled(), qPrintable(name));
        QCOMPARE(pages.node("thermostat/gbNastaveniTermostat/lSMSTC/leSMSTC")->value().toString(), "ZAPNI1");
        QCOMPARE(pages.widget<LineEditConnectable>("leSMSTE")->text(), QStringLiteral("VYPNI1"));
        // Each switch sends column 2 before column 3. The spy thus holds the thermostat pair
        // followed by the ordinary pair, and no signal beyond those four.
        QCOMPARE(pairs(commands), (QList<Pair>{{2, "ZATOP"}, {3, "NETOP"}, {2, "ZAPNI1"}, {3, "VYPNI1"}}));
        QCOMPARE(enable.size(), 2);
        QCOMPARE(enable.at(1).at(0).toBool(), false);
    }

    void thermostatTemperatures()
    {
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbActTermostat")->setChecked(true);
        auto* tc = pages.widget<SpinBoxConnectable>("leTC");
        auto* te = pages.widget<SpinBoxConnectable>("leTE");
        // Both fields have the same fixed range of -30 to 99. Neither bounds the other, in
        // contrast to the two thermometer limits.
        for (SpinBoxConnectable* box : {tc, te}) {
            QCOMPARE(box->minimum(), -30);
            QCOMPARE(box->maximum(), 99);
        }
        // Nothing keeps comfort above economy.
        tc->setValue(10);
        te->setValue(20);
        QCOMPARE(pages.node("thermostat/gbNastaveniTermostat/lTC/leTC")->value().toInt(), 10);
        QCOMPARE(pages.node("thermostat/gbNastaveniTermostat/lTE/leTE")->value().toInt(), 20);
    }

    // ---- counter ----

    void counterActivation()
    {
        FunctionPages pages;
        auto* button = pages.widget<PushButtonConnectable>("pbResetCounter");
        const QStringList fields{"leImpCount2Unit", "leCountUnits", "leNewValCounter"};
        QVERIFY(!button->isEnabled());
        // Inactive: whatever the new value holds, the button stays off.
        pages.node(NewValPath)->setValue(QStringLiteral("5"));
        QVERIFY(!button->isEnabled());
        // Emptied again so that the counter is switched on without a new value. Otherwise the
        // check after activation would find the button enabled.
        pages.node(NewValPath)->setValue(QString());

        QSignalSpy enable(pages.counter, &Counter::CounterEnable);
        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        for (const QString& name : fields)
            QVERIFY2(pages.widget<QWidget>(name)->isEnabled(), qPrintable(name));
        QVERIFY(!button->isEnabled());
        // The lock works in this direction too: while the counter is active, the thermometer
        // cannot be switched on.
        QVERIFY(!pages.widget<QWidget>("cbActFun")->isEnabled());

        QCOMPARE(typed(pages.widget<LineEditConnectable>("leNewValCounter"), "12,5"), QStringLiteral("12,5"));
        QVERIFY(button->isEnabled());
        // The item of the button must be enabled along with it, so that tree and page do not
        // disagree.
        QVERIFY(pages.node("counter/gbNastaveniMerice/pbResetCounter")->isEnabled());
        pages.widget<LineEditConnectable>("leNewValCounter")->clear();
        QVERIFY(!button->isEnabled());
        // A separator alone is no number, but it is text.
        typed(pages.widget<LineEditConnectable>("leNewValCounter"), ".");
        QVERIFY(button->isEnabled());

        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(false);
        for (const QString& name : fields)
            QVERIFY2(!pages.widget<QWidget>(name)->isEnabled(), qPrintable(name));
        // The field still contains "." at this point, so the button goes off because of the switch
        // alone. It needs both an active counter and a text that is not empty.
        QVERIFY(!button->isEnabled());
        QVERIFY(pages.widget<QWidget>("cbActFun")->isEnabled());
        QCOMPARE(enable.size(), 2);
    }

    void counterLoadedActiveWithoutNewValue()
    {
        FunctionPages pages;
        // The switch comes on through its item, as when a configuration is loaded, and not by a
        // click. The fields must follow all the same, while the empty new value keeps the button
        // off.
        pages.node("counter/gbNastaveniMerice/lActCounter/cbActCounter")->setValue(true);
        for (const char* name : {"leImpCount2Unit", "leCountUnits", "leNewValCounter"})
            QVERIFY2(pages.widget<QWidget>(name)->isEnabled(), name);
        QVERIFY(!pages.widget<QWidget>("pbResetCounter")->isEnabled());
    }

    void newValueRule_data()
    {
        // The rule is up to six digits, then at most one separator, point or comma, then up to
        // three decimals. It applies at every key, so incomplete forms such as "12." must be
        // allowed while typing.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six digits and three decimals") << "123456.789"
                                                       << "123456.789";
        QTest::newRow("seventh digit") << "1234567"
                                       << "123456";
        QTest::newRow("fourth decimal") << "1,2345"
                                        << "1,234";
        // The second point is refused but the 3 after it is accepted as another decimal, so
        // "1.2.3" ends as "1.23".
        QTest::newRow("second separator") << "1.2.3"
                                          << "1.23";
        QTest::newRow("separator without decimals") << "12."
                                                    << "12.";
        QTest::newRow("comma alone") << ","
                                     << ",";
        QTest::newRow("letters") << "1a2"
                                 << "12";
    }

    void newValueRule()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        QCOMPARE(typed(pages.widget<LineEditConnectable>("leNewValCounter"), keys), expected);
    }

    void unitNameRule()
    {
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        // m is taken, # is refused, 3 and x fill the three places, and y is one too many.
        QCOMPARE(typed(pages.widget<LineEditConnectable>("leCountUnits"), "m#3xy"), QStringLiteral("m3x"));
    }

    // New value times pulses must not exceed 4294967295, the largest unsigned 32-bit number. If it
    // would, the maximum becomes the quotient rounded down to a full hundred: 4294967295 / 500000
    // = 8589.9, so 8500. Otherwise the maximum stays at 10000.
    void pulsesPerUnitLimit_data()
    {
        QTest::addColumn<int>("pulses");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("shown");
        QTest::newRow("500000 at 10000") << 10000 << "500000" << 8500 << 8500;
        QTest::newRow("decimal comma") << 10000 << "500000,5" << 8500 << 8500;
        QTest::newRow("decimal point") << 10000 << "500000.5" << 8500 << 8500;
        // 429496.73 * 10000 = 4294967300, just 5 over the limit. The quotient lies slightly below
        // 10000, and rounding down to a hundred gives 9900.
        QTest::newRow("just over the limit") << 10000 << "429496.73" << 9900 << 9900;
        // 4294967295 / 999999.999 = 4294.97, which rounds down to 4200, the smallest maximum that
        // a permitted value can lead to.
        QTest::newRow("largest value") << 10000 << "999999.999" << 4200 << 4200;
        // The same value with 1000 pulses gives a product just under 1000000000, which fits. The
        // maximum is therefore not lowered, although 10000 pulses would be too many.
        QTest::newRow("largest value at 1000") << 1000 << "999999.999" << 10000 << 1000;
        QTest::newRow("no pulses") << 0 << "999999" << 10000 << 0;
        // A lone separator cannot be read as a number, so it puts no bound on the pulses.
        QTest::newRow("no number") << 10000 << "." << 10000 << 10000;
    }

    void pulsesPerUnitLimit()
    {
        QFETCH(int, pulses);
        QFETCH(QString, value);
        QFETCH(int, maximum);
        QFETCH(int, shown);
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        // The pulses are set before the new value, so it is the arrival of the value that triggers
        // the check and, where needed, cuts the pulses down.
        pages.node(ImpPath)->setValue(pulses);
        pages.widget<LineEditConnectable>("leNewValCounter")->setText(QVariant(value)); // as pasted
        auto* box = pages.widget<SpinBoxConnectable>("leImpCount2Unit");
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(box->value(), shown);
        // The cut has to reach the item as well. Otherwise the page would show one number and the
        // configuration would keep another.
        QCOMPARE(pages.node(ImpPath)->value().toInt(), shown);
        QVERIFY(value.toDouble() * shown <= 4294967295.0 || value == ".");
    }

    void pulsesPerUnitLimitFollowsBothFields()
    {
        FunctionPages pages;
        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        auto* box = pages.widget<SpinBoxConnectable>("leImpCount2Unit");
        auto* newValue = pages.widget<LineEditConnectable>("leNewValCounter");
        box->setValue(10000);
        typed(newValue, "500000");
        // As in the table of rows: 10000 pulses with a value of 500000 are reduced to 8500.
        QCOMPARE(box->value(), 8500);
        // Shortening the value lifts the bound but leaves the pulses where they were.
        QTest::keyClick(newValue, Qt::Key_Backspace);
        // Two digits are removed, which leaves 5000. As 5000 * 8500 = 42500000 fits easily, the
        // maximum returns to 10000, but the former 10000 pulses do not come back by themselves.
        QTest::keyClick(newValue, Qt::Key_Backspace);
        QCOMPARE(newValue->text(), QStringLiteral("5000"));
        QCOMPARE(box->maximum(), 10000);
        QCOMPARE(box->value(), 8500);

        // Raising the pulses after a large value was typed cannot make the product wrap.
        box->setValue(1000);
        typed(newValue, "999999");
        // 999999 * 1000 fits, so nothing is bounded yet. The overflow appears only when the pulses
        // are raised on the next line, and the check has to run for that field too.
        QCOMPARE(box->maximum(), 10000);
        box->setValue(10000);
        // 4294967295 / 999999 = 4294.97, rounded down to 4200. The comparison retries, so the
        // correction may also come after setValue() has returned.
        QTRY_COMPARE(box->value(), 4200);
        QCOMPARE(pages.node(ImpPath)->value().toInt(), 4200);
        QVERIFY(999999.0 * box->value() <= 4294967295.0);
    }

    void counterButtonsAndSource()
    {
        FunctionPages pages;
        QSignalSpy resetCounter(pages.counter, &Counter::resetCounter);
        QSignalSpy resetHistory(pages.counter, &Counter::resetCounterHistory);
        auto* history = pages.widget<PushButtonConnectable>("pbResetHistory");
        // Clearing the history does not depend on the counter being active, which it is not here.
        // It depends on the configuration source, as the offline step below shows.
        QVERIFY(history->isEnabled());
        QTest::mouseClick(history, Qt::LeftButton);
        QCOMPARE(resetHistory.size(), 1);

        pages.counter->setConfigurationSource(SourceOffline);
        QVERIFY(!history->isEnabled());
        QVERIFY(!pages.node("counter/gbHistory/pbResetHistory")->isEnabled());
        pages.counter->setConfigurationSource(SourceLocal);
        QVERIFY(history->isEnabled());

        pages.widget<CheckBoxConnectable>("cbActCounter")->setChecked(true);
        // The reset button needs an active counter and a new value. Without this line the click
        // would meet a disabled button.
        typed(pages.widget<LineEditConnectable>("leNewValCounter"), "57,25");
        QTest::mouseClick(pages.widget<PushButtonConnectable>("pbResetCounter"), Qt::LeftButton);
        QCOMPARE(resetCounter.size(), 1);
        // Still one: resetting the counter must not clear the history along with it.
        QCOMPARE(resetHistory.size(), 1);
    }

    // ---- service-SMS dialog ----

    void serviceDialogNewConfiguration()
    {
        // The tree is created before the dialog and is therefore destroyed after it, so the bound
        // items outlive the widgets.
        auto root = kq31special::buildTree();
        ServiceSMSSettingDialog dialog;
        Framework::ObjectsConnector binder;
        binder.connect(&dialog, kq31special::itemAt(root.get(), DialogPath)->children());
        // The checks below use isVisible(), which is false for every child until the dialog itself
        // is shown.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nastavení servisních SMS"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(buttons->buttons().size(), 1);
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok);

        for (const char* name :
             {"PowerDropout", "LowBattery", "TempDetecFault", "TempHigh", "TempLow", "ForwardSMS"}) {
            // The object names are put together from a prefix and the report name, cbSMSReport for
            // the box and lSMSReport for its label. Renaming a widget in the form makes the lookup
            // return null.
            auto* box = dialog.findChild<CheckBoxConnectable*>(QStringLiteral("cbSMSReport") + name);
            QVERIFY2(box->isVisible() && box->isChecked() && box->isEnabled(), name);
            QVERIFY2(dialog.findChild<LabelConnectable*>(QStringLiteral("lSMSReport") + name)->isVisible(),
                     name);
        }
        auto* delay = dialog.findChild<CheckBoxConnectable*>("cbSMSReportDelay");
        // The delay starts off but can be used, because the power report on which it depends
        // starts on.
        QVERIFY(delay->isVisible() && delay->isEnabled() && !delay->isChecked());
        // These two reports have widgets that can be found by name but must stay hidden, both the
        // box and its label.
        for (const char* name : {"LowCredit", "CountLimit"}) {
            QVERIFY2(!dialog.findChild<QWidget*>(QStringLiteral("cbSMSReport") + name)->isVisible(), name);
            QVERIFY2(!dialog.findChild<QWidget*>(QStringLiteral("lSMSReport") + name)->isVisible(), name);
        }
        QCOMPARE(dialog.findChild<LabelConnectable*>("lSMSReportTempDetecFault")->text(),
                 QStringLiteral("Porucha teplotního čidla"));
        QVERIFY(dialog.findChild<LabelConnectable*>("lSMSReportLowBattery")
                    ->toolTip()
                    .contains(QStringLiteral("Výběr skupin servisních reportů")));
    }

    void serviceDialogDelayFollowsPowerReport()
    {
        auto root = kq31special::buildTree();
        Item* dialogItem = kq31special::itemAt(root.get(), DialogPath);
        Item* powerItem = kq31special::itemAt(dialogItem, "lSMSReportPowerDropout/cbSMSReportPowerDropout");
        Item* delayItem = kq31special::itemAt(dialogItem, "lSMSReportDelay/cbSMSReportDelay");
        {
            ServiceSMSSettingDialog dialog;
            Framework::ObjectsConnector binder;
            binder.connect(&dialog, dialogItem->children());
            auto* power = dialog.findChild<CheckBoxConnectable*>("cbSMSReportPowerDropout");
            auto* delay = dialog.findChild<CheckBoxConnectable*>("cbSMSReportDelay");
            delay->setChecked(true);
            // Turning the power report off has two effects: the delay box is disabled, and its
            // tick is removed in the widget and in the item. That is why the delay was ticked
            // first.
            power->setChecked(false);
            QVERIFY(!delay->isEnabled());
            QCOMPARE(delayItem->value().toBool(), false);
            power->setChecked(true);
            QVERIFY(delay->isEnabled());
            // Turning the report on again makes the delay available but does not restore the
            // former tick.
            QVERIFY(!delay->isChecked());
            // Left off deliberately, so the dialog opened later starts with an unchecked power
            // report.
            power->setChecked(false);
            // Escape closes like OK: what was changed stays changed.
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(powerItem->value().toBool(), false);
        // An edit deep in the tree marks the root as changed too, so the root alone tells whether
        // anything was edited.
        QVERIFY(root->flags() & Item::Changed);

        // Reopened: the delay switch is disabled under the unchecked power report, and one that
        // arrives checked stays checked.
        delayItem->setValue(true);
        ServiceSMSSettingDialog dialog;
        Framework::ObjectsConnector binder;
        binder.connect(&dialog, dialogItem->children());
        auto* delay = dialog.findChild<CheckBoxConnectable*>("cbSMSReportDelay");
        QVERIFY(!dialog.findChild<CheckBoxConnectable*>("cbSMSReportPowerDropout")->isChecked());
        QVERIFY(!delay->isEnabled());
        // Only switching the power report off clears the delay. Binding just disables it; if
        // opening the dialog cleared it, the stored configuration would change without any action
        // by the user.
        QVERIFY(delay->isChecked());
        QCOMPARE(delayItem->value().toBool(), true);
    }

    // The two temperature reports are one pair of flags of the unit, shown in the dialog and on
    // the thermometer page; the link keeps both places equal.
    void serviceDialogMirrorsThermometerReports()
    {
        LinkTiming::reset();
        auto bus = std::make_shared<kq31sim::SimBus>();
        kq31sim::SimUnit& unit = bus->addUnit("FT01", "KQ31AB12345678");
        unit.setConfigBytes(0x17A, "11"); // both temperature reports on
        LocalConnector link(bus, testsupport::sandboxPath() + QStringLiteral("/link.log"));
        QSignalSpy found(&link, &LocalConnector::deviceFound);
        link.getSerialDevices();
        QVERIFY(!found.isEmpty());
        // The link has to be taken in this order: search, choose one of the devices found,
        // connect, then load. The device comes out of the recorded signal, where it is held as a
        // QVariant.
        link.deviceSelected(found.first().at(0).value<DeviceInfo>());
        link.connectDevice();

        FunctionPages pages;
        // Queued, as across the link's thread: the switch's item takes the change first.
        QObject::connect(pages.thermometer, SIGNAL(OverATXChanged()), &link, SLOT(OverATXChanged()),
                         Qt::QueuedConnection);
        QSignalSpy loaded(&link, &Connector::loadedSignal);
        // Loads into the same tree to which the pages are bound, so the unit's settings reach the
        // widgets through their items. The result signal is there when the call returns, hence no
        // waiting.
        link.load(pages.root.get());
        QCOMPARE(loaded.size(), 1);
        QVERIFY(loaded.first().at(0).toBool());
        auto* overAth = pages.widget<CheckBoxConnectable>("cbOverATH");
        Item* dialogItem = pages.node(DialogPath);
        Item* tempHigh = kq31special::itemAt(dialogItem, "lSMSReportTempHigh/cbSMSReportTempHigh");
        QVERIFY(overAth->isChecked());
        QVERIFY(tempHigh->value().toBool());

        {
            ServiceSMSSettingDialog dialog;
            Framework::ObjectsConnector binder;
            binder.connect(&dialog, dialogItem->children());
            // Queued like the connection of the page: the item behind the box has its new value
            // before the link reads it.
            QObject::connect(&dialog, SIGNAL(SMSReportTempsChanged()), &link, SLOT(SMSReportTempsChanged()),
                             Qt::QueuedConnection);
            dialog.findChild<CheckBoxConnectable*>("cbSMSReportTempHigh")->setChecked(false);
            // The queued call runs only when events are processed. The retrying check does that,
            // where a plain comparison would still see the old state.
            QTRY_VERIFY(!overAth->isChecked());
            QCOMPARE(pages.node("thermometer/gbSMSReports/lOverATH/cbOverATH")->value().toBool(), false);
        }
        // The link's own copy of the configuration must follow the two switches, not just the
        // items in the tree.
        QCOMPARE(link.config().reportTempHigh, false);

        // And back: the page's switch reaches the dialog's item.
        overAth->setChecked(true);
        QTRY_COMPARE(tempHigh->value().toBool(), true);
    }

    // ---- look ----

    void pagesShowTheirPictures()
    {
        FunctionPages pages;
        pages.frame.resize(1173, 957);
        // The list needs one element type, so each page pointer is cast to QWidget before the
        // loop.
        for (QWidget* page :
             {static_cast<QWidget*>(pages.thermometer), static_cast<QWidget*>(pages.thermostat),
              static_cast<QWidget*>(pages.counter)}) {
            auto* picture = page->findChild<QLabel*>("label_9");
            // Asks for the pixmap by value, the overload that returns a copy instead of a pointer
            // to the label's own.
            const QPixmap pixmap = picture->pixmap(Qt::ReturnByValue);
            QVERIFY2(!pixmap.isNull(), qPrintable(page->objectName()));
            QCOMPARE(pixmap.size(), QSize(500, 468));
            // A label shows either a picture or text. An empty text confirms that no placeholder
            // from the form is left.
            QCOMPARE(picture->text(), QString());
        }
        // Set MORVANE_SCREENSHOT_DIR to look at the pages as they are drawn.
        const QString folder = qEnvironmentVariable("MORVANE_SCREENSHOT_DIR");
        // The checks end here in a normal run. What follows only writes images and compares
        // nothing, apart from waiting for the dialog to appear.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        for (QWidget* page :
             {static_cast<QWidget*>(pages.thermometer), static_cast<QWidget*>(pages.thermostat),
              static_cast<QWidget*>(pages.counter)}) {
            page->resize(1173, 957);
            page->grab().save(folder + QLatin1Char('/') + page->objectName() + QStringLiteral(".png"));
        }
        // The dialog gets a tree of its own, so it is drawn with the defaults of a new
        // configuration and independently of the pages above.
        auto root = kq31special::buildTree();
        ServiceSMSSettingDialog dialog;
        Framework::ObjectsConnector binder;
        binder.connect(&dialog, kq31special::itemAt(root.get(), DialogPath)->children());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.grab().save(folder + QStringLiteral("/serviceSmsDialog.png"));
    }
};

MORVANE_TEST_MAIN(TestKq31SpecialPages)
#include "tst_kq31specialpages.moc"
