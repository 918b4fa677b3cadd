#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

namespace testsupport {

// Answers modal dialogs by script while the code under test sits in their exec().
//
// While it lives, it looks at QApplication::activeModalWidget() every few milliseconds. Each
// QDialog found there (message box, input dialog, Qt's own file dialog, or one of ours) is
// recorded once and answered with the next scripted answer, in order. An answer runs from a
// queued call, so a dialog it opens in turn (a nested exec) is found and answered as well.
// A dialog met when no answer is left is recorded as unexpected, reported with a warning and
// in problems(), and rejected, so a test never hangs on it. A dialog still open when its answer
// has returned (a file dialog that refused the path, a run() action that only filled a field)
// is met again and takes the next answer.
//
//     testsupport::ModalAnswerer answerer;
//     answerer.press(QMessageBox::Yes).chooseFile("/tmp/a.kqb", "Databáze (*.kqb)");
//     codeUnderTest();                                      // shows both dialogs
//     QVERIFY2(answerer.allAnswered(), qPrintable(answerer.problems().join('\n')));
//     QCOMPARE(answerer.records().at(0).text, QString("Uložit změny?"));
//
// For dialogs shown without exec() (open(), show()) wait with waitForRecords().
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    // What was on screen when the dialog was found.
    struct Record
    {
        QString className; // most derived class name, e.g. "QMessageBox", "core::InitialDialog"
        QString objectName;
        QString title;           // window title
        QString text;            // message box text, input dialog label text
        QString informativeText; // message box only
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;     // texts of the dialog's visible buttons, in child order, '&' kept
        QStringList labels;      // texts of the dialog's visible labels, in child order
        QString inputValue;      // input dialog: the value it was opened with
        QStringList nameFilters; // file dialog
        QString directory;       // file dialog: its folder
        bool expected = true;    // false: no answer was left and the dialog was rejected
    };

    // Returns an error text when the answer does not fit the dialog, or an empty string.
    using Answer = std::function<QString(QDialog* dialog)>;

    static constexpr int PollIntervalMs = 10;

    explicit ModalAnswerer(QObject* parent = nullptr);
    ~ModalAnswerer() override;

    // Each call queues one answer for the next dialog. An answer that does not fit (no such
    // button, wrong kind of dialog) is reported in problems() and the dialog is rejected.
    ModalAnswerer& press(QMessageBox::StandardButton button); // of a message box or a QDialogButtonBox
    ModalAnswerer& press(const QString& buttonText);          // any visible button; '&' is ignored
    ModalAnswerer& accept();
    ModalAnswerer& reject();
    // File dialog: chooses the name filter (when given; it must be one of the dialog's), selects
    // the path and accepts.
    ModalAnswerer& chooseFile(const QString& path, const QString& nameFilter = QString());
    // Input dialog: sets the value (text, or a number in integer and double mode) and accepts.
    ModalAnswerer& enterText(const QString& text);
    // Anything else; the action is responsible for closing the dialog.
    ModalAnswerer& run(const std::function<void(QWidget* dialog)>& action);
    ModalAnswerer& answer(const Answer& answer);

    // Dialogs of this class are left alone (e.g. a progress dialog).
    void ignore(const QString& className);

    const QList<Record>& records() const { return found; }
    int pendingAnswers() const { return script.size(); }
    QStringList problems() const { return issues; }
    bool allAnswered() const { return script.isEmpty() && issues.isEmpty(); }
    // Spins the event loop until `count` dialogs have been recorded; false on time-out.
    bool waitForRecords(int count, int timeoutMs = 5000);

private:
    void poll();
    static Record describe(QDialog* dialog);

    QTimer timer;
    QList<Answer> script;
    QList<Record> found;
    QStringList issues;
    QSet<QString> ignored;
    QList<QPointer<QDialog>> answering; // recorded, answer not yet returned
};

// An answer for ModalAnswerer::run(): clicks the button of that object name in the dialog
// (the host's question dialogs name their rich-text buttons), or rejects the dialog when it has none.
std::function<void(QWidget* dialog)> clickButton(const QString& objectName);

// Accepts every message box, its text added to `texts` when given, and leaves the host's
// unsaved-changes question with its "ignoreButton". After that question the answers stop, or go
// on for as long as the answerer lives.
enum class AfterIgnore
{
    Stop,
    GoOn
};
void acceptBoxesThenIgnore(ModalAnswerer& answerer, QStringList* texts = nullptr,
                           AfterIgnore after = AfterIgnore::Stop);

} // namespace testsupport
