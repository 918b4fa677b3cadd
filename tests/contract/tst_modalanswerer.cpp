/*
 * Opens real Qt dialogs and checks that ModalAnswerer closes them by script and records what they
 * showed. Answers are queued before the blocking call, since the test gets control back only when
 * the dialog is closed. Dialogs take the answers in the order they were queued, and records()
 * grows by one entry per dialog, scripted or not. allAnswered() and problems() then tell whether
 * script and dialogs matched.
 */
#include "modalanswerer.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ModalAnswerer;

class TestModalAnswerer : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxes()
    {
        ModalAnswerer answerer;
        // The scripted text has a mnemonic ampersand, while the button below is added as plain
        // "Uložit"; the two must still match.
        answerer.press(QMessageBox::No).press(QString("&Uložit"));

        const auto first =
            QMessageBox::question(nullptr, "Otázka", "Uložit změny?", QMessageBox::Yes | QMessageBox::No);

        QMessageBox box(QMessageBox::Critical, "Chyba", "Zápis selhal");
        box.setInformativeText("Zařízení neodpovídá.");
        QPushButton* save = box.addButton("Uložit", QMessageBox::AcceptRole);
        box.addButton("Zrušit", QMessageBox::RejectRole);
        box.exec();

        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(first, QMessageBox::No);
        QCOMPARE(box.clickedButton(), static_cast<QAbstractButton*>(save));
        QCOMPARE(answerer.records().size(), 2);
        const ModalAnswerer::Record& q = answerer.records().at(0);
        QCOMPARE(q.className, QString("QMessageBox"));
        QCOMPARE(q.title, QString("Otázka"));
        QCOMPARE(q.text, QString("Uložit změny?"));
        const ModalAnswerer::Record& c = answerer.records().at(1);
        QCOMPARE(c.title, QString("Chyba"));
        QCOMPARE(c.text, QString("Zápis selhal"));
        QCOMPARE(c.informativeText, QString("Zařízení neodpovídá."));
        QCOMPARE(c.icon, QMessageBox::Critical);
        QCOMPARE(c.buttons, (QStringList{"Uložit", "Zrušit"}));
    }

    void inputDialog()
    {
        ModalAnswerer answerer;
        // The text is for getText() and the rejection for getInt(), which then sets ok to false.
        answerer.enterText("ABC-123").reject();
        bool ok = false;
        const QString text =
            QInputDialog::getText(nullptr, "Registrace", "Registrační kód:", QLineEdit::Normal, "OLD", &ok);
        QVERIFY(ok);
        QCOMPARE(text, QString("ABC-123"));
        QInputDialog::getInt(nullptr, "Počet", "Kolik:", 5, 0, 10, 1, &ok);
        QVERIFY(!ok);

        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        const ModalAnswerer::Record& r = answerer.records().at(0);
        QCOMPARE(r.className, QString("QInputDialog"));
        QCOMPARE(r.title, QString("Registrace"));
        QCOMPARE(r.text, QString("Registrační kód:"));
        // The record holds the value the dialog opened with, not the one typed: "OLD" here,
        // although getText() returned "ABC-123".
        QCOMPARE(r.inputValue, QString("OLD"));
        // inputValue is text for number dialogs too, so the initial 5 is recorded as "5".
        QCOMPARE(answerer.records().at(1).inputValue, QString("5"));
    }

    void fileDialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.kqb");
        // getOpenFileName() accepts only an existing file, so an empty one is made first.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        ModalAnswerer answerer;
        answerer.chooseFile(path, "Databáze (*.kqb)");
        QString chosenFilter;
        // Qt's own dialog is requested because a native one has no Qt widgets for the answerer to
        // work on.
        const QString chosen =
            QFileDialog::getOpenFileName(nullptr, "Otevřít", dir.path(), "Vše (*);;Databáze (*.kqb)",
                                         &chosenFilter, QFileDialog::DontUseNativeDialog);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(chosen, path);
        QCOMPARE(chosenFilter, QString("Databáze (*.kqb)"));
        const ModalAnswerer::Record& r = answerer.records().at(0);
        QCOMPARE(r.className, QString("QFileDialog"));
        QCOMPARE(r.title, QString("Otevřít"));
        QCOMPARE(r.nameFilters, (QStringList{"Vše (*)", "Databáze (*.kqb)"}));
        // Both sides are made canonical, since the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(r.directory).canonicalPath(), QDir(dir.path()).canonicalPath());

        // Saving over an existing file asks from inside the file dialog's accept(): a nested exec.
        answerer.chooseFile(path).press(QMessageBox::Yes);
        const QString saved = QFileDialog::getSaveFileName(nullptr, "Uložit", dir.path(), QString(), nullptr,
                                                           QFileDialog::DontUseNativeDialog);
        QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
        QCOMPARE(saved, path);
        // One record comes from opening and two from saving: the file dialog at index 1, then the
        // overwrite question, raised while that dialog was still running, at index 2.
        QCOMPARE(answerer.records().size(), 3);
        QCOMPARE(answerer.records().at(2).className, QString("QMessageBox"));
        QVERIFY(answerer.records().at(2).text.contains("a.kqb"));
    }

    // A dialog nobody scripted, or an answer that does not fit, must not hang the test.
    void unexpectedAndMisfitDialogsAreRejected()
    {
        ModalAnswerer answerer;
        // Retry is not among the first box's buttons (Ok and Cancel), and no answer is left for
        // the second box.
        answerer.press(QMessageBox::Retry);
        const auto misfit =
            QMessageBox::warning(nullptr, "Pozor", "A", QMessageBox::Ok | QMessageBox::Cancel);
        const auto unexpected = QMessageBox::information(nullptr, "Info", "B");
        Q_UNUSED(misfit)
        Q_UNUSED(unexpected)
        QCOMPARE(answerer.records().size(), 2);
        // The expected flag says that an answer was waiting, not that it fitted. The first dialog
        // is therefore expected and still counts as a problem, which makes two problems with the
        // unscripted one.
        QVERIFY(answerer.records().at(0).expected);
        QVERIFY(!answerer.records().at(1).expected);
        QCOMPARE(answerer.problems().size(), 2);
        QVERIFY(!answerer.allAnswered());
    }
};

MORVANE_TEST_MAIN(TestModalAnswerer)
#include "tst_modalanswerer.moc"
