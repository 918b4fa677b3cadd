/*
 * Checks the dialog that asks for a registration code and a phone number before a remote
 * connection. Each test builds the dialog from a DeviceInfo and a flag saying whether a phone is
 * required, reaches its widgets by object name through Form, and looks at the OK button, the
 * reason label and values(). Two separate checks act on the phone: a validator that limits what
 * can be typed, and the rule that enables OK. values() gives the code first and the phone second,
 * and the code is emptied once the dialog has been rejected.
 */
#include "remoteconnectiondialog.h"
#include "testenvironment.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QtTest>

namespace {

// Builds a record with nothing but the two values the dialog prefills. An empty string stands for
// a value the record does not have.
DeviceInfo withVorx(const QString& rk, const QString& phone)
{
    DeviceInfo d;
    d.vorx.rk = rk;
    d.vorx.phone = phone;
    return d;
}

// Shortcut to the widgets the tests use. The pointers belong to the dialog, so a Form must not be
// used after its dialog is gone, while a temporary Form(dialog) is fine.
struct Form
{
    // The lookup depends on the object names "rkEdit", "phoneEdit" and "buttonBox". Renaming one
    // of them in the dialog breaks every test that uses Form.
    explicit Form(core::RemoteConnectionDialog& d)
        : rk(d.findChild<QLineEdit*>(QStringLiteral("rkEdit"))),
          phone(d.findChild<QLineEdit*>(QStringLiteral("phoneEdit"))),
          ok(d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok))
    {
    }
    QLineEdit* rk;
    QLineEdit* phone;
    QPushButton* ok;
};

} // namespace

class TestRemoteConnectionDialog : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        core::RemoteConnectionDialog dialog(DeviceInfo(), true);
        QCOMPARE(dialog.objectName(), QStringLiteral("core__RemoteConnectionDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Nastavení vzdálené komunikace"));
        QVERIFY(!dialog.windowIcon().isNull());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(),
                 QStringLiteral("Registrační kód:"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label_2"))->text(),
                 QStringLiteral("Telefonní číslo:"));
        QVERIFY(dialog.findChild<QFormLayout*>(QStringLiteral("formLayout")));
        auto* layout = dialog.findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 3);
        // SetFixedSize makes the layout dictate the size of the dialog, which is what the resize
        // attempt further down relies on.
        QCOMPARE(layout->sizeConstraint(), QLayout::SetFixedSize);
        Form f(dialog);
        for (QLineEdit* edit : {f.rk, f.phone}) {
            QCOMPARE(edit->maximumWidth(), 120);
            QCOMPARE(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            QCOMPARE(edit->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
            QVERIFY(edit->text().isEmpty());
        }
        QVERIFY(f.rk->isEnabled());
        // With an empty record the code breaks its rule and the required phone is missing, so OK
        // starts disabled while the code field can be edited.
        QVERIFY(!f.ok->isEnabled());

        // It cannot be resized.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize size = dialog.size();
        // The attempt asks for 200 by 100 pixels more. Pending events are processed before
        // comparing, so that a late layout pass cannot hide a change.
        dialog.resize(size + QSize(200, 100));
        QCoreApplication::processEvents();
        QCOMPARE(dialog.size(), size);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    // A code from the record is shown and cannot be changed; OK waits for a valid phone; Cancel,
    // Escape and the close button give an empty code all the same.
    void prefilledCodeAndCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
    }

    void prefilledCodeAndCancel()
    {
        QFETCH(QString, how);
        core::RemoteConnectionDialog dialog(withVorx(QStringLiteral("ABCDE-FGHIJ-KLMN"), QString()), true);
        Form f(dialog);
        QCOMPARE(f.rk->text(), QStringLiteral("ABCDE-FGHIJ-KLMN"));
        QVERIFY(!f.rk->isEnabled());
        // QLineEdit::setText() leaves the cursor at the end, which can scroll a long text in a
        // narrow field. Position 0 keeps the beginning of the code in view.
        QCOMPARE(f.rk->cursorPosition(), 0);
        QVERIFY(!f.ok->isEnabled());
        // The prefilled code already fits, so the phone alone decides here: a plus followed by a
        // digit enables OK.
        f.phone->setText(QStringLiteral("+420777"));
        QVERIFY(f.ok->isEnabled());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("cancel"))
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Only the code is emptied, although its field was filled and locked; the phone keeps what
        // was entered. A caller therefore has to look at the code, not at the phone, to notice
        // that the dialog was cancelled.
        QCOMPARE(dialog.values(), (QStringList{QString(), QStringLiteral("+420777")}));
    }

    // Values from the record are checked at once.
    void prefilledValuesEnableOk()
    {
        core::RemoteConnectionDialog dialog(
            withVorx(QStringLiteral("ABCDE-FGHIJ-KLMN"), QStringLiteral("00420")), true);
        QVERIFY(Form(dialog).ok->isEnabled());
        // The dialog was neither shown nor accepted, yet values() returns the code. It is the
        // rejection that empties it, not the lack of an OK.
        QCOMPARE(dialog.values(), (QStringList{QStringLiteral("ABCDE-FGHIJ-KLMN"), QStringLiteral("00420")}));
    }

    void okRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("phoneRequired");
        QTest::addColumn<bool>("enabled");

        // The valid form is 5, 5 and 4 characters joined by two dashes, 16 in all, with the dashes
        // at index 5 and 11. The failing rows below break either the length or the place of the
        // dashes.
        const QString code = QStringLiteral("ABCDE-FGHIJ-KLMN");
        QTest::newRow("code, no phone needed") << code << "" << false << true;
        QTest::newRow("letters and digits anywhere") << "a1b2c-3d4e5-f6g7"
                                                     << "" << false << true;
        QTest::newRow("16 characters without dashes") << "ABCDEFGHIJKLMNOP"
                                                      << "" << false << false;
        // Still 16 characters with two dashes, but the first one is at index 4 instead of 5, so
        // counting alone is not enough.
        QTest::newRow("dashes elsewhere") << "ABCD-EFGHIJ-KLMN"
                                          << "" << false << false;
        QTest::newRow("15 characters") << "ABCDE-FGHIJ-KLM"
                                       << "" << false << false;
        QTest::newRow("17 characters") << "ABCDE-FGHIJ-KLMNO"
                                       << "" << false << false;
        QTest::newRow("phone needed, empty") << code << "" << true << false;
        QTest::newRow("'+' alone") << code << "+" << true << false;
        QTest::newRow("'+' and a digit") << code << "+4" << true << true;
        // "00" is enough without a further digit, whereas "+" needs one. A single leading zero, as
        // in "0420777", does not count as a prefix.
        QTest::newRow("two zeros") << code << "00" << true << true;
        QTest::newRow("zero and another digit") << code << "0420777" << true << false;
        QTest::newRow("digits without prefix") << code << "420777" << true << false;
        // When no phone is needed its prefix is not checked either, so "777" does not hold back
        // OK.
        QTest::newRow("phone not needed, any phone") << code << "777" << false << true;
        QTest::newRow("bad code, good phone") << "ABCDE"
                                              << "+420" << true << false;
    }

    void okRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, phone);
        QFETCH(bool, phoneRequired);
        QFETCH(bool, enabled);
        core::RemoteConnectionDialog dialog(DeviceInfo(), phoneRequired);
        Form f(dialog);
        f.rk->setText(code);
        f.phone->setText(phone);
        QCOMPARE(f.ok->isEnabled(), enabled);

        // While OK is disabled, the dialog says which rule is not met.
        auto* reason = dialog.findChild<QLabel*>(QStringLiteral("reasonLabel"));
        QVERIFY(reason);
        // The dialog is never shown in this test, so isVisible() would be false in every row.
        // isVisibleTo() tells whether the label would appear together with the dialog.
        QCOMPARE(reason->isVisibleTo(&dialog), !enabled);
        // Works the code rule out again from the text instead of trusting the table. The length
        // comes first, because at(5) would be out of range for a code such as "ABCDE".
        const bool codeOk = code.size() == 16 && code.at(5) == '-' && code.at(11) == '-';
        QCOMPARE(reason->text().contains(QStringLiteral("Registrační kód musí mít tvar XXXXX-XXXXX-XXXX.")),
                 !codeOk);
        // The phone reason is expected only where a phone is required and breaks the rule. The
        // length check matters for "+" alone, since a text starting with "00" has two characters
        // anyway. For "0420777" neither prefix matches, so the reason must be there.
        QCOMPARE(
            reason->text().contains(QStringLiteral("Telefonní číslo musí začínat „+“ a číslicí, nebo „00“.")),
            !enabled && phoneRequired &&
                !(phone.size() > 1 && (phone.startsWith('+') || phone.startsWith("00"))));
    }

    // A fresh dialog and a code from the record that breaks the rule show their reason at once;
    // the code itself stays as the record has it.
    void reasonFromTheStart()
    {
        // No phone is required here, so the text must be the code reason and nothing else.
        core::RemoteConnectionDialog fresh(DeviceInfo(), false);
        QCOMPARE(fresh.findChild<QLabel*>(QStringLiteral("reasonLabel"))->text(),
                 QStringLiteral("Registrační kód musí mít tvar XXXXX-XXXXX-XXXX."));

        // This code has 14 characters with dashes at index 2 and 9, so it breaks the rule. The
        // phone is valid, which leaves the code as the only reason shown.
        core::RemoteConnectionDialog stored(
            withVorx(QStringLiteral("rk-secret-0042"), QStringLiteral("+420")), true);
        Form f(stored);
        QVERIFY(!f.rk->isEnabled());
        QVERIFY(!f.ok->isEnabled());
        auto* reason = stored.findChild<QLabel*>(QStringLiteral("reasonLabel"));
        QVERIFY(reason->isVisibleTo(&stored));
        QCOMPARE(reason->text(), QStringLiteral("Registrační kód musí mít tvar XXXXX-XXXXX-XXXX."));
        QCOMPARE(stored.values(), (QStringList{QStringLiteral("rk-secret-0042"), QStringLiteral("+420")}));
    }

    void phoneValidator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        // The validator accepts an empty text and plain digits even when a phone is required.
        // Whether the number is complete and has a prefix is left to the OK rule, so "420777" can
        // be typed but does not enable OK.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("digits") << "420777" << true;
        QTest::newRow("leading plus") << "+420777" << true;
        QTest::newRow("two plus") << "++420" << false;
        QTest::newRow("plus inside") << "420+777" << false;
        QTest::newRow("space") << "+420 777" << false;
        QTest::newRow("letter") << "42a" << false;
        QTest::newRow("dash") << "420-777" << false;
    }

    void phoneValidator()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        core::RemoteConnectionDialog dialog(DeviceInfo(), true);
        const QValidator* validator = Form(dialog).phone->validator();
        QVERIFY(validator);
        int pos = 0;
        // validate() takes the cursor position by reference, hence the variable. Anything but
        // Acceptable counts as refused at this point.
        QCOMPARE(validator->validate(text, pos) == QValidator::Acceptable, acceptable);

        // Typed, a refused character does not get in.
        QLineEdit* phone = Form(dialog).phone;
        phone->clear();
        // Typing goes through the validator, which setText() does not. A refused character is
        // dropped and the rest stays: "420+777" arrives as "420777" and so differs from what was
        // typed.
        QTest::keyClicks(phone, text);
        QCOMPARE(phone->text() == text, acceptable);
    }
};

MORVANE_TEST_MAIN(TestRemoteConnectionDialog)
#include "tst_remoteconnectiondialog.moc"
