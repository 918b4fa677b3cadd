#pragma once

#include "device.h"
#include "keyboardmodifiers.h"
#include "kq31testbus.h"
#include "modalanswerer.h"
#include "programfixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include <functional>

// The rows of "Online" coming back to a KQ-31 that is not as the program last saw it. A row is a
// road: it starts from a database that holds the unit as a first session stored it (named
// "KQ31"), renames the unit to "DVUR" behind the program's back, lets the user edit IN1's report
// (or not; or the unit's own phone number on the information page), and leaves the program online
// with the unit read. checkSaveWritesTheEdit then checks
// what every row must hold: the pages show the unit's values, unmarked, with the user's edit alone
// over them; the database holds nothing the unit did not take; Save writes the unit's own
// configuration with exactly that edit.
namespace kq31edits {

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

inline QJsonValue valueIn(const QByteArray& json, const QString& path)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& name : path.split(QLatin1Char('/')))
        object = object.value(name).toObject();
    return object.value(QStringLiteral("_value"));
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

// A road: leaves `report` as the user's edit of IN1's report that is still marked (empty: none).
using Road = std::function<void(Program& p, QString* report)>;

// The invariants of every row, after its road; then the program back at its start dialog.
inline void checkSaveWritesTheEdit(Program& p, const QString& report)
{
    QTest::qWait(200);
    QCOMPARE(p.field("leName"), QStringLiteral("DVUR"));
    QCOMPARE(p.report(), report);
    const QByteArray unitBefore = p.unit->configMemory();
    if (!p.phoneEdit.isEmpty())
        QCOMPARE(p.phone(), p.phoneEdit);
    QCOMPARE(p.state().testFlag(Changed), !report.isEmpty() || !p.phoneEdit.isEmpty());
    QCOMPARE(valueIn(p.stored(p.db), NamePath).toString(), QStringLiteral("KQ31"));

    QVERIFY(p.save());
    QVERIFY(p.waitForPages());
    QByteArray expected = unitBefore;
    expected.replace(ReportOffset, TextSize, padded(report.toUtf8()));
    if (!p.phoneEdit.isEmpty())
        expected.replace(PhoneOffset, PackedPhone.size(), PackedPhone);
    QCOMPARE(p.unit->configMemory().toHex(), expected.toHex());
    const QByteArray after = p.stored(p.db);
    QCOMPARE(valueIn(after, NamePath).toString(), QStringLiteral("DVUR"));
    QCOMPARE(valueIn(after, PasswordPath).toString(), QString::fromLatin1(unitBefore.mid(PasswordOffset, 4)));
    if (!p.phoneEdit.isEmpty())
        QCOMPARE(valueIn(after, PhonePath).toString(), p.phoneEdit);
    QCOMPARE(p.report(), report);
    QCOMPARE(p.state(), ConfigurationState());
    p.leave();
    QVERIFY(p.hub->isInitialDialogVisible());
    QVERIFY2(p.answerer.allAnswered(), qPrintable(p.answerer.problems().join('\n')));
}

} // namespace kq31edits

Q_DECLARE_METATYPE(kq31edits::Road)
