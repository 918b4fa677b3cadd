// The plug-in object's live status, start checks and service actions, in a local session
// with a simulated unit.
#include "authorisationdialog.h"
#include "checkboxconnectable.h"
#include "clockcheck.h"
#include "modalanswerer.h"
#include "pluginfixture.h"
#include "servicesmssettingdialog.h"
#include "testenvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMutex>
#include <QSettings>
#include <QtTest>

using namespace kq31plugintest;
using moduleKQ_31::KQ31Status;
using testsupport::ModalAnswerer;

namespace {

// These constants are paths in the plug-in's item tree, handed to Session::item(). Values and
// History are branches to which a test adds a leaf, such as Values + "/operator" or History +
// "/lCounterDate1"; the others name one item.
const QString Values = QStringLiteral("informations/values");
const QString CurrTemp = QStringLiteral("thermometer/gbThermometer/lCurrTemp");
const QString History = QStringLiteral("counter/gbHistory");
const QString TeCas = QStringLiteral("settings/gbTime/lCas/teCas");
const QString TimeChoice = QStringLiteral("settings/gbTime/lNastaveniCasu/cbNastaveniCasu");
const QString OwnNumber = QStringLiteral("informations/values/ownphonenumber");

// What the unit received that begins so.
QList<QByteArray> receivedStarting(const kq31sim::SimUnit* unit, const QByteArray& head)
{
    // Order of arrival and repeats are kept, so size() of the result tells how often a command was
    // sent, and a comparison with a list proves that nothing else with this head came.
    QList<QByteArray> out;
    for (const QByteArray& command : unit->receivedSoFar())
        if (command.startsWith(head))
            out << command;
    return out;
}

QStringList boxes(const ModalAnswerer& answerer)
{
    // Title and text are joined by '|' so that one comparison checks the number, the order and the
    // wording of the boxes together, as in "Chyba|SMS s heslem se nepodařilo odeslat.".
    QStringList out;
    for (const auto& record : answerer.records())
        out << record.title + QLatin1Char('|') + record.text;
    return out;
}

QList<IoState> states(const QSignalSpy& spy)
{
    // Just the latest emission counts. Before the first one the result is an empty list, so a
    // QTRY_ check can call this at once and keep waiting instead of indexing an empty spy.
    return spy.isEmpty() ? QList<IoState>() : spy.last().at(0).value<QList<IoState>>();
}

// An answer for the start-password dialog: types the code where the form has its field.
ModalAnswerer::Answer typeCode(const QString& code)
{
    // The code is captured by value because the dialog opens later, when the caller's string may
    // be gone. The returned text names a problem; an empty string means that the dialog was the
    // expected one.
    return [code](QDialog* dialog) {
        if (!qobject_cast<AuthorisationDialog*>(dialog))
            return QStringLiteral("not the password dialog: %1").arg(dialog->metaObject()->className());
        // Without the field the dialog is still accepted, just with nothing typed. That serves the
        // wrong-code rows; a row that needs the right code has to skip itself first, as
        // startPassword() does.
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("pcEdit")))
            field->setText(code);
        dialog->accept();
        return QString();
    };
}

// Every diagnostic line written while it lives, passed on to the test's own output.
class LogCapture
{
public:
    // Qt keeps one message handler per process. The one found here is stored in a static member
    // and put back by the destructor, so two captures must not live at the same time: the second
    // would store handle() as its own predecessor, and handle() would then call itself.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // The link's thread writes its lines too: the list is read and changed under one lock.
    static QStringList lines()
    {
        // The caller gets a copy made under the lock and can search it while another thread goes
        // on writing. The list is static and outlives the capture object, so it can still be read
        // after the handler has been put back.
        QMutexLocker locker(&guard());
        return all();
    }
    static void clear()
    {
        // Needed before a new capture, because lines of an earlier data row stay in the static
        // list. A "Platny kod" left from the row before would otherwise satisfy the next row's
        // check.
        QMutexLocker locker(&guard());
        all().clear();
    }

private:
    static QStringList& all()
    {
        static QStringList list;
        return list;
    }
    static QMutex& guard()
    {
        static QMutex mutex;
        return mutex;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        {
            // The inner block ends the lock before the previous handler is called. That handler
            // may be slow to write, and the mutex is not recursive, so holding it there would make
            // other threads wait for the output.
            QMutexLocker locker(&guard());
            all() << text;
        }
        if (previous)
            previous(type, context, text);
    }
    // Static because Qt takes a plain function pointer as handler: handle() has no object from
    // which it could read the predecessor.
    static inline QtMessageHandler previous = nullptr;
};

bool wrongCodeShown(QDialog* dialog)
{
    // isHidden() tells the label's own state, while isVisible() would also need the whole dialog
    // to be on the screen. A form without the label counts as showing no wrong-code line.
    QWidget* line = dialog->findChild<QWidget*>(QStringLiteral("label_2"));
    return line && !line->isHidden();
}

} // namespace

// Runs the plug-in against one simulated unit that the tests share. A typical test sets the unit
// up, starts a Session, puts spies and prepared dialog answers in place, and only then loads,
// because load() can open modal boxes and lets live values start to arrive. Afterwards it compares
// items, signals and the commands the unit received. A function ending in _data supplies the rows
// for the test of the same name.
class tst_Kq31LiveState : public QObject
{
    Q_OBJECT

    kq31sim::SimUnit* unit = nullptr;

    // A unit with the limits ATH 30 and ATL 5 that counts in kWh.
    void prepareUnit()
    {
        // The unit outlives the single test, so its records of commands and configuration frames
        // are emptied along with its settings. Counts such as one "$SET_TIME:" or five frames
        // would otherwise include what earlier tests sent.
        unit->resetToDefaults();
        unit->clearFaults();
        unit->configFrames.clear();
        unit->received.clear();
        // A valid clock without offset keeps the clock question away. A test that does not expect
        // that modal box has no answer prepared for it; those that want it set their own offset
        // after this.
        unit->setClockOffsetSecs(0);
        unit->clockValid = true;
        unit->passwordSendSucceeds = true;
        // Two bytes in a row: 0x1E = 30 at 0x150 is the upper limit, 0x05 = 5 at 0x151 the lower
        // one. The rows of statusTexts() that sit exactly on a limit depend on these numbers.
        unit->setConfigBytes(0x150, QByteArray::fromHex("1E05"));
        unit->setConfigBytes(0x15E, "kWh");
    }

private slots:
    void initTestCase()
    {
        qputenv("MORVANE_KQ31SIM_UNITS", "1");
        kq31testbus::install();
        unit = kq31TestUnit(0);
        QVERIFY(unit);
        moduleKQ_31::PluginTiming timing;
        timing.firstSearchWaitMs = 3000;
        timing.laterSearchWaitMs = 300;
        moduleKQ_31::PluginTiming::set(timing);
        moduleKQ_31::LinkTiming link;
        // With a poll each 50 ms, the 200 ms wait in ownNumberEditSurvives() spans about four
        // polls. A longer interval here would let that test pass without a poll having touched the
        // field.
        link.statusPollMs = 50;
        moduleKQ_31::LinkTiming::set(link);
    }

    // QtTest calls init() before each test function and again before each of its data rows, so a
    // row starts from the same unit whatever the previous one left behind.
    void init() { prepareUnit(); }

    // ---- live status ----

    void pollReachesItemsAndIndicators_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("locked"); // the other function's switch, disabled meanwhile
        // IN2 can serve one function at a time. The flag at 0x152 gives it to the thermometer and
        // locks the counter's switch; the flag at 0x163 does the reverse.
        QTest::newRow("thermometer holds IN2") << 0x152 << "cbActCounter";
        QTest::newRow("counter holds IN2") << 0x163 << "cbActFun";
    }

    void pollReachesItemsAndIndicators()
    {
        QFETCH(int, flag);
        QFETCH(QString, locked);
        // On before the load and off after it: the outputs expected below, both inactive, can then
        // come only from a status polled after the change, not from the first one.
        unit->input2 = true;
        unit->relay1 = true;
        // The flag is stored as the character "1", not as a byte of value 1.
        unit->setConfigBytes(flag, "1");
        Session s;
        QVERIFY(s.start());
        // The spies stand before load(), so a status that arrives while it is still running is
        // recorded too.
        QSignalSpy inputs(s.plugin.get(), SIGNAL(inputStatesSignal(QList<IoState>)));
        QSignalSpy outputs(s.plugin.get(), SIGNAL(outputStatesSignal(QList<IoState>)));
        QVERIFY(s.load(QByteArray()));
        unit->input2 = false;
        unit->relay1 = false;
        QTRY_COMPARE(s.item(Values + "/operator")->value().toString(), QStringLiteral("SIM-NET"));
        // The cell shows the input as it is, the host's indicator says IN2 belongs elsewhere.
        QTRY_VERIFY(states(inputs) == (QList<IoState>{IoStateInactive, IoStateUnknown}));
        QTRY_VERIFY(states(outputs) == (QList<IoState>{IoStateInactive, IoStateInactive}));
        QVERIFY(!s.frame->findChild<QWidget*>(locked)->isEnabled());
        QVERIFY(!(s.root()->flags() & Item::Changed)); // live values are no edits
    }

    void stateCells()
    {
        unit->input2 = true;
        unit->relay1 = true;
        Session s;
        QVERIFY(s.start());
        QSignalSpy inputs(s.plugin.get(), SIGNAL(inputStatesSignal(QList<IoState>)));
        QVERIFY(s.load(QByteArray()));
        // The list follows the numbering of the inputs: position 0 is IN1, position 1 is IN2. No
        // function holds IN2 here, so the indicator shows its real state instead of
        // IoStateUnknown.
        QTRY_VERIFY(states(inputs) == (QList<IoState>{IoStateInactive, IoStateActive}));
        // The cells have no path of their own here and are taken by position, child 1 for IN2 and
        // child 0 for the first relay. The pointers are used again after the disconnect, which
        // must blank these same items and not replace them.
        Item* in2 = find(s.root(), "inputs/states")->children().value(1);
        QCOMPARE(in2->value().toString(), QStringLiteral("Aktivní"));
        QCOMPARE(in2->textColor(), QColor(Qt::red));
        Item* rel1 = find(s.root(), "outputs/states")->children().value(0);
        QCOMPARE(rel1->value().toString(), QStringLiteral("Zapnuto"));
        QCOMPARE(find(s.root(), "outputs/states")->children().value(1)->value().toString(),
                 QStringLiteral("Vypnuto"));
        unit->input2 = false;
        unit->relay1 = false;
        // Leaving the live view blanks the cells until the next status.
        s.plugin->disconnectDevice();
        // Compared without waiting: disconnectDevice() has to blank the cells before it returns.
        QCOMPARE(in2->value().toString(), QString());
        QCOMPARE(rel1->value().toString(), QString());
    }

    // The host leaves as it does: the live view first, which asks the link for one more status,
    // then the connection; the link answers that request once the session has ended, alone or while
    // the next session connects. No value of the ended session shows, in the cells or the host's
    // indicators.
    void endedSessionShowsNoLiveValues_data()
    {
        QTest::addColumn<bool>("nextSession");
        QTest::newRow("offline") << false;
        QTest::newRow("while the next session connects") << true;
    }

    void endedSessionShowsNoLiveValues()
    {
        QFETCH(bool, nextSession);
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        // Waiting for a first status proves that the live values were filled, so finding them
        // empty later means that they were cleared.
        QTRY_COMPARE(s.item(Values + "/operator")->value().toString(), QStringLiteral("SIM-NET"));
        unit->input1 = true;
        unit->relay1 = true;
        // Created after that first status, so the sizes of 0 checked below count the signals from
        // the end of the session onwards.
        QSignalSpy inputs(s.plugin.get(), SIGNAL(inputStatesSignal(QList<IoState>)));
        QSignalSpy outputs(s.plugin.get(), SIGNAL(outputStatesSignal(QList<IoState>)));
        s.plugin->showActual();
        s.plugin->disconnectDevice();
        // Both branches let a late answer through to the plug-in. qWait() runs the event loop for
        // 300 ms, six poll intervals, so a status queued by the link's thread is really delivered
        // before the checks; a plain sleep would hide it.
        if (nextSession)
            QVERIFY(s.plugin->connectDevice(SourceLocal)); // its own status comes after it returns
        else
            QTest::qWait(300);
        QCOMPARE(s.item(Values + "/operator")->value().toString(), QString());
        QCOMPARE(s.item(Values + "/rssi")->value().toString(), QString());
        for (const QString& live : {CurrTemp, QStringLiteral("thermostat/gbActHodnoty/lActTeplota"),
                                    QStringLiteral("thermostat/gbActHodnoty/lStavTermostatu"),
                                    QStringLiteral("thermostat/gbActHodnoty/lNominalniTeplota"),
                                    QStringLiteral("counter/gbActValue/lCounterActValue")})
            QVERIFY2(s.item(live)->value().toString().isEmpty(), qPrintable(live));
        // An invalid QColor means no background colour set. Clearing the text alone would leave
        // the white or yellow of the last temperature behind.
        QCOMPARE(s.item(CurrTemp)->backgroundColor(), QColor());
        QCOMPARE(find(s.root(), "inputs/states")->children().value(0)->value().toString(), QString());
        QCOMPARE(find(s.root(), "outputs/states")->children().value(0)->value().toString(), QString());
        QCOMPARE(inputs.size(), 0);
        QCOMPARE(outputs.size(), 0);
        if (nextSession) {
            // The new session's own status shows.
            QTRY_COMPARE(s.item(Values + "/operator")->value().toString(), QStringLiteral("SIM-NET"));
            QTRY_VERIFY(states(inputs).value(0) == IoStateActive);
        }
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<int>("thermostat");
        QTest::addColumn<QString>("cpuTemp");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QColor>("background"); // invalid: left as it was
        QTest::addColumn<QString>("tempStatus");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("nominal");
        // The high byte holds whole degrees and the low byte tenths: 0x1505 is 0x15 = 21 and 5
        // tenths, shown as 21.5. Thermostat state 1 takes the economy temperature, 15, as the
        // nominal one.
        QTest::newRow("in the band, economy")
            << 0x1505 << 1 << "21.5[°C]"
            << "Teplota: 21.5 [°C]" << QColor(Qt::white) << "Termostat topí na úspornou teplotu"
            << "Stav: Termostat topí na úspornou teplotu"
            << "Nastavená teplota: 15 [°C]";
        // The upper limit itself still counts as inside the band: 0x1E00 is 30.0 with a limit of
        // 30, and the background stays white. State 2 takes the comfort temperature, 23.
        QTest::newRow("at the upper limit, comfort")
            << 0x1E00 << 2 << "30.0[°C]"
            << "Teplota: 30.0 [°C]" << QColor(Qt::white) << "Termostat topí na komfortní teplotu"
            << "Stav: Termostat topí na komfortní teplotu"
            << "Nastavená teplota: 23 [°C]";
        // The lower limit is treated the other way round: 5.0 with a limit of 5 is already outside
        // and turns yellow. State 4 has a text of its own but no nominal temperature, hence the
        // dash.
        QTest::newRow("at the lower limit")
            << 0x0500 << 4 << "5.0[°C]"
            << "Teplota: 5.0 [°C]" << QColor(Qt::yellow) << "Termostat není aktivován"
            << "Stav: Termostat není aktivován"
            << "Nastavená teplota: - [°C]";
        // The top bit of the high byte is the sign: 0x83 is 0x80 plus 3, so 0x8300 reads -3.0.
        // State 0, like state 5 in the next row, leaves the state text empty.
        QTest::newRow("below zero") << 0x8300 << 0 << "-3.0[°C]"
                                    << "Teplota: -3.0 [°C]" << QColor(Qt::yellow) << ""
                                    << "Stav: "
                                    << "Nastavená teplota: - [°C]";
        // Without a sensor a dash stands for the number, and the background is not touched, since
        // there is no temperature to compare with the limits.
        QTest::newRow("no sensor") << int(kq31sim::SimUnit::NoSensor) << 5 << "-[°C]"
                                   << "Teplota: - [°C]" << QColor() << ""
                                   << "Stav: "
                                   << "Nastavená teplota: - [°C]";
    }

    void statusTexts()
    {
        QFETCH(int, temperature);
        QFETCH(int, thermostat);
        QFETCH(QString, cpuTemp);
        QFETCH(QString, current);
        QFETCH(QColor, background);
        QFETCH(QString, tempStatus);
        QFETCH(QString, state);
        QFETCH(QString, nominal);
        unit->setConfigBytes(0x153, QByteArray::fromHex("170F")); // comfort 23, economy 15
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        s.plugin->disconnectDevice(); // no poll between the status below and the checks
        // Blue is a colour that no row expects from the plug-in. If it is still there after the
        // status, the background was left alone, which is what the row with the invalid colour
        // checks.
        s.item(CurrTemp)->setBackgroundColor(Qt::blue);

        // The status is handed straight to the slot, without the link. The numbers all differ, so
        // a value shown in the wrong item would be noticed.
        KQ31Status status;
        status.temperature = quint16(temperature);
        status.thermostatState = thermostat;
        status.operatorName = QStringLiteral("NET");
        status.signalPercent = 71;
        status.batteryPercent = 64;
        status.mainsPower = false;
        status.smsSentToday = 7;
        status.counterValue = 57.25;
        status.counterUnit = QStringLiteral("m3");
        s.plugin->deviceStatusChanged(status);

        // These rows fix the formats: a percent sign without a space, "Ne" for no mains power, and
        // the counter with three decimals and its unit in brackets, so 57.25 in m3 gives "57.250
        // [m3]".
        const QList<QPair<QString, QVariant>> rows{{"operator", "NET"},
                                                   {"rssi", "71%"},
                                                   {"voltage", "64%"},
                                                   {"powerOn", "Ne"},
                                                   {"smsSent", 7},
                                                   {"cpuTemp", cpuTemp},
                                                   {"tempStatus", tempStatus},
                                                   {"impulsCounter", "57.250 [m3]"}};
        for (const auto& row : rows)
            QCOMPARE(s.item(Values + '/' + row.first)->value(), row.second);
        QCOMPARE(s.item(CurrTemp)->value().toString(), current);
        QCOMPARE(s.item(CurrTemp)->backgroundColor(), background.isValid() ? background : QColor(Qt::blue));
        QCOMPARE(s.item("thermostat/gbActHodnoty/lActTeplota")->value().toString(), current);
        QCOMPARE(s.item("thermostat/gbActHodnoty/lStavTermostatu")->value().toString(), state);
        QCOMPARE(s.item("thermostat/gbActHodnoty/lNominalniTeplota")->value().toString(), nominal);
        QCOMPARE(s.item("counter/gbActValue/lCounterActValue")->value().toString(),
                 QStringLiteral("57.250 [m3]"));
    }

    void deviceClockField()
    {
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        s.plugin->disconnectDevice();
        QSignalSpy control(s.plugin.get(), SIGNAL(setTimeControl(bool)));
        KQ31Status status;
        // A date far from today, so the field can match only if it was filled from the unit and
        // not from the computer's clock.
        status.deviceTime = QDateTime(QDate(2016, 3, 1), QTime(14, 5, 9));
        s.plugin->deviceStatusChanged(status);
        QCOMPARE(s.item(TeCas)->value().toString(), QStringLiteral("2016-03-01T14:05:09"));
        QVERIFY(!s.item(Values + "/systemTime")->value().toString().isEmpty());

        // Manual setting: the field is the user's.
        s.plugin->typNastaveniCasuChanged(0);
        // Choice 0 is manual setting and emits setTimeControl(true); choice 1 is the computer's
        // clock and emits false.
        QCOMPARE(control.last().at(0).toBool(), true);
        s.item(TeCas)->setCurrentValue(QStringLiteral("2020-01-02,03:04:05+04"));
        status.deviceTime = status.deviceTime.addSecs(1);
        s.plugin->deviceStatusChanged(status);
        QCOMPARE(s.item(TeCas)->value().toString(), QStringLiteral("2020-01-02,03:04:05+04"));

        // Back to the computer's clock; a unit without a valid time gives the computer's.
        s.plugin->typNastaveniCasuChanged(1);
        QCOMPARE(control.last().at(0).toBool(), false);
        // The field shows whole seconds. A status handled at 12:00:00.900 is shown as 12:00:00,
        // which would lie before the moment taken here, so the lower bound is moved back by one
        // second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        s.plugin->deviceStatusChanged(KQ31Status());
        const QDateTime shown = QDateTime::fromString(s.item(TeCas)->value().toString(), Qt::ISODate);
        QVERIFY(shown >= before && shown <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(s.item(Values + "/systemTime")->value().toString(), QString());
    }

    // The own number is configuration: neither a poll nor leaving the live view takes an edit.
    void ownNumberEditSurvives()
    {
        // One digit per half byte, with F as filler: 77 7F FF and so on reads 7, 7, 7 and then
        // ends, giving "777".
        unit->setConfigBytes(0x191, QByteArray::fromHex("777FFFFFFFFFFFFF"));
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        QTRY_COMPARE(s.item(OwnNumber)->value().toString(), QStringLiteral("777"));
        s.item(OwnNumber)->setCurrentValue(QStringLiteral("+420601"));
        QTest::qWait(200); // several polls
        QCOMPARE(s.item(OwnNumber)->value().toString(), QStringLiteral("+420601"));
        // Two ways of leaving the live view follow each other, changing to the history and
        // disconnecting. Both blank live values, and this item sits in the same branch as those.
        s.plugin->showHistory();
        s.plugin->disconnectDevice();
        QCOMPARE(s.item(OwnNumber)->value().toString(), QStringLiteral("+420601"));
    }

    void firmwareIdentification()
    {
        Session s;
        QVERIFY(s.start());
        QSignalSpy info(s.plugin.get(), SIGNAL(deviceInfoChanged(DeviceInfo)));
        QVERIFY(s.load(QByteArray()));
        QTRY_VERIFY(!info.isEmpty());
        // The version has to agree in three places: the signal to the host, the item on the page
        // and the object returned by deviceInfo().
        QCOMPARE(info.last().at(0).value<DeviceInfo>().firmwareVersion, QStringLiteral("KQ31V12"));
        QCOMPARE(s.item(Values + "/firmware")->value().toString(), QStringLiteral("KQ31V12"));
        QCOMPARE(s.plugin->deviceInfo()->firmwareVersion, QStringLiteral("KQ31V12"));
    }

    // ---- start password ----

    void startPassword_data()
    {
        QTest::addColumn<QStringList>("codes"); // one per dialog; "-" cancels
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("right code") << QStringList{"Pq7x"} << true;
        // The comparison respects letter case: "pQ7X" against the stored "Pq7x" is a wrong code
        // and brings the dialog up a second time.
        QTest::newRow("other letter case, then right") << QStringList{"pQ7X", "Pq7x"} << true;
        QTest::newRow("cancel") << QStringList{"-"} << false;
        QStringList eleven;
        // Ten wrong codes still bring up another dialog, the eleventh ends the attempts. The count
        // of records below proves that no twelfth dialog opens.
        for (int i = 0; i < 11; ++i)
            eleven << QStringLiteral("Zz9y");
        QTest::newRow("eleven wrong codes") << eleven << false;
    }

    void startPassword()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, unlocked);
        if (unlocked && !AuthorisationDialog(false).findChild<QLineEdit*>(QStringLiteral("pcEdit")))
            QSKIP("the password dialog's form has no code field yet");
        unit->setConfigBytes(0x014, "Pq7x");
        unit->setPasswordAtStart(true);
        unit->setClockOffsetSecs(-3600); // asked for only once the password is through
        Session s;
        QVERIFY(s.start());
        QSignalSpy closed(s.plugin.get(), SIGNAL(close(bool, bool)));
        ModalAnswerer answerer;
        QList<bool> wrongLines;
        for (const QString& code : codes) {
            // Answers are used up in order, one per dialog, so the codes are queued before load()
            // opens the first. The lambda notes the wrong-code line before it types, which means
            // it sees the result of the previous attempt.
            answerer.answer([&wrongLines, code](QDialog* dialog) {
                wrongLines << wrongCodeShown(dialog);
                if (code == QLatin1String("-")) {
                    dialog->reject();
                    return QString();
                }
                return typeCode(code)(dialog);
            });
        }
        // The clock is an hour behind, so the clock question follows the accepted password and
        // needs one more answer. In a locked row no such box may appear, and none is prepared.
        if (unlocked)
            answerer.press(QMessageBox::No);
        LogCapture::clear();
        {
            LogCapture capture;
            QVERIFY(s.load(QByteArray()));
        }
        // Neither the unit's password nor a typed code reaches the log; the outcome does.
        QVERIFY(LogCapture::lines().contains(unlocked ? "Platny kod" : "Neplatny kod - exit1"));
        // The unit's own password is added to the list so that it is looked for in the rows that
        // never type it as well. The "-" is just the mark for cancelling and is part of the
        // expected exit line, so searching for it would fail.
        for (const QString& secret : codes + QStringList{"Pq7x"}) {
            if (secret != QLatin1String("-"))
                QVERIFY2(LogCapture::lines().filter(secret).isEmpty(), qPrintable(secret));
        }
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().size(), codes.size() + (unlocked ? 1 : 0));
        // The first dialog must open without the wrong-code line and each later one with it. With
        // a single code mid(1) is empty and the second check holds by itself.
        if (AuthorisationDialog(false).findChild<QWidget*>(QStringLiteral("label_2"))) {
            QCOMPARE(wrongLines.first(), false);
            QVERIFY(!wrongLines.mid(1).contains(false));
        }
        QCOMPARE(s.frame->isVisible(), unlocked);
        if (unlocked) {
            QVERIFY(closed.isEmpty());
            QCOMPARE(answerer.records().last().title, QStringLiteral("Otázka"));
            // Asked once per plug-in object: a second load goes straight on.
            ModalAnswerer none;
            QVERIFY(s.load(QByteArray()));
            QVERIFY(none.records().isEmpty());
        } else {
            QCOMPARE(closed.size(), 1);
            QCOMPARE(closed.first().at(0).toBool(), false);
            QCOMPARE(closed.first().at(1).toBool(), true);
            QCOMPARE(s.item(Values + "/voltage")->value().toString(), QString()); // disconnected
        }
    }

    // "Poslat heslo" inside the password dialog: the unit's answer is reported over it.
    void passwordBySms_data()
    {
        // The simulated unit reports success or failure of the sending, and each outcome has its
        // own box title and text.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("box");
        QTest::newRow("sent") << true << "Informace|SMS s heslem odeslána na servisní čísla.";
        QTest::newRow("failed") << false << "Chyba|SMS s heslem se nepodařilo odeslat.";
    }

    void passwordBySms()
    {
        QFETCH(bool, sent);
        QFETCH(QString, box);
        unit->setPasswordAtStart(true);
        unit->passwordSendSucceeds = sent;
        Session s;
        QVERIFY(s.start());
        ModalAnswerer answerer;
        // The signal is emitted in place of a click on the button. The password dialog is record 1
        // and the box over it record 2, so the handler waits for two records before it closes the
        // dialog; the queued Ok answers the box in between.
        answerer.run([&answerer](QWidget* dialog) {
            emit static_cast<AuthorisationDialog*>(dialog)->sendPassword();
            answerer.waitForRecords(2);
            static_cast<QDialog*>(dialog)->reject();
        });
        answerer.press(QMessageBox::Ok);
        QVERIFY(s.load(QByteArray()));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer).value(1), box);
        QCOMPARE(unit->receivedSoFar().count("$SEND_PASSWORD$"), 1);
    }

    // ---- clock ----

    void clockBoundary()
    {
        // The limit is exclusive: 120 seconds in either direction is still the same time, 121 is a
        // difference. An invalid unit time is not a difference either, so there is nothing to ask
        // about.
        const QDateTime now(QDate(2024, 5, 1), QTime(12, 0, 0, 900));
        QVERIFY(!moduleKQ_31::clockDiffers(now.addSecs(-120), now));
        QVERIFY(!moduleKQ_31::clockDiffers(now.addSecs(120), now));
        QVERIFY(moduleKQ_31::clockDiffers(now.addSecs(-121), now));
        QVERIFY(moduleKQ_31::clockDiffers(now.addSecs(121), now));
        QVERIFY(!moduleKQ_31::clockDiffers(QDateTime(), now));
    }

    void clockQuestion_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("asked");
        QTest::newRow("two hours behind") << -7200 << true << true;
        QTest::newRow("five minutes ahead") << 300 << true << true;
        // Ten seconds below the limit of 120, so that the time the test itself takes to connect
        // and load cannot push the difference over it.
        QTest::newRow("within two minutes") << -110 << true << false;
        QTest::newRow("unit clock not set") << 0 << false << false;
    }

    void clockQuestion()
    {
        QFETCH(int, offset);
        QFETCH(bool, valid);
        QFETCH(bool, asked);
        unit->setClockOffsetSecs(offset);
        unit->clockValid = valid;
        Session s;
        QVERIFY(s.start());
        ModalAnswerer answerer;
        if (asked)
            answerer.press(QMessageBox::No);
        QVERIFY(s.load(QByteArray()));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(boxes(answerer),
                 asked ? QStringList{"Otázka|Čas v zařízení se liší o více než dvě minuty proti času PC.\n"
                                     "Synchronizovat čas podle PC?"}
                       : QStringList());
        if (asked) {
            QCOMPARE(answerer.records().first().buttons.size(), 2);
            // Answered No: a second load does not ask again, and nothing was sent.
            ModalAnswerer none;
            QVERIFY(s.load(QByteArray()));
            QVERIFY(none.records().isEmpty());
            QCOMPARE(receivedStarting(unit, "$SET_TIME:").size(), 0);
        }
    }

    void clockSetOnYes()
    {
        unit->setClockOffsetSecs(-7200);
        Session s;
        QVERIFY(s.start());
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        QVERIFY(s.load(QByteArray()));
        // The command goes out through the link's thread, so it may reach the unit after load()
        // has returned; hence the waiting check.
        QTRY_COMPARE(receivedStarting(unit, "$SET_TIME:").size(), 1);
        // The command carries the time down to the minute, so the unit may be up to 59 seconds
        // behind right after it was set. An allowance of 120 covers that, yet is far from the 7200
        // seconds it started with.
        QVERIFY(qAbs(unit->deviceTime().secsTo(QDateTime::currentDateTime())) < 120);
    }

    void offlineSessionRunsNoCheck()
    {
        Session s;
        QVERIFY(s.start(SourceOffline));
        ModalAnswerer answerer;
        QVERIFY(s.load(QByteArray()));
        // The visible frame shows that loading ran to its end. Checking for boxes before that
        // would prove little.
        QTRY_VERIFY(s.frame->isVisible());
        QVERIFY(answerer.records().isEmpty());
    }

    void setDeviceTime_data()
    {
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDateTime>("sent"); // invalid: the computer's time; null row: nothing
        QTest::addColumn<bool>("sends");
        QTest::newRow("from the computer") << QVariant(1) << "2016-03-01,14:05:09+04" << QDateTime() << true;
        // The "+04" at the end does not shift the time: 14:05:09 in the field is sent as 14:05:09.
        QTest::newRow("manual") << QVariant(0) << "2016-03-01,14:05:09+04"
                                << QDateTime(QDate(2016, 3, 1), QTime(14, 5, 9)) << true;
        QTest::newRow("manual, as the live display writes it")
            << QVariant(0) << "2016-03-01T14:05:09" << QDateTime(QDate(2016, 3, 1), QTime(14, 5, 9)) << true;
        // Text that is not a time must not fall back to the computer's clock: no signal is emitted
        // at all.
        QTest::newRow("manual, unreadable") << QVariant(0) << "yesterday" << QDateTime() << false;
    }

    void setDeviceTime()
    {
        QFETCH(QVariant, choice);
        QFETCH(QString, field);
        QFETCH(QDateTime, sent);
        QFETCH(bool, sends);
        Session s;
        QVERIFY(s.start(SourceOffline));
        QSignalSpy time(s.plugin.get(), SIGNAL(setDeviceTime(QDateTime)));
        s.item(TimeChoice)->setValue(choice);
        s.item(TeCas)->setValue(field);
        const QDateTime before = QDateTime::currentDateTime();
        // Called by name, since the class also has a signal setDeviceTime that takes a QDateTime;
        // without arguments the call picks the one that takes none. The call is direct within one
        // thread, so the spy can be read straight away.
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "setDeviceTime"));
        QCOMPARE(time.size(), sends ? 1 : 0);
        if (!sends)
            return;
        const QDateTime got = time.first().at(0).toDateTime();
        if (sent.isValid())
            QCOMPARE(got, sent);
        else
            QVERIFY(got >= before && got <= QDateTime::currentDateTime());
    }

    void manualTimeReachesUnit()
    {
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        s.item(TimeChoice)->setValue(0);
        s.item(TeCas)->setValue(QStringLiteral("2016-03-01,14:05:09+04"));
        // Tells the plug-in that the field is now the user's. Without it the next poll, at most
        // some 50 ms away, could write the unit's clock over the entered time before it is sent.
        s.plugin->typNastaveniCasuChanged(0);
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "setDeviceTime"));
        // Year, month, day, hour and minute with two digits each: 2016-03-01 14:05:09 becomes
        // 1603011405, and the seconds are dropped.
        QTRY_COMPARE(receivedStarting(unit, "$SET_TIME:"), QList<QByteArray>{"$SET_TIME:1603011405"});
    }

    // ---- counter, history, service SMS ----

    void resetHistory()
    {
        // Entries count from 0 and the rows on the page from 1, so entry 1 is row 2. Its value is
        // 0 but it has a date, so the row shows "0.000 [kWh]" and not an empty cell.
        unit->setCounterHistory(0, 5000, 400, 1, 5, 24);
        unit->setCounterHistory(1, 5000, 0, 2, 5, 24);
        unit->setCounterHistory(2, 5000, 400, 0, 5, 24); // no date: no row
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        QCOMPARE(s.item(History + "/lCounterValue2")->value().toString(), QStringLiteral("0.000 [kWh]"));
        QVERIFY(!s.item(History + "/lCounterDate2")->value().toString().isEmpty());
        QCOMPARE(s.item(History + "/lCounterDate3")->value().toString(), QString());

        {
            // Answering No must change nothing: no save is requested, the link's configuration
            // carries no reset request and the rows keep their values. The block ends this
            // answerer and spy before the second round makes its own.
            ModalAnswerer answerer;
            answerer.press(QMessageBox::No);
            QSignalSpy save(s.plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
            QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "resetCounterHistory"));
            QCOMPARE(boxes(answerer),
                     QStringList{"Varování|Současně s vymazáním historie čítače budou uložena i "
                                 "změněná data.\nPokračovat?"});
            QVERIFY(save.isEmpty());
            QVERIFY(!s.plugin->link()->config().historyResetRequest);
            QVERIFY(!s.item(History + "/lCounterValue1")->value().toString().isEmpty());
        }

        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        QSignalSpy save(s.plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "resetCounterHistory"));
        // The plug-in does not write by itself, it asks the host to save. The test then plays the
        // host and calls saveConfigurationToDevice().
        QCOMPARE(save.size(), 1);
        // Cleared at once, before the unit is written.
        for (int row = 1; row <= 5; ++row) {
            QCOMPARE(s.item(History + QStringLiteral("/lCounterDate%1").arg(row))->value().toString(),
                     QString());
            QCOMPARE(s.item(History + QStringLiteral("/lCounterValue%1").arg(row))->value().toString(),
                     QString());
        }
        QVERIFY(s.plugin->link()->config().historyResetRequest);
        QSignalSpy done(s.plugin.get(), SIGNAL(configurationSaveDoneSignal()));
        s.plugin->saveConfigurationToDevice();
        QTRY_VERIFY(!done.isEmpty());
        QCOMPARE(unit->configFrames.size(), 5);
        // The third '|' field of a frame is its data in hex. The data of frame 3 begins at address
        // 300, so the flag at 0x15D = 349 is byte 49 there, and it must be the character '1'.
        QCOMPARE(QByteArray::fromHex(unit->configFrames.at(3).split('|').value(2)).at(0x15D - 300), '1');
        // The host's reload after the write takes the unit's own flag: the request went out once.
        QVERIFY(s.load(QByteArray()));
        QVERIFY(!s.plugin->link()->config().historyResetRequest);
    }

    void resetCounterSetsTheUnit()
    {
        unit->setConfigBytes(0x163, "1"); // counter on
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        // 1000 pulses make one unit, so the new value "57,25", written with a decimal comma,
        // becomes 57.25 * 1000 = 57250 pulses in the unit. The live display divides again and
        // shows "57.250 [kWh]".
        s.item("counter/gbNastaveniMerice/lImpCount2Unit/leImpCount2Unit")->setCurrentValue(1000);
        s.item("counter/gbNastaveniMerice/lNewValCounter/leNewValCounter")->setCurrentValue("57,25");
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "resetCounter"));
        QCOMPARE(boxes(answerer),
                 QStringList{"Varování|Současně s vynulováním čítače budou uložena i změněná "
                             "data.\nPokračovat?"});
        // Confirming only marks the request in the configuration. The unit's pulses change with
        // the save that follows, and loading the stored data afterwards must find the mark gone so
        // that the counter is not set a second time.
        QVERIFY(s.plugin->link()->config().counterResetRequest);
        const QByteArray stored = s.save();
        QVERIFY(!stored.isEmpty());
        QCOMPARE(unit->pulses, quint32(57250));
        QVERIFY(s.load(stored));
        QVERIFY(!s.plugin->link()->config().counterResetRequest);
        QTRY_COMPARE(s.item("counter/gbActValue/lCounterActValue")->value().toString(),
                     QStringLiteral("57.250 [kWh]"));
    }

    void offlineResetWithoutLink()
    {
        // Offline there is no link, so link() is null. The reset still has to ask and request the
        // save without reaching for the link's configuration.
        Session s;
        QVERIFY(s.start(SourceOffline));
        QVERIFY(!s.plugin->link());
        ModalAnswerer answerer;
        answerer.press(QMessageBox::Yes);
        QSignalSpy save(s.plugin.get(), SIGNAL(requestConfigurationSaveSignal(QString)));
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "resetCounter"));
        QCOMPARE(save.size(), 1);
    }

    void serviceSmsDialog()
    {
        // Two flags next to each other, each the character "1". The check that cbOverATH starts
        // out true makes the later false a real change.
        unit->setConfigBytes(0x17A, "11"); // temperature reports on
        Session s;
        QVERIFY(s.start());
        QVERIFY(s.load(QByteArray()));
        QVERIFY(s.item("thermometer/gbSMSReports/lOverATH/cbOverATH")->value().toBool());
        ModalAnswerer answerer;
        // The answer works on the dialog's own check boxes, so the change takes the same way to
        // the items as a user's click would: from the check box to its item, then to the other
        // item that stands for the same flag.
        answerer.run([](QWidget* dialog) {
            dialog->findChild<Framework::CheckBoxConnectable*>("cbSMSReportTempHigh")->setChecked(false);
            dialog->findChild<Framework::CheckBoxConnectable*>("cbSMSReportForwardSMS")->setChecked(false);
            static_cast<QDialog*>(dialog)->reject(); // Escape: the changes stay
        });
        QVERIFY(QMetaObject::invokeMethod(s.plugin.get(), "showServisSMS"));
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(answerer.records().first().title, QStringLiteral("Nastavení servisních SMS"));
        QCOMPARE(answerer.records().first().className,
                 QStringLiteral("moduleKQ_31::ServiceSMSSettingDialog"));
        // The opposite of live values, which leave this mark alone: a switch changed in the dialog
        // is an edit that the user still has to save.
        QVERIFY(s.root()->flags() & Item::Changed);
        QCOMPARE(s.item("users/dialog/lSMSReportForwardSMS/cbSMSReportForwardSMS")->value().toBool(), false);
        // The thermometer page's switch is the same flag of the unit.
        QTRY_COMPARE(s.item("thermometer/gbSMSReports/lOverATH/cbOverATH")->value().toBool(), false);
        QVERIFY(unit->configFrames.isEmpty()); // nothing sent before a save
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code that moc generates for it is
// included below, where the full class is known.
MORVANE_TEST_MAIN(tst_Kq31LiveState)
#include "tst_kq31livestate.moc"
