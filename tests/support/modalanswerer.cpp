/*
 * A timer drives everything here: on a tick, poll() takes the active modal dialog, snapshots it
 * with describe(), pulls the front answer off the script and runs it from a queued call. The
 * press(), chooseFile() and similar methods only append closures, so no dialog is touched until
 * poll() meets it. A closure reports a misfit by returning a non-empty text, which poll() adds to
 * the problem list before rejecting the dialog if it is still open. The list of dialogs being
 * answered is shared between ticks and keeps one dialog from being recorded twice while its answer
 * runs.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

namespace {
// Drops every '&', so "&Yes" and "Yes" compare equal. The parameter is a copy because remove()
// edits in place.
QString withoutMnemonic(QString text)
{
    return text.remove('&');
}

// Names a dialog in problem texts by class and window title, for example QMessageBox "Save".
QString brief(QDialog* dialog)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle());
}
} // namespace

ModalAnswerer::ModalAnswerer(QObject* parent) : QObject(parent)
{
    // The timer needs a running event loop. The dialog's own exec() provides one, which is how
    // poll() gets its turn while the code under test is blocked.
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start(PollIntervalMs);
}

ModalAnswerer::~ModalAnswerer()
{
    // Leftover answers only cause a warning here; a test that must fail on them checks
    // allAnswered() first.
    if (!script.isEmpty())
        qWarning() << "ModalAnswerer:" << script.size() << "scripted answers were never used";
}

ModalAnswerer& ModalAnswerer::answer(const Answer& answer)
{
    script.append(answer);
    return *this;
}

ModalAnswerer& ModalAnswerer::press(QMessageBox::StandardButton button)
{
    // The button is captured by value because the closure runs long after press() has returned.
    return answer([button](QDialog* dialog) -> QString {
        QAbstractButton* target = nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            target = box->button(button);
        // For dialogs that are not message boxes, each button box is searched until one has the
        // button. Both StandardButton enums use the same values, so the cast through int keeps the
        // meaning: Yes is 0x4000 in either.
        if (!target) {
            const auto boxes = dialog->findChildren<QDialogButtonBox*>();
            for (QDialogButtonBox* buttons : boxes) {
                if ((target = buttons->button(QDialogButtonBox::StandardButton(int(button)))))
                    break;
            }
        }
        if (!target)
            return QStringLiteral("%1 has no standard button 0x%2")
                .arg(brief(dialog))
                .arg(int(button), 0, 16);
        target->click();
        return QString();
    });
}

ModalAnswerer& ModalAnswerer::press(const QString& buttonText)
{
    return answer([buttonText](QDialog* dialog) -> QString {
        const QString wanted = withoutMnemonic(buttonText);
        const auto buttons = dialog->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            // isVisibleTo() skips buttons hidden inside the dialog. With equal texts, the first
            // one in child order is clicked.
            if (button->isVisibleTo(dialog) && withoutMnemonic(button->text()) == wanted) {
                button->click();
                return QString();
            }
        }
        return QStringLiteral("%1 has no button \"%2\"").arg(brief(dialog), buttonText);
    });
}

ModalAnswerer& ModalAnswerer::accept()
{
    return answer([](QDialog* dialog) {
        dialog->accept();
        return QString();
    });
}

ModalAnswerer& ModalAnswerer::reject()
{
    return answer([](QDialog* dialog) {
        dialog->reject();
        return QString();
    });
}

ModalAnswerer& ModalAnswerer::chooseFile(const QString& path, const QString& nameFilter)
{
    return answer([path, nameFilter](QDialog* dialog) -> QString {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files)
            return QStringLiteral("%1 is not a file dialog").arg(brief(dialog));
        // The filter must equal one of the dialog's entries in full. It is checked before anything
        // is selected, so a mismatch leaves the dialog unchanged and becomes a reported problem.
        if (!nameFilter.isEmpty()) {
            if (!files->nameFilters().contains(nameFilter))
                return QStringLiteral("%1 has no name filter \"%2\" (has: %3)")
                    .arg(brief(dialog), nameFilter, files->nameFilters().join(QStringLiteral("; ")));
            files->selectNameFilter(nameFilter);
        }
        files->selectFile(path);
        // selectFile() leaves the name field alone while it has focus, and accept() reads that field.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        dialog->accept(); // QFileDialog's own accept() is protected; this reaches it virtually
        return QString();
    });
}

ModalAnswerer& ModalAnswerer::enterText(const QString& text)
{
    return answer([text](QDialog* dialog) -> QString {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return QStringLiteral("%1 is not an input dialog").arg(brief(dialog));
        // The dialog's own mode decides how the text is read: "42" becomes the number 42 in
        // integer mode but stays a string in text mode. Text that does not parse as a number gives
        // 0.
        switch (input->inputMode()) {
        case QInputDialog::IntInput:
            input->setIntValue(text.toInt());
            break;
        case QInputDialog::DoubleInput:
            input->setDoubleValue(text.toDouble());
            break;
        case QInputDialog::TextInput:
            input->setTextValue(text);
            break;
        }
        input->accept();
        return QString();
    });
}

ModalAnswerer& ModalAnswerer::run(const std::function<void(QWidget*)>& action)
{
    // The action has no way to report a misfit, so the answer counts as successful whatever it
    // did. A dialog it leaves open is picked up by a later poll().
    return answer([action](QDialog* dialog) {
        action(dialog);
        return QString();
    });
}

void ModalAnswerer::ignore(const QString& className)
{
    ignored.insert(className);
}

bool ModalAnswerer::waitForRecords(int count, int timeoutMs)
{
    // Counts records since construction, unexpected dialogs included, so a second wait needs the
    // running total and not the number of new dialogs.
    return QTest::qWaitFor([this, count] { return found.size() >= count; }, timeoutMs);
}

ModalAnswerer::Record ModalAnswerer::describe(QDialog* dialog)
{
    // Taken before the answer runs, so an input value or label is what the dialog opened with and
    // not what the script entered.
    Record r;
    r.className = QString::fromLatin1(dialog->metaObject()->className());
    r.objectName = dialog->objectName();
    r.title = dialog->windowTitle();
    const auto buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->isVisibleTo(dialog) && !button->text().isEmpty())
            r.buttons.append(button->text());
    }
    const auto labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->isVisibleTo(dialog) && !label->text().isEmpty())
            r.labels.append(label->text());
    }
    // Fields that do not apply to the kind of dialog keep their defaults; one that matches none of
    // the three branches still has its title, buttons and labels.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        r.text = box->text();
        r.informativeText = box->informativeText();
        r.icon = box->icon();
    } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
        r.text = input->labelText();
        switch (input->inputMode()) {
        case QInputDialog::IntInput:
            r.inputValue = QString::number(input->intValue());
            break;
        case QInputDialog::DoubleInput:
            r.inputValue = QString::number(input->doubleValue());
            break;
        case QInputDialog::TextInput:
            r.inputValue = input->textValue();
            break;
        }
    } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        r.nameFilters = files->nameFilters();
        r.directory = files->directory().absolutePath();
    }
    return r;
}

void ModalAnswerer::poll()
{
    // A nested dialog becomes the active modal widget while the outer one is still in the
    // answering list, so only the inner one passes this test and gets the next answer.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || answering.contains(dialog))
        return;
    // Ignored dialogs return before the script is touched, so they use up no answer and leave no
    // record. The class name must match exactly; subclasses are not covered.
    if (ignored.contains(QString::fromLatin1(dialog->metaObject()->className())))
        return;
    // Entered before the answer is queued. Without it, the next tick, 10 ms later, could spend a
    // second answer on the same dialog.
    answering.append(dialog);

    Record record = describe(dialog);
    Answer next;
    // The rejection goes through the same queued path as a scripted answer, so an unexpected
    // dialog is also recorded and listed as a problem.
    if (script.isEmpty()) {
        record.expected = false;
        const QString problem = QStringLiteral("Unexpected dialog %1: %2").arg(brief(dialog), record.text);
        qWarning().noquote() << "ModalAnswerer:" << problem;
        issues.append(problem);
        next = [](QDialog* d) {
            d->reject();
            return QString();
        };
    } else {
        next = script.takeFirst();
    }
    found.append(record);

    // Answered from a fresh event: a dialog the answer opens must still see this poll running.
    QPointer<QDialog> guard(dialog);
    // Passing this as context drops the queued call if the answerer is destroyed first. The guard
    // turns null if the dialog is deleted before the call runs.
    QMetaObject::invokeMethod(
        this,
        [this, guard, next] {
            if (guard) {
                const QString problem = next(guard.data());
                if (!problem.isEmpty()) {
                    qWarning().noquote() << "ModalAnswerer:" << problem;
                    issues.append(problem);
                    // Checked again because the answer itself may have closed or deleted the
                    // dialog.
                    if (guard && guard->isVisible())
                        guard->reject();
                }
            }
            // Also drops entries of dialogs deleted meanwhile.
            answering.removeAll(guard);
            answering.removeAll(QPointer<QDialog>());
        },
        Qt::QueuedConnection);
}

std::function<void(QWidget* dialog)> clickButton(const QString& objectName)
{
    return [objectName](QWidget* dialog) {
        if (auto* button = dialog->findChild<QAbstractButton*>(objectName))
            button->click();
        else
            qobject_cast<QDialog*>(dialog)->reject();
    };
}

void acceptBoxesThenIgnore(ModalAnswerer& answerer, QStringList* texts, AfterIgnore after)
{
    // The answerer and the list behind texts are used when a dialog appears, not now, so both must
    // outlive the queued answers.
    answerer.answer([&answerer, texts, after](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Armed again before this dialog closes: the next one may open at once.
        if (box || after == AfterIgnore::GoOn)
            acceptBoxesThenIgnore(answerer, texts, after);
        // With Stop, two message boxes and then the unsaved-changes question use three answers and
        // leave none. With GoOn a fresh one is always queued, so pendingAnswers() stays at 1 and
        // allAnswered() stays false.
        if (box) {
            if (texts)
                *texts << box->text();
            box->accept();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            ignore->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog");
    });
}

} // namespace testsupport
