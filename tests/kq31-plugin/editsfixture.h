#pragma once

#include "device.h"
#include "jsonvalue.h"
#include "keyboardmodifiers.h"
#include "kq31testbus.h"
#include "modalanswerer.h"
#include "programfixture.h"
#include "treemarks.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

// The rows of "Online" coming back to a KQ-31 that is not as the program last saw it. A row is a
// road: it starts from a database that holds the unit as a first session stored it (named
// "KQ31"), renames the unit to "DVUR" behind the program's back, lets the user edit one value of
// every kind the pages edit (or not; or the unit's own phone number on the information page), and
// leaves the program online with the unit read. checkSaveWritesTheEdit then checks what every row
// must hold: the pages show the unit's values, unmarked, with the user's edits alone marked over
// them; the database holds nothing the unit did not take; Save writes the unit's own configuration
// with exactly those edits.
namespace kq31edits {

using testsupport::valueIn;

const QString NamePath = QStringLiteral("settings/gbPasswords/lName/leName");
const QString PasswordPath = QStringLiteral("settings/gbPasswords/lPassword/lePassword");
const QString PhonePath = QStringLiteral("informations/values/ownphonenumber");
const QString Kq3Filter = QStringLiteral("Soubor KQ-31 Config (*.kq3)");
constexpr int NameOffset = 0x000;
constexpr int PasswordOffset = 0x014;
constexpr int ReportOffset = 0x07E;
constexpr int PhoneOffset = 0x191;
// "+420601234567" as the unit holds it: a nibble a sign, + as B, filled up with F.
const QByteArray PackedPhone = QByteArray::fromHex("b420601234567fff");
constexpr int TextSize = 20;

inline QByteArray padded(const QByteArray& text)
{
    return text.leftJustified(TextSize, '\0');
}

// One value of each kind a page edits, as editEveryKind() sets it: the item it marks (by names from
// the root), and the bytes the unit's image holds of it once a save took it.
struct PageEdit
{
    QString mark;
    int offset;
    QByteArray bytes;
};

inline const QList<PageEdit>& everyKind()
{
    static const QList<PageEdit> edits{
        {QStringLiteral("inputs/onReports/onReport1"), ReportOffset, padded("ZMENA")},
        // IN1's delay, a choice: "5 s".
        {QStringLiteral("inputs/delay/delay"), 0x0A6, QByteArray(1, char(9))},
        {QStringLiteral("outputs/timer/onTime"), 0x10C, QByteArray::fromHex("00005a")},
        {QStringLiteral("settings/gbPasswords/lPasswordSMSControl/cbSMSControl"), 0x018, "1"},
        // The power-restore choice "outputs off": a radio group whose value is the group's own.
        {QStringLiteral("settings/gbReconnectStatus/bgRenewPower"), 0x14F, "1"},
        {QStringLiteral("settings/gbAutoSMS/lAutoSMS2/cbAutoSMSHH"), 0x181, QByteArray::fromHex("0800")},
        {QStringLiteral("settings/gbGSM/lLimitSMS/sbLimitSMS"), 0x176, QByteArray(1, char(30))},
    };
    return edits;
}

struct Program : ProgramBase
{
    kq31sim::SimUnit* unit = kq31TestUnit(0);
    QString db = tmp.filePath(QStringLiteral("kq31.kqb"));

    ConfigurationState state() const { return controller->currentDevice()->configurationState(); }
    QAbstractItemModel* inputs() const
    {
        auto* view = hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Inputs"));
        return view ? view->model() : nullptr;
    }
    // IN1's activation report.
    QString report() const { return inputs()->index(0, 2).data().toString(); }
    bool setReport(const QString& text) { return inputs()->setData(inputs()->index(0, 2), text); }
    QAbstractItemModel* outputs() const
    {
        auto* view = hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Outputs"));
        return view ? view->model() : nullptr;
    }
    // What the pages hold: one value of every kind edited (true), or none.
    bool edited = false;
    bool editEveryKind()
    {
        auto* smsControl = frame()->findChild<QCheckBox*>(QStringLiteral("cbSMSControl"));
        auto* outputsOff = frame()->findChild<QRadioButton*>(QStringLiteral("rbReconnectStatusOutputOut"));
        auto* autoSmsTime = frame()->findChild<QLineEdit*>(QStringLiteral("cbAutoSMSHH"));
        auto* smsLimit = frame()->findChild<QSpinBox*>(QStringLiteral("sbLimitSMS"));
        if (!inputs() || !outputs() || !smsControl || !outputsOff || !autoSmsTime || !smsLimit)
            return false;
        edited = true;
        const bool set = setReport(QStringLiteral("ZMENA")) && inputs()->setData(inputs()->index(0, 5), 9) &&
                         outputs()->setData(outputs()->index(0, 5), 90000);
        smsControl->setChecked(true);
        outputsOff->setChecked(true);
        smsLimit->setValue(30);
        // Eight steps of the wheel over the hours: 08:00.
        autoSmsTime->setCursorPosition(0);
        for (int step = 0; step < 8; ++step) {
            QWheelEvent up(QPointF(2, 2), autoSmsTime->mapToGlobal(QPoint(2, 2)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(autoSmsTime, &up);
        }
        return set;
    }
    // Every item whose own value shows a mark, by names from the root (reached through a page's model).
    QStringList marks() const
    {
        return testsupport::treeMarks(
            hub->window().findChild<QTableView*>(QStringLiteral("moduleKQ_31::Inputs")),
            QStringLiteral("(no inputs page)"));
    }
    QString field(const char* name) const
    {
        auto* edit = frame()->findChild<QLineEdit*>(QLatin1String(name));
        return edit ? edit->text() : QStringLiteral("(no field)");
    }
    QAction* online() const { return hub->window().findChild<QAction*>(QStringLiteral("actionLocally")); }
    QTabBar* views() { return window().viewTabBar(); }
    void renameUnit() { unit->setConfigBytes(NameOffset, padded("DVUR")); }
    // The unit's own phone number on the information page; an edit of it a road leaves marked.
    QModelIndex phoneCell() const
    {
        for (auto* view : frame()->findChildren<QTableView*>(QStringLiteral("tableView"))) {
            QAbstractItemModel* model = view->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                if (model->index(row, 0).data().toString() == QStringLiteral("Telefonní číslo zařízení"))
                    return model->index(row, 1);
            }
        }
        return QModelIndex();
    }
    QString phone() const { return phoneCell().data().toString(); }
    bool setPhone(const QString& text)
    {
        phoneEdit = text;
        return const_cast<QAbstractItemModel*>(phoneCell().model())->setData(phoneCell(), text);
    }
    QString phoneEdit;
    // The red line above the tabs, when shown.
    QString notice() const
    {
        auto* label = frame()->findChild<QLabel*>(QStringLiteral("storedNotice"));
        return label && label->isVisible() ? label->text() : QString();
    }

    // The host's Save; true once the plug-in reported its end.
    bool save()
    {
        QSignalSpy done(plugin(), SIGNAL(configurationSaveDoneSignal()));
        controller->configurationSaveRequest(false);
        return QTest::qWaitFor([&] { return !done.isEmpty(); }, 10000);
    }
    // "Online" switched over: going off with edits, the question is left with "Ignorovat"; going
    // on, `differs` says that the unit no longer holds the database's record (the notice is
    // accepted).
    bool toggleOnline(bool differs = false)
    {
        const bool was = online()->isChecked();
        if (was && state().testFlag(Changed))
            answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        if (!was && differs)
            answerer.press(QMessageBox::Ok);
        online()->trigger();
        return online()->isChecked() != was && waitForPages() && answerer.pendingAnswers() == 0;
    }
    // Back to the start dialog; a question on the way is left with "Ignorovat".
    void leave()
    {
        if (state().testFlag(Changed))
            answerer.run(testsupport::clickButton(QStringLiteral("ignoreButton")));
        platform::setKeyboardModifiersOverride(Qt::ShiftModifier);
        window().close();
        platform::clearKeyboardModifiersOverride();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A first session stores the unit, as it is, into a new database.
    bool firstSession()
    {
        answerer.chooseFile(db);
        if (!connectLocally() || !save() || !waitForPages())
            return false;
        leave();
        return hub->isInitialDialogVisible() &&
               valueIn(stored(db), NamePath).toString() == QLatin1String("KQ31");
    }
};

// A road. The edits of editEveryKind() are still the user's marked edits afterwards unless the
// road says otherwise in `edited`.
using Road = std::function<void(Program& p)>;

// The invariants of every row, after its road; then the program back at its start dialog.
inline void checkSaveWritesTheEdit(Program& p)
{
    QTest::qWait(200);
    const QString report = p.edited ? QStringLiteral("ZMENA") : QString();
    QStringList expectedMarks;
    for (const PageEdit& e : everyKind()) {
        if (p.edited)
            expectedMarks << e.mark;
    }
    if (!p.phoneEdit.isEmpty())
        expectedMarks << PhonePath;
    expectedMarks.sort();
    QCOMPARE(p.field("leName"), QStringLiteral("DVUR"));
    QCOMPARE(p.report(), report);
    QCOMPARE(p.marks().join(QStringLiteral(", ")), expectedMarks.join(QStringLiteral(", ")));
    const QByteArray unitBefore = p.unit->configMemory();
    if (!p.phoneEdit.isEmpty())
        QCOMPARE(p.phone(), p.phoneEdit);
    QCOMPARE(p.state().testFlag(Changed), !expectedMarks.isEmpty());
    QCOMPARE(valueIn(p.stored(p.db), NamePath).toString(), QStringLiteral("KQ31"));

    QVERIFY(p.save());
    QVERIFY(p.waitForPages());
    QByteArray expected = unitBefore;
    for (const PageEdit& e : everyKind()) {
        if (p.edited)
            expected.replace(e.offset, e.bytes.size(), e.bytes);
    }
    if (!p.phoneEdit.isEmpty())
        expected.replace(PhoneOffset, PackedPhone.size(), PackedPhone);
    QCOMPARE(p.unit->configMemory().toHex(), expected.toHex());
    const QByteArray after = p.stored(p.db);
    QCOMPARE(valueIn(after, NamePath).toString(), QStringLiteral("DVUR"));
    QCOMPARE(valueIn(after, PasswordPath).toString(), QString::fromLatin1(unitBefore.mid(PasswordOffset, 4)));
    if (!p.phoneEdit.isEmpty())
        QCOMPARE(valueIn(after, PhonePath).toString(), p.phoneEdit);
    QCOMPARE(p.report(), report);
    QCOMPARE(p.marks(), QStringList());
    QCOMPARE(p.state(), ConfigurationState());
    p.leave();
    QVERIFY(p.hub->isInitialDialogVisible());
    QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
}

} // namespace kq31edits

Q_DECLARE_METATYPE(kq31edits::Road)
