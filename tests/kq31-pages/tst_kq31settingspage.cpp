// The KQ-31 settings page bound by object name to the real parameter tree, and the
// authorisation dialog.
#include "authorisationdialog.h"
#include "checkboxconnectable.h"
#include "comboboxconnectable.h"
#include "connectable.h"
#include "datetimeeditconnectable.h"
#include "lineeditconnectable.h"
#include "objectsconnector.h"
#include "pagesfixture.h"
#include "pushbuttonconnectable.h"
#include "radiobuttonconnectable.h"
#include "settings.h"
#include "spinboxconnectable.h"
#include "testenvironment.h"
#include "timeeditconnectable.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

using Framework::Item;
using kq31pagestest::Tree;

namespace {

// A settings page bound as the plug-in object binds it.
struct BoundPage
{
    // The page is bound to the children of the settings item, not to that item itself. The three
    // members already exist when this body runs, because a constructor body follows all member
    // initialisers.
    BoundPage() { binder.connect(&page, tree->settingsItem()->children()); }

    // T may be any QObject class, so a QButtonGroup can be fetched as well as a widget. Name and
    // type must both match; otherwise the result is null.
    template <typename T = QWidget> T* widget(const QString& name) const { return page.findChild<T*>(name); }

    // Paths are slash-separated and start below the settings item, as in
    // "gbGSM/lLimitSMS/sbLimitSMS". The whole path is needed because an object name can occur in
    // more than one group.
    Item* item(const QString& path) const { return kq31pagestest::at(tree->settingsItem(), path); }

    // The value the item has once the configuration JSON is read back into a fresh tree.
    QVariant afterJson(const QString& path) const
    {
        bool ok = false;
        moduleKQ_31::Configuration fresh(&ok);
        fresh.topItem()->fromJson(tree.json(), true, false);
        return kq31pagestest::at(fresh.settingsItem(), path)->value();
    }

    // The order of these three members matters. C++ destroys them in reverse, so the binder goes
    // first, then the page, and the tree with its items last. With the tree declared after the
    // page, the items would be gone while widgets still referred to them.
    Tree tree;
    moduleKQ_31::Settings page;
    Framework::ObjectsConnector binder;
};

// Replaces the text by key events, as a user would, because setText() would bypass the field's
// validator. The Delete key on the selected text is a step of its own, so an empty replacement
// still clears the default; the "emptied" rows of inputRules rely on that.
void typeReplacing(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    kq31pagestest::typeInto(edit, text);
}

QDialogButtonBox* buttons(AuthorisationDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
}

// Asks the real OK button for its state, so the tests see the outcome of the dialog's own check on
// the code and need not repeat its rule.
bool okEnabled(AuthorisationDialog& dialog)
{
    return buttons(dialog)->button(QDialogButtonBox::Ok)->isEnabled();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one it is named after. Each test builds its own page or dialog, so an edit made in
// one cannot show up in the next.
class SettingsPageTest : public QObject
{
    Q_OBJECT

private slots:
    void everyItemFindsItsWidget();
    void newConfiguration();
    void editsReachTheConfiguration_data();
    void editsReachTheConfiguration();
    void groupSwitches_data();
    void groupSwitches();
    void setControlsAfterALoadThatToggledNothing();
    void inputRules_data();
    void inputRules();
    void timesOfDay();
    void secretsMaskedUntilRevealed();
    void clockControls();
    void languageChangeKeepsTheMode();

    void authorisationCodeLength();
    void authorisationForm();
    void authorisationEndings_data();
    void authorisationEndings();
};

// Binding by object name: every item of the page's node meets its widget, except the ones
// without a widget of their own.
void SettingsPageTest::everyItemFindsItsWidget()
{
    BoundPage bound;
    QVERIFY(bound.tree.complete);
    Item* settings = bound.tree->settingsItem();
    Item* serviceReports = kq31pagestest::at(settings, QStringLiteral("gbSMSReport"));
    QVERIFY(serviceReports);
    // The PIN field has an item under gbPasswords and another under gbGSM, but the form has one
    // widget of that name. The gbGSM item owns it, so the gbPasswords one is exempt here together
    // with its label.
    const QSet<Item*> withoutWidget{kq31pagestest::at(settings, "gbPasswords/label_2"),
                                    kq31pagestest::at(settings, "gbPasswords/lPINSIM"),
                                    kq31pagestest::at(settings, "gbPasswords/lPINSIM/lePINSIM"),
                                    serviceReports};
    // A path that no longer resolves puts null in the set. Caught here, it points to the path;
    // otherwise the item meant to be exempt would fail further down as one without a widget.
    QVERIFY(!withoutWidget.contains(nullptr));
    const QList<Item*> notShown = kq31pagestest::allBelow(serviceReports);

    int bound_ = 0;
    for (Item* item : kq31pagestest::allBelow(settings)) {
        if (withoutWidget.contains(item) || notShown.contains(item))
            continue;
        const QString name = item->objectName();
        // A button group is a QObject but not a QWidget, so the widget lookup below would return
        // null for it. It is checked by its two buttons instead and is not counted in bound_.
        if (name == QLatin1String("bgRenewPower")) {
            QButtonGroup* group = bound.widget<QButtonGroup>(name);
            QVERIFY(group);
            QCOMPARE(group->buttons().size(), 2);
            continue;
        }
        QWidget* widget = bound.widget(name);
        QVERIFY2(widget, qPrintable(name));
        // The binding interface is a second base class beside the Qt widget, so a run-time cast is
        // used. Null means a plain widget that cannot be bound.
        auto* connectable = dynamic_cast<Framework::Connectable*>(widget);
        QVERIFY2(connectable, qPrintable(name));
        // Compares the pointers, not the names: with two items of one name, a widget bound to the
        // wrong one would still have a matching name.
        QVERIFY2(connectable->item == item, qPrintable(name));
        ++bound_;
    }
    // Keeps the loop from passing on an empty or much reduced tree, where it would have nothing to
    // check.
    QVERIFY(bound_ > 40);

    // And every bound widget of the form has its item.
    for (QWidget* widget : bound.page.findChildren<QWidget*>()) {
        // The loop above starts from the items and would miss a bindable widget that no item
        // names. This one starts from the widgets and skips those without the binding interface,
        // such as the boxes that reveal the secrets.
        if (auto* connectable = dynamic_cast<Framework::Connectable*>(widget))
            QVERIFY2(connectable->item, qPrintable(widget->objectName()));
    }
}

// Nothing is loaded or edited here, so the values are the defaults of the parameter tree as they
// reach the widgets through binding. The Czech texts are the ones shown while no translator is
// installed.
void SettingsPageTest::newConfiguration()
{
    BoundPage bound;
    QCOMPARE(bound.widget<QLineEdit>("leName")->text(), QStringLiteral("KQ-31"));
    QCOMPARE(bound.widget<QLineEdit>("lePassword")->text(), moduleKQ_31::Configuration::defaultPassword());
    QVERIFY(bound.widget<QCheckBox>("cbLimitSMSActivated")->isChecked());
    QCOMPARE(bound.widget<QSpinBox>("sbLimitSMS")->value(), 50);
    QVERIFY(bound.widget<QCheckBox>("cbAutoSMSActivated")->isChecked());
    QCOMPARE(bound.widget<QSpinBox>("sbAutoSMSDD")->value(), 1);
    // Times of day are milliseconds since midnight: 43200000 / 3600000 = 12, so the default is
    // noon.
    QCOMPARE(bound.widget<Framework::TimeEditConnectable>("cbAutoSMSHH")->msecs(), 43200000);
    QVERIFY(bound.widget<QRadioButton>("rbReconnectStatusLastState")->isChecked());
    QVERIFY(!bound.widget<QCheckBox>("cbCreditActivated")->isChecked());
    QCOMPARE(bound.widget<QLabel>("lName")->text(), QStringLiteral("Název"));
    QCOMPARE(bound.widget<QPushButton>("pbSetTime")->text(), QStringLiteral("Nastavit"));
    // The bounds the items give, and the form's own where they give none.
    QCOMPARE(bound.widget<QSpinBox>("sbAutoSMSDD")->maximum(), 60);
    QCOMPARE(bound.widget<QSpinBox>("sbLimitSMS")->maximum(), 255);
    QCOMPARE(bound.widget<QSpinBox>("sbCreditPosition")->maximum(), 99);
    QCOMPARE(bound.widget<QSpinBox>("leCreditDD")->minimum(), 1);
    QCOMPARE(bound.widget<QSpinBox>("leCreditDD")->maximum(), 14);
    QCOMPARE(bound.widget<QLineEdit>("leCreditCommand")->maxLength(), 6);
}

// Each row names a widget, the input given to it, the item expected to take it and the value
// expected there. Rows for check boxes and radio buttons are carried out as a click, so their
// input value is not read.
void SettingsPageTest::editsReachTheConfiguration_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("saved");
    QTest::newRow("name") << "leName" << QVariant("CHATA 2") << "gbPasswords/lName/leName"
                          << QVariant("CHATA 2");
    QTest::newRow("password") << "lePassword" << QVariant("4711") << "gbPasswords/lPassword/lePassword"
                              << QVariant("4711");
    QTest::newRow("PIN goes to the GSM item")
        << "lePINSIM" << QVariant("0852") << "gbGSM/lPINSIM/lePINSIM" << QVariant("0852");
    QTest::newRow("credit switch") << "cbCreditActivated" << QVariant(true)
                                   << "gbCredit/lCreditActive/cbCreditActivated" << QVariant(true);
    QTest::newRow("limit") << "sbLimitSMS" << QVariant(120) << "gbGSM/lLimitSMS/sbLimitSMS" << QVariant(120);
    // The group of two radio buttons shares one item holding a number. Choosing this button stores
    // 1, not the true that a single check box would store.
    QTest::newRow("outputs off after power")
        << "rbReconnectStatusOutputOut" << QVariant(true) << "gbReconnectStatus/bgRenewPower" << QVariant(1);
    // 18:45 is 18 * 3600000 + 45 * 60000 = 67500000 ms. The qint64 matches the toLongLong() with
    // which the test reads the input.
    QTest::newRow("credit query time")
        << "leCreditHH" << QVariant(qint64(18 * 3600000 + 45 * 60000))
        << "gbCredit/lCreditPerioda3/leCreditHH" << QVariant(qint64(18 * 3600000 + 45 * 60000));
}

void SettingsPageTest::editsReachTheConfiguration()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, input);
    QFETCH(QString, path);
    QFETCH(QVariant, saved);
    BoundPage bound;
    bound.page.show();
    // Focus and mouse input are dependable only once the window is on screen, so the wait comes
    // before any editing.
    QVERIFY(QTest::qWaitForWindowExposed(&bound.page));
    QWidget* target = bound.widget(widget);
    QVERIFY(target);
    if (auto* edit = qobject_cast<Framework::LineEditConnectable*>(target)) {
        typeReplacing(edit, input.toString());
    } else if (auto* time = qobject_cast<Framework::TimeEditConnectable*>(target)) {
        time->setMsecs(input.toLongLong());
    } else if (auto* spin = qobject_cast<QSpinBox*>(target)) {
        spin->setValue(input.toInt());
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        // A check box or radio button reacts only on its indicator and text, and the widget may be
        // wider than both. Five pixels from the left edge at half height hits the indicator, where
        // the centre could miss.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
    }
    Item* item = bound.item(path);
    QVERIFY(item);
    // Compared as text because the stored type may differ from the type in the row, above all
    // after the trip through JSON, where numbers need not return as the same integer type.
    QCOMPARE(item->value().toString(), saved.toString());
    // The edit must also mark the item as changed. The value alone would not show that it was
    // taken as an edit.
    QVERIFY(item->flags().testFlag(Item::Changed));
    QCOMPARE(bound.afterJson(path).toString(), saved.toString());
}

void SettingsPageTest::groupSwitches_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("daily limit") << "cbLimitSMSActivated" << QStringList{"sbLimitSMS"}
                                 << QStringList{"lLimitSMS", "lCBLimitSMS"};
    QTest::newRow("automatic SMS") << "cbAutoSMSActivated" << QStringList{"sbAutoSMSDD", "cbAutoSMSHH"}
                                   << QStringList{"lAutoSMS", "lAutoSMS2"};
    QTest::newRow("credit") << "cbCreditActivated"
                            << QStringList{"leCreditCommand", "leCreditDD", "leCreditHH", "sbCreditLowLimit",
                                           "sbCreditPosition"}
                            << QStringList{"lCreditCommand", "lCreditPerioda", "lCreditLowLimit"};
}

// A switch enables its group's value fields only; values and labels stay.
void SettingsPageTest::groupSwitches()
{
    QFETCH(QString, toggle);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, labels);
    BoundPage bound;
    auto* box = bound.widget<QCheckBox>(toggle);
    // The spy is attached in every row, not just the automatic SMS one. The other rows thereby
    // prove that their switches do not emit this signal.
    QSignalSpy autoSms(&bound.page, &moduleKQ_31::Settings::AutoSMSActivatedChanged);
    // A value other than the default of 1, set before any switching, so a switch that reset its
    // field would show at the end.
    bound.widget<QSpinBox>("sbAutoSMSDD")->setValue(7);
    // Two of the switches are already on in a new configuration, so their first pass toggles
    // nothing and checks the state left by binding. The credit switch starts off and is really
    // toggled in all three passes.
    for (bool on : {true, false, true}) {
        box->setChecked(on);
        for (const QString& field : fields)
            QCOMPARE(bound.widget(field)->isEnabled(), on);
        for (const QString& label : labels)
            QVERIFY(bound.widget(label)->isEnabled());
        QVERIFY(box->isEnabled());
    }
    QCOMPARE(bound.widget<QSpinBox>("sbAutoSMSDD")->value(), 7);
    if (toggle == QLatin1String("cbAutoSMSActivated")) {
        // The switch starts on, so the first pass emits nothing; going off and on again gives the
        // two signals, false and then true.
        QCOMPARE(autoSms.size(), 2);
        QCOMPARE(autoSms.at(0).at(0).toBool(), false);
        QCOMPARE(autoSms.at(1).at(0).toBool(), true);
    } else {
        QCOMPARE(autoSms.size(), 0);
    }
}

// Enabled states normally follow a switch being toggled. A load that leaves a switch as it was
// toggles nothing, so setControls() has to derive the states from the current positions. This test
// checks that it does, and that it also reports the automatic SMS state.
void SettingsPageTest::setControlsAfterALoadThatToggledNothing()
{
    BoundPage bound;
    // Loaded as they were: the credit switch stayed off, so nothing disabled its fields.
    QVERIFY(!bound.widget<QCheckBox>("cbCreditActivated")->isChecked());
    bound.widget<QCheckBox>("cbLimitSMSActivated")->setChecked(false);
    // Creates the mismatch by hand: the switch is off but its field is enabled. Only setControls()
    // can put that right, as the switch does not move again.
    bound.widget("sbLimitSMS")->setEnabled(true);
    QSignalSpy autoSms(&bound.page, &moduleKQ_31::Settings::AutoSMSActivatedChanged);
    bound.page.setControls();
    QVERIFY(!bound.widget("sbLimitSMS")->isEnabled());
    QVERIFY(!bound.widget("leCreditCommand")->isEnabled());
    QVERIFY(!bound.widget("sbCreditPosition")->isEnabled());
    QVERIFY(bound.widget("sbAutoSMSDD")->isEnabled());
    // The automatic SMS box was not touched, yet its state is announced once, so listeners get the
    // current value even when nothing toggled.
    QCOMPARE(autoSms.size(), 1);
    QCOMPARE(autoSms.first().at(0).toBool(), true);
}

// The typed text goes in key by key, and kept is what must remain. A refused character is dropped
// and the typing carries on, so later characters can still be accepted.
void SettingsPageTest::inputRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("name: 16th character") << "leName"
                                          << "ABCDEFGHIJKLMNOP"
                                          << "ABCDEFGHIJKLMNO";
    // Traced: D stays, ů is refused, m becomes M, the blank stays, # is refused, 1 stays, ? is
    // refused, then the blank and A stay, which leaves "DM 1 A".
    QTest::newRow("name: # ? and diacritics refused, blank kept") << "leName"
                                                                  << "Dům #1? A"
                                                                  << "DM 1 A";
    // What the unit stores: capitals, as the field shows them while typing.
    QTest::newRow("name: capitals as typed") << "leName"
                                             << "Garage 2b"
                                             << "GARAGE 2B";
    // 1 and 2 are taken, a is refused, 3 and 4 fill the four places, and 5 finds no room.
    QTest::newRow("password: letter and fifth digit") << "lePassword"
                                                      << "12a345"
                                                      << "1234";
    QTest::newRow("password: one digit") << "lePassword"
                                         << "7"
                                         << "7";
    QTest::newRow("password: emptied") << "lePassword"
                                       << ""
                                       << "";
    // 9 is taken, x is refused, then 8, 7 and 6 fill up the four digits; the remaining 5 and 4 are
    // dropped.
    QTest::newRow("PIN: digits only, four") << "lePINSIM"
                                            << "9x87654"
                                            << "9876";
    QTest::newRow("PIN: none") << "lePINSIM"
                               << ""
                               << "";
}

void SettingsPageTest::inputRules()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    BoundPage bound;
    bound.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.page));
    auto* edit = bound.widget<QLineEdit>(field);
    typeReplacing(edit, typed);
    // Retries for a while, so a correction that the field makes only after the key event is
    // accepted too. The item is read next and must hold the same text as the field.
    QTRY_COMPARE(edit->text(), kept);
    QCOMPARE(static_cast<Framework::LineEditConnectable*>(edit)->item->value().toString(), kept);
}

// Both times of day hold whole minutes up to 23:59.
void SettingsPageTest::timesOfDay()
{
    BoundPage bound;
    for (const QString& name : {QStringLiteral("cbAutoSMSHH"), QStringLiteral("leCreditHH")}) {
        auto* time = bound.widget<Framework::TimeEditConnectable>(name);
        QCOMPARE(time->step(), 60000);
        // 23 * 3600000 + 59 * 60000 = 86340000 ms, which is 23:59 and the last whole minute of the
        // day.
        QCOMPARE(time->maximum(), 86340000);
        QCOMPARE(time->minimum(), 0);
        time->setMsecs(45296789); // 12:34:56.789
        // The 56.789 seconds are cut off: 12 * 3600000 + 34 * 60000 = 45240000. Rounding to the
        // nearest minute would give 12:35.
        QCOMPARE(time->msecs(), 45240000);
        // One millisecond before midnight. It must come back as 23:59, since rounding up would
        // give 24:00, which is beyond the maximum.
        time->setMsecs(86399999);
        QCOMPARE(time->msecs(), 86340000);
        QCOMPARE(time->item->value().toLongLong(), 86340000);
    }
}

// The unit's password and the SIM PIN show as dots until their box is ticked; the boxes bind
// to nothing and the values are stored as typed.
void SettingsPageTest::secretsMaskedUntilRevealed()
{
    BoundPage bound;
    const QList<QPair<QString, QString>> secrets{{"lePassword", "chbShowPassword"},
                                                 {"lePINSIM", "chbShowPINSIM"}};
    for (const auto& secret : secrets) {
        auto* edit = bound.widget<QLineEdit>(secret.first);
        auto* reveal = bound.widget<QCheckBox>(secret.second);
        QVERIFY(reveal);
        QCOMPARE(reveal->text(), QStringLiteral("Zobrazit"));
        QVERIFY(!dynamic_cast<Framework::Connectable*>(reveal));
        // The whole tree is searched, not just this page's node, so ticking a box can have no item
        // to change and is not saved with the configuration.
        QVERIFY(!kq31pagestest::named(bound.tree->topItem(), secret.second));
        QVERIFY(!reveal->isChecked());
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        reveal->setChecked(true);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        // Unticking is checked as well, because the secret has to disappear again and not just
        // start out hidden.
        reveal->setChecked(false);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
    bound.widget<QLineEdit>("lePINSIM")->setText(QStringLiteral("1234"));
    // The dots are only a matter of display. The item and the JSON hold the plain digits, here
    // while the field is masked.
    QCOMPARE(bound.afterJson("gbGSM/lPINSIM/lePINSIM").toString(), QStringLiteral("1234"));
}

void SettingsPageTest::clockControls()
{
    {
        // Before binding: the computer's clock is the mode and the clock field is off.
        moduleKQ_31::Settings page;
        auto* mode = page.findChild<QComboBox*>(QStringLiteral("cbNastaveniCasu"));
        QCOMPARE(mode->count(), 2);
        QCOMPARE(mode->itemText(0), QStringLiteral("Ručně"));
        QCOMPARE(mode->itemData(0).toString(), QStringLiteral("0"));
        QCOMPARE(mode->itemText(1), QStringLiteral("Dle PC"));
        QCOMPARE(mode->itemData(1).toString(), QStringLiteral("1"));
        QCOMPARE(mode->currentIndex(), 1);
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("teCas"))->isEnabled());
    }
    BoundPage bound;
    auto* mode = bound.widget<QComboBox>("cbNastaveniCasu");
    auto* clock = bound.widget("teCas");
    auto* setTime = bound.widget<Framework::PushButtonConnectable>("pbSetTime");
    QVERIFY(!clock->isEnabled());
    // The spies are attached after binding, because binding itself moves the choice from "Dle PC"
    // to "Ručně" and that step is not to be counted.
    QSignalSpy modeChanges(&bound.page, &moduleKQ_31::Settings::typNastaveniCasuChanged);
    QSignalSpy setRequests(&bound.page, &moduleKQ_31::Settings::setDeviceTime);
    // Bound, the choice follows its item, whose unset value is "by hand".
    QCOMPARE(mode->currentIndex(), 0);
    mode->setCurrentIndex(1);
    mode->setCurrentIndex(0);
    QCOMPARE(modeChanges.size(), 2);
    QCOMPARE(modeChanges.at(0).at(0).toInt(), 1);
    QCOMPARE(modeChanges.at(1).at(0).toInt(), 0);
    // The clock field follows this call and not the choice in the list: the mode stays at index 0
    // while the field is switched on and off again.
    bound.page.setTimeControl(true);
    QVERIFY(clock->isEnabled());
    bound.page.setTimeControl(false);
    QVERIFY(!clock->isEnabled());

    bound.page.setConfigurationSource(SourceOffline);
    QVERIFY(!setTime->isEnabled());
    // The item is disabled along with its button, so the tree and the page agree on what can be
    // used.
    QVERIFY(!setTime->item->isEnabled());
    QVERIFY(!mode->isEnabled());
    bound.page.setConfigurationSource(SourceLocal);
    QVERIFY(setTime->isEnabled());
    QVERIFY(mode->isEnabled());
    // Comes after the source is local again, because a disabled button ignores clicks and no
    // request would be sent.
    QTest::mouseClick(setTime, Qt::LeftButton);
    QCOMPARE(setRequests.size(), 1);
}

void SettingsPageTest::languageChangeKeepsTheMode()
{
    BoundPage bound;
    auto* mode = bound.widget<QComboBox>("cbNastaveniCasu");
    // Index 1 differs from the bound default of 0, so a language change that rebuilt the list and
    // fell back to its first entry would be noticed.
    mode->setCurrentIndex(1);
    QSignalSpy modeChanges(&bound.page, &moduleKQ_31::Settings::typNastaveniCasuChanged);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(KQ31_PAGES_QM)));
    QVERIFY(QCoreApplication::installTranslator(&english));
    // Installing a translator makes Qt post language-change events to the windows. The widgets
    // take their new texts only once those events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(mode->currentIndex(), 1);
    QCOMPARE(mode->currentText(), QStringLiteral("By PC"));
    QCOMPARE(mode->itemText(0), QStringLiteral("Manually"));
    QCOMPARE(bound.widget<QCheckBox>("chbShowPINSIM")->text(), QStringLiteral("Show"));
    // New texts for the entries are not a new choice. A signal here would tell listeners of a mode
    // change that nobody made.
    QCOMPARE(modeChanges.size(), 0);
    // Translators belong to the whole application. Taking this one out brings the Czech texts
    // back, on which later tests compare.
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::processEvents();
    QCOMPARE(mode->currentText(), QStringLiteral("Dle PC"));
}

// A one-digit unit password can be confirmed; no more than eight characters can be typed.
void SettingsPageTest::authorisationCodeLength()
{
    AuthorisationDialog dialog(false);
    auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("pcEdit"));
    QVERIFY(!okEnabled(dialog));
    QTest::keyClicks(code, QStringLiteral("8"));
    QVERIFY(okEnabled(dialog));
    QTest::keyClicks(code, QStringLiteral("069"));
    QVERIFY(okEnabled(dialog));
    // "8" and "069" make four characters, so four backspaces empty the field and OK must be
    // disabled again.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(code, Qt::Key_Backspace);
    QVERIFY(!okEnabled(dialog));
    // Nine characters are typed into the empty field; the ninth is refused and code() returns the
    // first eight.
    QTest::keyClicks(code, QStringLiteral("123456789"));
    QCOMPARE(dialog.code(), QStringLiteral("12345678"));
    QCOMPARE(code->echoMode(), QLineEdit::Password);
}

void SettingsPageTest::authorisationForm()
{
    for (bool wrongCode : {false, true}) {
        AuthorisationDialog dialog(wrongCode);
        dialog.show();
        // A child widget counts as visible only when its window is shown. Without this step the
        // label for a wrong code would seem hidden in both passes.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Autorizace"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* wrong = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
        QCOMPARE(wrong->isVisible(), wrongCode);
        QCOMPARE(wrong->text(), QStringLiteral("Chybný kód!"));
        QVERIFY(wrong->font().bold());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(),
                 QStringLiteral("Přístupové heslo:"));

        QSignalSpy asked(&dialog, &AuthorisationDialog::sendPassword);
        auto* send = dialog.findChild<QPushButton*>(QStringLiteral("pbSendCode"));
        QCOMPARE(send->text(), QStringLiteral("Poslat heslo"));
        QTest::mouseClick(send, Qt::LeftButton);
        // The second click shows that a password can be asked for repeatedly: each click emits the
        // signal and the dialog stays open.
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(asked.size(), 2);
        QVERIFY(dialog.isVisible());
    }
}

void SettingsPageTest::authorisationEndings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("close button") << "close" << int(QDialog::Rejected);
}

void SettingsPageTest::authorisationEndings()
{
    QFETCH(QString, ending);
    QFETCH(int, result);
    AuthorisationDialog dialog(false);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("pcEdit")), QStringLiteral("4711"));
    // exec() blocks in its own event loop, so the action that ends the dialog is queued beforehand
    // and runs once that loop has started. With the dialog as context, the call is dropped if the
    // dialog no longer exists.
    QTimer::singleShot(0, &dialog, [&dialog, ending] {
        if (ending == QLatin1String("ok"))
            buttons(dialog)->button(QDialogButtonBox::Ok)->click();
        else if (ending == QLatin1String("cancel"))
            buttons(dialog)->button(QDialogButtonBox::Cancel)->click();
        else if (ending == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(dialog.exec(), result);
    // The typed code stays readable after all four endings, rejection included, so the result of
    // exec() alone tells whether it was confirmed.
    QCOMPARE(dialog.code(), QStringLiteral("4711"));
}

MORVANE_TEST_MAIN(SettingsPageTest)
#include "tst_kq31settingspage.moc"
