// The KQ-57K settings form bound to the real settings items: patterns, rules between
// fields, the clock, the communication choice and the masked secrets.
#include "checkboxconnectable.h"
#include "comboboxconnectable.h"
#include "datetimeeditconnectable.h"
#include "deviceinfo.h"
#include "groupboxconnectable.h"
#include "lineeditconnectable.h"
#include "modalanswerer.h"
#include "objectsconnector.h"
#include "pagesfixture.h"
#include "radiobuttonconnectable.h"
#include "settings.h"
#include "spinboxconnectable.h"
#include "testenvironment.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

using Framework::Item;
using kq57kpagestest::named;
using moduleKQ_57K::Settings;

namespace {

// Every message of the process while it lives.
class MessageLog
{
public:
    // Empties the buffer before taking over the handler, so a log starts without the messages of
    // an earlier one. The buffer is shared by all instances, so only one log may live at a time.
    // While it lives, messages are collected and not passed on to the previous handler.
    MessageLog()
    {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Qt may call the handler from any thread that logs, so the list is touched under the
            // mutex. The lambda captures nothing, because a message handler is a plain function
            // pointer; that is why the list and the mutex are static.
            QMutexLocker lock(&mutex());
            lines() << text;
        });
    }
    // Puts back the handler found at construction, so later tests print their messages as before.
    ~MessageLog() { qInstallMessageHandler(previous); }
    QString text() const
    {
        QMutexLocker lock(&mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    QtMessageHandler previous = nullptr;
};

// The page bound to the settings items, as the device object binds it.
struct BoundPage
{
    // Runs the given function on the tree before the page is bound, so a test can start from
    // values that are already there at binding. An empty function is skipped.
    explicit BoundPage(const std::function<void(kq57kpagestest::Tree&)>& beforeBinding = {})
    {
        if (beforeBinding)
            beforeBinding(tree);
        connector.connect(&page, tree.configuration.settings->children());
    }

    // Finds the item by object name anywhere below the settings; null when there is none, so the
    // name must match the tree exactly.
    Item* item(const char* name) const { return named(tree.configuration.settings, QLatin1String(name)); }
    // Searches the page's children at every depth and gives null if the name or the type does not
    // fit. T may be a base class such as QWidget when only the enabled state matters.
    template <typename T> T* widget(const char* name) const
    {
        return page.findChild<T*>(QLatin1String(name));
    }

    // Members are destroyed in reverse order, so the connector and the page go before the tree
    // whose items they are bound to. Keep the tree first.
    kq57kpagestest::Tree tree;
    Settings page;
    Framework::ObjectsConnector connector;
};

} // namespace

class SettingsPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well, so every row gets its own
    // answerer with no records.
    void init() { answerer.reset(new testsupport::ModalAnswerer); }
    void cleanup()
    {
        // Fails the test that has just run if a dialog was recorded in it, with the answerer's own
        // account as the message.
        QVERIFY2(answerer->records().isEmpty(), qPrintable(answerer->problems().join(QLatin1Char('\n'))));
        answerer.reset();
    }

    void everyItemFindsItsWidget();
    void editsReachItemsAndJson();
    void patterns_data();
    void patterns();
    void creditFieldsFollowTheCommand();
    void apnFieldsFollowGprs();
    void timeSources_data();
    void timeSources();
    void focusStopsTheLiveClock();
    void choiceSetsTheSwitches_data();
    void choiceSetsTheSwitches();
    void switchesPickTheChoice_data();
    void switchesPickTheChoice();
    void remoteSourceDisablesAndRulesKeepOff();
    void rulesHoldOverBinding();
    void secretsMaskedUntilRevealed_data();
    void secretsMaskedUntilRevealed();
    void helpTextNamesTheCodeSetting();
    void languageChangeKeepsTheTimeSource();

private:
    QScopedPointer<testsupport::ModalAnswerer> answerer;
};

void SettingsPageTest::everyItemFindsItsWidget()
{
    // Must be built before the page: the connector's complaints about missing or mismatched
    // widgets come while BoundPage binds.
    MessageLog log;
    BoundPage p;
    QVERIFY(p.tree.complete);
    QVERIFY2(!log.text().contains(QLatin1String("was not found")), qPrintable(log.text()));
    QVERIFY2(!log.text().contains(QLatin1String("Matching widget")), qPrintable(log.text()));

    QCOMPARE(p.page.objectName(), QStringLiteral("moduleKQ_57K__Settings"));
    QCOMPARE(p.page.windowTitle(), QStringLiteral("Form"));
    // Each item has its widget of the name, bound to that very item (the button group aside).
    for (Item* item : kq57kpagestest::allBelow(p.tree.configuration.settings)) {
        // The search is for QObject and not QWidget, because a QButtonGroup is an object without
        // being a widget and would not be found otherwise.
        QObject* widget = p.page.findChild<QObject*>(item->objectName());
        QVERIFY2(widget, qPrintable(item->objectName()));
        // Matching names are not enough: the widget must point back to this very item, which
        // catches two items sharing one widget name. Whatever is not Connectable must be the
        // button group.
        if (auto* bound = dynamic_cast<Framework::Connectable*>(widget))
            QVERIFY2(bound->item == item, qPrintable(item->objectName()));
        else
            QVERIFY2(qobject_cast<QButtonGroup*>(widget), qPrintable(item->objectName()));
    }
    // The reveal boxes are no item's.
    for (const char* name : {"programmingCodeReveal", "passwordReveal", "pinCodeReveal"})
        QVERIFY(!named(p.tree.configuration.settings, QLatin1String(name)));
    // The form's texts give way to the items'.
    QCOMPARE(p.widget<QLabel>("programmingCodeLabel")->text(), QStringLiteral("Programovací heslo"));
    QCOMPARE(p.widget<QPushButton>("saveTimeButton")->text(), QStringLiteral("Nastavit"));
}

void SettingsPageTest::editsReachItemsAndJson()
{
    BoundPage p;
    // The three edits go through different kinds of widget: typed keys, a click and a value set in
    // code. The field is cleared first so that the typed text is its whole content.
    auto* number = p.widget<Framework::LineEditConnectable>("serviceNumber1");
    number->clear();
    QTest::keyClicks(number, QStringLiteral("+420777"));
    p.widget<QCheckBox>("limitMaxSms")->click();
    // The period field is disabled while the credit command is empty, but setValue() works on a
    // disabled spin box too and still has to reach the item.
    p.widget<QSpinBox>("period")->setValue(30);

    QCOMPARE(p.item("serviceNumber1")->value().toString(), QStringLiteral("+420777"));
    QVERIFY(p.item("serviceNumber1")->flags().testFlag(Item::Changed));
    QCOMPARE(p.item("limitMaxSms")->value().toBool(), true);
    QCOMPARE(p.item("period")->value().toInt(), 30);

    // A second tree takes the JSON of the first, so the three values are shown to survive being
    // written and read, not just to sit in the items that were edited.
    bool ok = false;
    moduleKQ_57K::Configuration fresh(&ok);
    fresh.topItem.fromJson(
        QJsonDocument::fromJson(p.tree.configuration.topItem.toJsonString().toUtf8()).object(), true, false);
    QCOMPARE(named(fresh.settings, QStringLiteral("serviceNumber1"))->value().toString(),
             QStringLiteral("+420777"));
    QCOMPARE(named(fresh.settings, QStringLiteral("limitMaxSms"))->value().toBool(), true);
    QCOMPARE(named(fresh.settings, QStringLiteral("period"))->value().toInt(), 30);
}

// A row gives what is typed into a field, what must remain in it and whether the item is then in
// error. Characters that can never fit are dropped while typing; a text that is merely too short
// stays and is flagged.
void SettingsPageTest::patterns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("error");

    QTest::newRow("empty PIN") << "pinCode"
                               << ""
                               << "" << false;
    QTest::newRow("four-digit PIN") << "pinCode"
                                    << "1234"
                                    << "1234" << false;
    QTest::newRow("three-digit PIN") << "pinCode"
                                     << "123"
                                     << "123" << true;
    // The fifth digit is dropped, and the 1234 that remains is a complete PIN, so there is no
    // error.
    QTest::newRow("five digits stop at four") << "pinCode"
                                              << "12345"
                                              << "1234" << false;
    // Only the letter is dropped and typing goes on: 1, 2 and 4 remain. Three digits are too few,
    // so the item is in error although every kept character is allowed.
    QTest::newRow("PIN letter refused") << "pinCode"
                                        << "12a4"
                                        << "124" << true;
    QTest::newRow("number with plus") << "serviceNumber1"
                                      << "+420601"
                                      << "+420601" << false;
    QTest::newRow("empty number") << "serviceNumber2"
                                  << ""
                                  << "" << false;
    QTest::newRow("number letter refused") << "serviceNumber2"
                                           << "60x1"
                                           << "601" << false;
    // A plus is accepted at the start only; the second is skipped and the 0 after it is still
    // taken, giving +420.
    QTest::newRow("second plus refused") << "serviceNumber1"
                                         << "+42+0"
                                         << "+420" << false;
    QTest::newRow("code of two") << "programmingCode"
                                 << "AB"
                                 << "AB" << false;
    // One character is below the shortest code of two: it is kept and flagged. At the other end,
    // the thirty-first character is not taken at all, so a code of thirty stays free of error.
    QTest::newRow("code of one") << "programmingCode"
                                 << "A"
                                 << "A" << true;
    QTest::newRow("code of thirty") << "programmingCode" << QString(30, 'k') << QString(30, 'k') << false;
    QTest::newRow("code of thirty-one") << "programmingCode" << QString(31, 'k') << QString(30, 'k') << false;
}

void SettingsPageTest::patterns()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, error);

    BoundPage p;
    auto* edit = p.page.findChild<Framework::LineEditConnectable*>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    // Clearing by key after selecting everything removes a default value the way a user would, so
    // that only the typed text counts. For the empty rows this key is the whole edit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QApplication::processEvents();
    QCOMPARE(edit->text(), kept);
    // The item takes the text even when it is incomplete; the Error flag, not a withheld value,
    // marks it as unfit.
    QCOMPARE(named(p.tree.configuration.settings, field)->value().toString(), kept);
    QCOMPARE(named(p.tree.configuration.settings, field)->flags().testFlag(Item::Error), error);
}

void SettingsPageTest::creditFieldsFollowTheCommand()
{
    BoundPage p;
    const QList<QWidget*> fields{p.widget<QWidget>("position"), p.widget<QWidget>("period"),
                                 p.widget<QWidget>("minimum")};
    // True only if all three fields are in the wanted state. enabled(false) is therefore stricter
    // than !enabled(true), which would pass with just one field off.
    const auto enabled = [&fields](bool on) {
        for (QWidget* field : fields) {
            if (field->isEnabled() != on)
                return false;
        }
        return true;
    };
    auto* command = p.widget<QLineEdit>("command");
    QVERIFY(enabled(false));
    // A single character is enough to switch the fields on; the command need not be complete.
    // Removing it leaves the command empty and switches them off again.
    QTest::keyClick(command, '*');
    QVERIFY(enabled(true));
    QTest::keyClick(command, Qt::Key_Backspace);
    QVERIFY(enabled(false));
    // A read of the unit does the same.
    p.item("command")->setValue(QStringLiteral("*101#"));
    QVERIFY(enabled(true));
}

void SettingsPageTest::apnFieldsFollowGprs()
{
    BoundPage p;
    const auto enabled = [&p] {
        return QList<bool>{p.widget<QWidget>("apn")->isEnabled(), p.widget<QWidget>("username")->isEnabled(),
                           p.widget<QWidget>("password")->isEnabled()};
    };
    // GPRS is on by default.
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));
    p.item("gprsEnabled")->setValue(false);
    QCOMPARE(enabled(), (QList<bool>{false, false, false}));
    // Choosing the cloud turns the GPRS switch on, and that in turn brings back the three fields:
    // the rule has to work through the item as well as from a direct change of it.
    p.widget<QAbstractButton>("communicationCloud")->click();
    QCOMPARE(enabled(), (QList<bool>{true, true, true}));
}

// The time editor can be used only when the time is set by hand. The DST box is off only for the
// GSM network, source 1, so source 2 has the editor off and the box on.
void SettingsPageTest::timeSources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("editorEnabled");
    QTest::addColumn<bool>("dstEnabled");

    QTest::newRow("by hand") << 0 << true << true;
    QTest::newRow("from GSM") << 1 << false << false;
    QTest::newRow("from the computer") << 2 << false << true;
}

void SettingsPageTest::timeSources()
{
    QFETCH(int, source);
    QFETCH(bool, editorEnabled);
    QFETCH(bool, dstEnabled);

    BoundPage p;
    auto* combo = p.widget<QComboBox>("timeSourceComboBox");
    auto* editor = p.widget<QDateTimeEdit>("dateTimeEdit");
    const QDateTime typed(QDate(2026, 3, 8), QTime(7, 30, 15));
    editor->setDateTime(typed);
    // Start from another source, so that the choice is a change.
    combo->setCurrentIndex((source + 1) % 3);

    // Signals are recorded only from here on, so the preparatory choice above leaves no trace.
    // That choice is the next source round: for source 2 it is (2 + 1) % 3 = 0.
    QStringList order;
    QList<QDateTime> sent;
    // Both signals write into one list, so the test sees their order and not just that each was
    // sent.
    connect(&p.page, &Settings::setTime, this, [&](const QDateTime& time) {
        order << QStringLiteral("setTime");
        sent << time;
    });
    connect(&p.page, &Settings::startTimeUpdates, this, [&] { order << QStringLiteral("start"); });

    combo->setCurrentIndex(source);
    QCOMPARE(editor->isEnabled(), editorEnabled);
    QCOMPARE(p.widget<QWidget>("dst")->isEnabled(), dstEnabled);
    QCOMPARE(p.item("timeSourceComboBox")->value().toInt(), source);
    // Any source but the hand resumes the unit's live time.
    QCOMPARE(order, source == 0 ? QStringList() : QStringList{"start"});

    // Drops what the choice itself sent, so that the list below comes from the button alone.
    order.clear();
    const QDateTime before = QDateTime::currentDateTime();
    p.widget<QPushButton>("saveTimeButton")->click();
    const QDateTime after = QDateTime::currentDateTime();
    // The time must go out before the live updates resume, whatever the source.
    QCOMPARE(order, (QStringList{"setTime", "start"}));
    switch (source) {
    case 0:
        // By hand, the unit gets exactly what the editor holds.
        QCOMPARE(sent.at(0), typed);
        break;
    case 1:
        // For the GSM network no time of the computer's is sent: the signal carries a null
        // QDateTime.
        QVERIFY(sent.at(0).isNull());
        break;
    default:
        // The computer's time must lie between the moments before and after the click. The lower
        // bound is cut to the whole second, because the time sent may lack milliseconds: with a
        // click at 10:00:05.700, a time of 10:00:05.000 still passes.
        QVERIFY(sent.at(0) >= before.addMSecs(-before.time().msec()) && sent.at(0) <= after);
        break;
    }
}

void SettingsPageTest::focusStopsTheLiveClock()
{
    BoundPage p;
    p.page.show();
    // Focus events reach a widget only in an active window, so the page has to be shown and
    // activated first.
    QVERIFY(QTest::qWaitForWindowActive(&p.page));
    p.widget<QComboBox>("timeSourceComboBox")->setCurrentIndex(0);
    // The spies start after the source is chosen, so that only changes of focus are counted.
    QSignalSpy stop(&p.page, &Settings::stopTimeUpdates);
    QSignalSpy start(&p.page, &Settings::startTimeUpdates);

    // Focus entering the editor must stop the updates, or they would overwrite what is being
    // typed; moving on to another field resumes them. Each step is checked for exactly one signal
    // of its kind and none of the other.
    p.widget<QWidget>("dateTimeEdit")->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(stop.size(), 1);
    QCOMPARE(start.size(), 0);
    p.widget<QWidget>("command")->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(start.size(), 1);
    QCOMPARE(stop.size(), 1);
}

// The choice is the number the button group's item holds: 0 for none, 1 for remote with GPRS only,
// 2 for cloud with both switches on.
void SettingsPageTest::choiceSetsTheSwitches_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("gprs");
    QTest::addColumn<bool>("log");
    QTest::addColumn<int>("choice");

    QTest::newRow("none") << "communicationNone" << false << false << 0;
    QTest::newRow("remote") << "communicationRemote" << true << false << 1;
    QTest::newRow("cloud") << "communicationCloud" << true << true << 2;
}

void SettingsPageTest::choiceSetsTheSwitches()
{
    QFETCH(QString, button);
    QFETCH(bool, gprs);
    QFETCH(bool, log);
    QFETCH(int, choice);

    // From each other type in turn.
    for (const char* from : {"communicationNone", "communicationRemote", "communicationCloud"}) {
        BoundPage p;
        p.widget<QAbstractButton>(from)->click();
        // Connected after the starting type is clicked, so the list holds only what the tested
        // click causes.
        QList<int> choices;
        connect(p.item("buttonGroup"), &Item::valueChanged, this,
                [&choices](const QVariant& value) { choices << value.toInt(); });

        p.page.findChild<QAbstractButton*>(button)->click();
        QCOMPARE(p.item("gprsEnabled")->value().toBool(), gprs);
        QCOMPARE(p.item("remoteLogEnabled")->value().toBool(), log);
        QCOMPARE(p.item("buttonGroup")->value().toInt(), choice);
        // Straight to the choice, no other type on the way.
        QVERIFY2(choices.isEmpty() || choices == QList<int>{choice}, from);
        // The page is never shown here, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the switches would appear if it were, and they must stay hidden because
        // the three buttons stand for them.
        QVERIFY(!p.widget<QWidget>("gprsEnabled")->isVisibleTo(&p.page));
        QVERIFY(!p.widget<QWidget>("remoteLogEnabled")->isVisibleTo(&p.page));
    }
}

// The opposite direction: the switches are given and the button must follow. Without GPRS the log
// switch does not matter, so "gprs off, log on" still picks none.
void SettingsPageTest::switchesPickTheChoice_data()
{
    QTest::addColumn<bool>("gprs");
    QTest::addColumn<bool>("log");
    QTest::addColumn<QString>("checked");

    QTest::newRow("gprs off") << false << false << "communicationNone";
    QTest::newRow("gprs off, log on") << false << true << "communicationNone";
    QTest::newRow("gprs only") << true << false << "communicationRemote";
    QTest::newRow("both") << true << true << "communicationCloud";
}

void SettingsPageTest::switchesPickTheChoice()
{
    QFETCH(bool, gprs);
    QFETCH(bool, log);
    QFETCH(QString, checked);

    BoundPage p;
    // Read from the unit, from a state unlike the one read.
    p.item("remoteLogEnabled")->setValue(!log);
    // Both switches first get the opposite value, so that the two writes after this are real
    // changes and make the rule run in every row.
    p.item("gprsEnabled")->setValue(!gprs);
    p.item("gprsEnabled")->setValue(gprs);
    p.item("remoteLogEnabled")->setValue(log);

    for (const char* name : {"communicationNone", "communicationRemote", "communicationCloud"})
        QCOMPARE(p.widget<QAbstractButton>(name)->isChecked(), checked == QLatin1String(name));
    // A read keeps the unit's switches as read.
    QCOMPARE(p.item("gprsEnabled")->value().toBool(), gprs);
    // In the row with GPRS off and the log on, the log switch must stay on although the button
    // shows none. Clicking that button does clear it; a value from the unit must not be rewritten
    // by the page.
    QCOMPARE(p.item("remoteLogEnabled")->value().toBool(), log);
}

void SettingsPageTest::remoteSourceDisablesAndRulesKeepOff()
{
    BoundPage p;
    p.tree.configuration.setSource(SourceRemote);
    // Lists those of the named widgets that are enabled, in the order given, so an empty list
    // means that all are off and a failure names the ones that are not.
    const auto offNow = [&p] {
        QStringList enabled;
        for (const char* name : {"time", "gsm", "communicationNone", "dateTimeEdit", "dst", "apn", "username",
                                 "password", "pinCode", "timeSourceComboBox", "saveTimeButton"}) {
            if (p.widget<QWidget>(name)->isEnabled())
                enabled << QLatin1String(name);
        }
        return enabled;
    };
    QCOMPARE(offNow(), QStringList());

    // Every rule fires; none brings a widget back.
    p.widget<QComboBox>("timeSourceComboBox")->setCurrentIndex(0);
    // Switching GPRS off and on would normally bring the APN fields back. Under the remote source
    // the rule may only decide within what the source allows.
    p.item("gprsEnabled")->setValue(false);
    p.item("gprsEnabled")->setValue(true);
    p.widget<QAbstractButton>("communicationRemote")->click();
    p.item("remoteLogEnabled")->setValue(false);
    p.item("gprsEnabled")->setValue(false);
    QCOMPARE(offNow(), QStringList());
    // The button still follows the switches while it is disabled: GPRS went off last, so none is
    // checked.
    QVERIFY(p.widget<QAbstractButton>("communicationNone")->isChecked());

    // A disabled item of a ruled widget keeps it off too.
    p.item("position")->setEnabled(false);
    p.item("command")->setValue(QStringLiteral("*22#"));
    QVERIFY(!p.widget<QWidget>("position")->isEnabled());
    QVERIFY(p.widget<QWidget>("period")->isEnabled());

    // Back on the local link the rules count again.
    p.tree.configuration.setSource(SourceLocal);
    p.widget<QComboBox>("timeSourceComboBox")->setCurrentIndex(0);
    // The source by hand and GPRS on are the states in which the rules leave the editor, the DST
    // box and the APN fields enabled, so now the whole list is expected, in the order of the loop
    // above.
    p.item("gprsEnabled")->setValue(true);
    QCOMPARE(offNow(),
             (QStringList{"time", "gsm", "communicationNone", "dateTimeEdit", "dst", "apn", "username",
                          "password", "pinCode", "timeSourceComboBox", "saveTimeButton"}));
}

void SettingsPageTest::rulesHoldOverBinding()
{
    // Values already in the tree when the form is bound: binding disables the fields the page
    // decides on, the rules put them right.
    BoundPage p([](kq57kpagestest::Tree& tree) {
        // Set while no page is connected yet, so no change signal can reach the rules later; they
        // have to be applied when binding ends.
        named(tree.configuration.settings, QStringLiteral("command"))->setValue(QStringLiteral("*101#"));
        named(tree.configuration.settings, QStringLiteral("timeSourceComboBox"))->setValue(2);
    });
    // The command enables the first three, GPRS being on by default the APN fields, and source 2
    // the DST box. The same source keeps the time editor off, so binding must not simply enable
    // everything.
    for (const char* name : {"position", "period", "minimum", "apn", "username", "password", "dst"})
        QVERIFY2(p.widget<QWidget>(name)->isEnabled(), name);
    QVERIFY(!p.widget<QWidget>("dateTimeEdit")->isEnabled());
}

void SettingsPageTest::secretsMaskedUntilRevealed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reveal");
    QTest::addColumn<QString>("secret");

    QTest::newRow("programming code") << "programmingCode"
                                      << "programmingCodeReveal"
                                      << "Tajne42";
    QTest::newRow("APN password") << "password"
                                  << "passwordReveal"
                                  << "apn-heslo";
    QTest::newRow("SIM PIN") << "pinCode"
                             << "pinCodeReveal"
                             << "9157";
}

// Each row pairs a field with its reveal box. The log is opened before the page so that it also
// covers binding, and it is searched at the end for both the loaded and the typed value.
void SettingsPageTest::secretsMaskedUntilRevealed()
{
    QFETCH(QString, field);
    QFETCH(QString, reveal);
    QFETCH(QString, secret);

    MessageLog log;
    BoundPage p;
    auto* edit = p.page.findChild<QLineEdit*>(field);
    auto* box = p.page.findChild<QCheckBox*>(reveal);
    QVERIFY(edit && box);
    QCOMPARE(box->text(), QStringLiteral("Zobrazit"));
    Item* item = named(p.tree.configuration.settings, field);

    // Written through the item, as a value read from the unit would be, so masking has to hold
    // without the user touching the field.
    item->setValue(secret);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->text(), secret);
    // text() gives the real content even when masked; displayText() is what is seen on the screen,
    // so the secret is looked for there.
    QVERIFY(!edit->displayText().contains(secret));

    box->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(edit->displayText(), secret);
    box->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Password);

    // Typing while masked still edits the item.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("5678"));
    QCOMPARE(item->value().toString(), QStringLiteral("5678"));
    // Typing changes the current value only. The stored one remains what was set before, which is
    // how an edit not yet saved can be told apart.
    QCOMPARE(item->storedValue().toString(), secret);
    QVERIFY2(!log.text().contains(secret), qPrintable(log.text()));
    QVERIFY2(!log.text().contains(QLatin1String("5678")), qPrintable(log.text()));
}

void SettingsPageTest::helpTextNamesTheCodeSetting()
{
    Settings page;
    // The page needs no binding for this: with nothing stored in the settings, the text names the
    // built-in code.
    QCOMPARE(page.helpText(), QStringLiteral("Nikdy nenechávejte programovací heslo v původní podobě (XJ)."));

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvalen/Morvane"),
                       QStringLiteral("Morvane"));
    settings.setValue(QStringLiteral("KQ-57K/programmingCode"), QStringLiteral("QK7"));
    // Writes the value out to the file, so that a separate QSettings object can read it. The same
    // page then gives another text, so the help text must be put together on each call and not
    // kept from construction.
    settings.sync();
    QCOMPARE(page.helpText(),
             QStringLiteral("Nikdy nenechávejte programovací heslo v původní podobě (QK7)."));
    // Settings outlast the process, so the key is removed again; otherwise the first check would
    // fail on the next run.
    settings.remove(QStringLiteral("KQ-57K/programmingCode"));
}

void SettingsPageTest::languageChangeKeepsTheTimeSource()
{
    BoundPage p;
    auto* combo = p.widget<QComboBox>("timeSourceComboBox");
    combo->setCurrentIndex(2);
    // The spy starts after the choice of index 2, so a signal counted below can only come from the
    // change of language.
    QSignalSpy sourceChanges(combo, qOverload<int>(&QComboBox::currentIndexChanged));

    QEvent change(QEvent::LanguageChange);
    // The event is sent straight to the page with no translator installed, so the texts stay Czech
    // and only the refilling of the choices is tested.
    QApplication::sendEvent(&p.page, &change);
    // A refill that added the texts without removing the old ones would leave six.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("Z GSM sítě"));
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(p.item("timeSourceComboBox")->value().toInt(), 2);
    // Clearing and filling a combo box passes through the indexes -1 and 0. Had these changes got
    // out, the item would have followed them and the page would have acted as if the user chose
    // another source.
    QCOMPARE(sourceChanges.size(), 0);
    QCOMPARE(p.widget<QCheckBox>("pinCodeReveal")->text(), QStringLiteral("Zobrazit"));
}

MORVANE_TEST_MAIN(SettingsPageTest)
#include "tst_kq57ksettingspage.moc"
