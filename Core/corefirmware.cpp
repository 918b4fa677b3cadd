// The controller's part that checks the device firmware and the program's updates.

#include "core.h"

#include "device.h"
#include "guiinterface.h"
#include "pluginwiring.h"
#include "startup.h"

#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>

namespace core {

bool Core::checkFirmware()
{
    return runFirmwareCheck(true);
}

bool Core::checkFirmwareAfterConnect()
{
    return runFirmwareCheck(false);
}

bool Core::runFirmwareCheck(bool fromMenu)
{
    qDebug() << Q_FUNC_INFO << (fromMenu ? "menu" : "after connect");
    if (!device)
        return true;

    if (fromMenu && autoUpdate) {
        if (!askSaveBeforeLeave() || !device)
            return false;
        if (checkUpdatesAtStart())
            gui->close(true, true);
    } else if (fromMenu) {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(),
                                                          machineDataFolder() + QStringLiteral("firmware/"));
        if (!path.isEmpty() && device)
            plugin()->uploadFirmware(path);
        return true;
    }

    gui->showLoader(false, QString());
    if (!device)
        return false;
    QString oldVersion;
    QString newVersion;
    const FirmwareCheckResult result = plugin()->checkFirmware(oldVersion, newVersion, QString());
    // Every wait below may outlive the device work; false then, as for any ended work.
    if (!device)
        return false;

    switch (result) {
    case FirmwareUnsupported: {
        const QString action = newVersion.isEmpty()
                                   ? tr("Aktualizovat")
                                   : tr("Aktualizovat na") + QStringLiteral(" ") + newVersion;
        const QString text = tr("Nalezen nepodporovaný firmware") + QStringLiteral(" ") + oldVersion +
                             QStringLiteral(". ") + action + QStringLiteral("?");
        if (QMessageBox::question(nullptr, tr("Otázka"), text, QMessageBox::Yes | QMessageBox::No) ==
                QMessageBox::Yes &&
            device)
            plugin()->uploadFirmware(QString());
        return device != nullptr;
    }
    case FirmwareUpdateAvailable: {
        QString text = tr("Firmware") + QStringLiteral(" ") + oldVersion + QStringLiteral(" ");
        text += newVersion.isEmpty() ? tr("bude aktualizován") + QStringLiteral(".")
                                     : tr("bude aktualizován na") + QStringLiteral(" ") + newVersion;
        if (QMessageBox::information(nullptr, tr("Informace"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok) {
            if (!device)
                return false;
            plugin()->uploadFirmware(QString());
            return device != nullptr;
        }
        if (!device)
            return false;
        if (!fromMenu) {
            firmwareDeclined = true;
            gui->close(false, true);
        }
        return false;
    }
    default:
        if (fromMenu)
            QMessageBox::information(nullptr, tr("Informace"), tr("Firmware zařízení je aktuální"));
        return true;
    }
}

bool Core::checkUpdatesAtStart()
{
    // The update client comes with the remote road; until then nothing is checked or installed.
    qDebug() << "Update check is not available in this build";
    return false;
}

} // namespace core
