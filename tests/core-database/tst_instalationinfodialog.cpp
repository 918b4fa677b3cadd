/*
 * Checks the installation info dialog from outside, through its public methods and its named child
 * widgets. Each test builds its own dialog, and sample() supplies the record that goes in and is
 * compared with what comes back. The text test installs MarkingTranslator at run time and removes
 * it again, which shows that the dialog follows a language change in both directions. The
 * remaining tests cover the button results and the rule that filling by code leaves changed()
 * false while typing sets it.
 */
#include "instalationinfodialog.h"
#include "testenvironment.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using core::InstalationInfoDialog;
using Installation = InstalationInfoDialog::Installation;

namespace {

// Marks every text of the dialog's translation context, so a test sees which
// texts were translated again and in which context.
class MarkingTranslator : public QTranslator
{
public:
    // A translator with no loaded file counts as empty, and Qt sends no LanguageChange event when
    // an empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // A null string means "not translated here", so texts of other contexts fall back to their
        // source and stay unmarked.
        if (qstrcmp(context, "core::InstalationInfoDialog") != 0)
            return QString();
        return QStringLiteral("EN:") + QString::fromUtf8(source);
    }
};

Installation sample()
{
    Installation i;
    i.installerName = "Firma";
    i.installerPhone = "1";
    i.installerMail = "f@x.cz";
    i.userName = QString::fromUtf8("Zákazník");
    i.userPhone = "2";
    i.userMail = "z@x.cz";
    i.address = "Adresa";
    // Holds a line break in the middle and one at the end; both must survive the trip through the
    // plain text editor.
    i.note = QString::fromUtf8("první řádek\ndruhý řádek\n");
    return i;
}

} // namespace

class TestInstalationInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a child's object name with its source text. The names are part of the
    // contract: renaming a widget in the dialog breaks its row.
    void layoutAndTexts_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::newRow("installer box") << "installerGroupBox" << QString::fromUtf8("Montážní firma");
        QTest::newRow("user box") << "userGroupBox" << QString::fromUtf8("Zákazník");
        QTest::newRow("place box") << "instalationGroupBox" << QString::fromUtf8("Instalace");
        QTest::newRow("installer name") << "installerNameLabel" << QString::fromUtf8("Jméno");
        QTest::newRow("installer phone") << "installerPhoneLabel" << QString::fromUtf8("Telefon");
        QTest::newRow("installer mail") << "installerEmailLabel" << QString::fromUtf8("Email");
        QTest::newRow("user name") << "userNameLabel" << QString::fromUtf8("Jméno");
        QTest::newRow("user phone") << "userPhoneLabel" << QString::fromUtf8("Telefon");
        QTest::newRow("user mail") << "userEmailLabel" << QString::fromUtf8("Email");
        QTest::newRow("address") << "installationAddressLabel" << QString::fromUtf8("Umístění");
        QTest::newRow("note") << "installationNoteLabel" << QString::fromUtf8("Poznámka");
    }

    // Texts as built, and again after a language change in the dialog's own context.
    void layoutAndTexts()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        InstalationInfoDialog dialog;
        QCOMPARE(dialog.objectName(), QString("core__InstalationInfoDialog"));
        QCOMPARE(dialog.size(), QSize(400, 351));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Informace o instalaci"));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

        // Searches again at each call, first among the group boxes and then among the labels. A
        // name found in neither gives "<missing>", so the comparison fails with a readable text
        // instead of a null pointer being used.
        const auto textOf = [&dialog, &objectName]() {
            if (auto* box = dialog.findChild<QGroupBox*>(objectName))
                return box->title();
            if (auto* label = dialog.findChild<QLabel*>(objectName))
                return label->text();
            return QString("<missing>");
        };
        QCOMPARE(textOf(), text);

        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::processEvents(); // the language change reaches widgets posted
        QCOMPARE(textOf(), "EN:" + text);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("EN:Informace o instalaci"));
        // Going back must give the plain source text. A dialog that translated its current text
        // instead of the source would keep the "EN:" mark.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::processEvents();
        QCOMPARE(textOf(), text);
    }

    void buttons()
    {
        InstalationInfoDialog dialog;
        auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QVERIFY(box);
        // open() returns at once, unlike exec(), so the click can follow in the same function. The
        // first click closes the dialog, hence the second open().
        dialog.open();
        box->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.open();
        box->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void fillingIsNotAChange()
    {
        InstalationInfoDialog dialog;
        QVERIFY(!dialog.changed());
        dialog.setInstallation(sample());
        QVERIFY(!dialog.changed());
        QVERIFY(dialog.installation() == sample());
        // Looks into two editors directly, so a dialog that merely kept the record without showing
        // it would fail.
        QCOMPARE(dialog.findChild<QLineEdit*>("userNameLineEdit")->text(), sample().userName);
        QCOMPARE(dialog.findChild<QPlainTextEdit*>("installationNotePlainTextEdit")->toPlainText(),
                 sample().note);
    }

    void typingInAnyEditorIsAChange_data()
    {
        QTest::addColumn<QString>("editor");
        for (const char* name : {"installerNameLineEdit", "installerPhoneLineEdit", "installerEmailLineEdit",
                                 "userNameLineEdit", "userPhoneLineEdit", "userEmailLineEdit",
                                 "installationAddressLineEdit", "installationNotePlainTextEdit"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Typing a character and deleting it again still counts, and even after
    // setInstallation cleared the mark once.
    void typingInAnyEditorIsAChange()
    {
        QFETCH(QString, editor);
        InstalationInfoDialog dialog;
        dialog.setInstallation(sample());
        dialog.show();
        QWidget* w = dialog.findChild<QWidget*>(editor);
        QVERIFY(w);
        w->setFocus();
        // Ctrl+End puts the cursor behind the last character, also in the note with its several
        // lines, so Backspace removes exactly the typed character.
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_X);
        QTest::keyClick(w, Qt::Key_Backspace);
        QVERIFY(dialog.changed());
        // The contents equal the sample again, so changed() cannot be the result of comparing
        // texts; it has to remember that typing took place.
        QVERIFY(dialog.installation() == sample());

        dialog.setInstallation(sample());
        QVERIFY(!dialog.changed());
    }
};

MORVANE_TEST_MAIN(TestInstalationInfoDialog)
#include "tst_instalationinfodialog.moc"
