// The start password and clock check after a load, and the settings page's clock slots.
#include "authorisationdialog.h"
#include "clockcheck.h"
#include "configuration.h"
#include "kq_31.h"
#include "localconnector.h"
#include "widget.h"

#include <QDebug>
#include <QMutexLocker>

namespace moduleKQ_31 {

namespace {

// How many more times a wrong code may be typed after the first dialog.
constexpr int PasswordRetries = 10;

// The index may be out of range and the parent null: QList::value() then gives a null item, so
// lookups can be nested without a check at each level.
Framework::Item* childAt(Framework::Item* parent, int index)
{
    return parent ? parent->children().value(index) : nullptr;
}

} // namespace

// Runs from configurationLoaded after a good read in a local session: first the start password,
// then the clock question. False tells the caller to return at once, because the session was ended
// or this object may have been deleted while a dialog was open. Without a connector there is
// nothing to check and the load goes on.
bool KQ_31::runStartChecks()
{
    if (!connector)
        return true;
    QPointer<KQ_31> self(this);
    // The password dialog can ask the connector to send the password, and the outcome must be
    // reported while that dialog is still open. UniqueConnection keeps a second run from reporting
    // it twice; the connection is taken down again on both ways out of the check.
    connect(connector, &LocalConnector::sendPasswordDone, this, &KQ_31::sendPasswordDone,
            Qt::UniqueConnection);

    if (connector->isPasswordRequiredToStart() && passwordCheckPending) {
        int remaining = PasswordRetries;
        bool wrongCode = false;
        bool right = false;
        // The first dialog opens with remaining at 10 and each further one lowers it by 1, so the
        // eleventh wrong code finds 0 and ends the loop.
        for (;;) {
            QPointer<AuthorisationDialog> dialog = new AuthorisationDialog(wrongCode, nullptr);
            const QMetaObject::Connection request = connect(dialog.data(), &AuthorisationDialog::sendPassword,
                                                            connector, &LocalConnector::sendPassword);
            const bool accepted = dialog->exec() == QDialog::Accepted;
            // exec() runs its own event loop, in which the plug-in object can be deleted. The
            // dialog has no parent that would delete it, so it is freed here, before any member is
            // touched.
            if (!self) {
                delete dialog.data();
                return false;
            }
            // Compared with the unit's own password; neither text goes to the log.
            right = accepted && dialog && connector->checkPassword(dialog->code());
            // Cancelling ends the loop through the same condition as running out of tries.
            if (!accepted)
                remaining = 0;
            disconnect(request);
            delete dialog.data();
            wrongCode = true;
            if (right || remaining <= 0)
                break;
            --remaining;
        }
        if (!right) {
            qDebug() << "Neplatny kod - exit1";
            disconnect(connector, &LocalConnector::sendPasswordDone, this, &KQ_31::sendPasswordDone);
            disconnectDevice();
            emit close(false, true);
            return false;
        }
        qDebug() << "Platny kod";
    }
    // Later loads skip the password until this is set again.
    passwordCheckPending = false;
    disconnect(connector, &LocalConnector::sendPasswordDone, this, &KQ_31::sendPasswordDone);

    // A unit whose time has not been read (or was never set) gives no reason to ask.
    const QDateTime device = connector->deviceTime();
    if (!clockChecked && clockDiffers(device, QDateTime::currentDateTime())) {
        // Set before the question opens, so a load that finishes meanwhile does not ask a second
        // time. A clock that agreed leaves it unset and is compared again after the next load.
        clockChecked = true;
        bool yes = false;
        if (!askYesNo(tr("Otázka"),
                      tr("Čas v zařízení se liší o více než dvě minuty proti času PC.\nSynchronizovat čas "
                         "podle PC?"),
                      nullptr, yes))
            return false;
        if (yes)
            emit setDeviceTime(QDateTime::currentDateTime());
    }
    return true;
}

void KQ_31::sendPasswordDone(bool ok)
{
    qDebug() << "sendPasswordDone";
    if (ok)
        runBox(QMessageBox::Information, tr("Informace"), tr("SMS s heslem odeslána na servisní čísla."));
    else
        runBox(QMessageBox::Warning, tr("Chyba"), tr("SMS s heslem se nepodařilo odeslat."));
}

// Sends the unit either the time typed on the settings page (choice 0) or the PC's clock (any
// other choice). The emit at the end hands the time over through the overload that takes a
// QDateTime.
void KQ_31::setDeviceTime()
{
    Framework::Item* timeGroup = configuration ? childAt(configuration->settingsItem(), 3) : nullptr;
    Framework::Item* choice = childAt(childAt(timeGroup, 1), 0);
    // A missing choice item counts as 1, the PC's clock; text that is no number converts to 0, the
    // manual time.
    const int index = choice ? variantText(choice->value()).toInt() : 1;
    qDebug() << "index : " << index;

    QDateTime time;
    if (index == 0) {
        Framework::Item* field = childAt(childAt(timeGroup, 0), 0);
        QString text = field ? variantText(field->value()) : QString();
        qDebug() << "Val : " << text;
        if (text.size() > 18)
            text = text.left(19);
        // The pattern is 19 characters long, as in "2024-03-05,14:07:09", and fromString() accepts
        // no trailing text; hence the cut to 19 above.
        time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd','hh:mm:ss"));
        // The live display writes the same field in ISO form.
        if (!time.isValid())
            time = QDateTime::fromString(text, Qt::ISODate);
        if (!time.isValid()) {
            // The unit would get a time command without a time.
            qDebug() << "Manual time not readable, nothing sent";
            return;
        }
    } else {
        time = QDateTime::currentDateTime();
    }
    qDebug() << "dt > " << time;
    emit setDeviceTime(time);
}

// Index 0 is the manual time: deviceStatusChanged then stops writing the unit's time into the
// "teCas" field, so a typed time survives the next status.
void KQ_31::typNastaveniCasuChanged(int index)
{
    qDebug() << "typNastaveniCasuChanged val = " << index;
    {
        // The lock covers the flag alone and is released before the signal, whose directly
        // connected slots may run at once.
        QMutexLocker lock(&statusMutex);
        liveDeviceTime = index != 0;
    }
    emit setTimeControl(index == 0);
}

} // namespace moduleKQ_31
