// The controller's part that checks the device firmware and the program's updates.

#include "core.h"

#include "device.h"
#include "downloader.h"
#include "firmwarefolder.h"
#include "guiinterface.h"
#include "pluginwiring.h"
#include "startup.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPluginLoader>
#include <QSettings>

namespace core {

namespace {
// Base address of the update server; empty until the user sets one.
QString updateServerUrl(const QSettings& settings)
{
    return settings.value(QStringLiteral("Update/serverUrl")).toString().trimmed();
}
} // namespace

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
        if (updateServerUrl(*settings).isEmpty()) {
            QMessageBox::information(nullptr, tr("Kontrola aktualizací"),
                                     tr("Adresa serveru aktualizací není nastavena (Update/serverUrl)."));
        } else if (checkUpdatesAtStart()) {
            gui->close(true, true);
        }
    } else if (fromMenu) {
        const QString path = QFileDialog::getOpenFileName(nullptr, QString(), platform::firmwareFolder());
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

    // The offered update, flashed with the plug-in's default file; false when the device work
    // has ended.
    const auto upload = [this, fromMenu] {
        const bool flashed = plugin()->uploadFirmware(QString());
        if (!device)
            return false;
        if (flashed || fromMenu)
            return true;
        // Right after connecting nothing of the unit has been read: a session that the failed
        // upload ended must not go on with a configuration that is not the unit's. The plug-in's
        // box has said what failed; the work ends as a declined update does, and the next search
        // does not connect the unit by itself again.
        firmwareDeclined = true;
        gui->close(false, true);
        return false;
    };

    switch (result) {
    case FirmwareUnsupported: {
        const QString action = newVersion.isEmpty()
                                   ? tr("Aktualizovat")
                                   : tr("Aktualizovat na") + QStringLiteral(" ") + newVersion;
        const QString text = tr("Nalezen nepodporovaný firmware") + QStringLiteral(" ") + oldVersion +
                             QStringLiteral(". ") + action + QStringLiteral("?");
        if (QMessageBox::question(nullptr, tr("Otázka"), text, QMessageBox::Yes | QMessageBox::No) !=
                QMessageBox::Yes ||
            !device)
            return device != nullptr;
        return upload();
    }
    case FirmwareUpdateAvailable: {
        QString text = tr("Firmware") + QStringLiteral(" ") + oldVersion + QStringLiteral(" ");
        text += newVersion.isEmpty() ? tr("bude aktualizován") + QStringLiteral(".")
                                     : tr("bude aktualizován na") + QStringLiteral(" ") + newVersion;
        if (QMessageBox::information(nullptr, tr("Informace"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
            QMessageBox::Ok) {
            if (!device)
                return false;
            return upload();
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
    QList<QPluginLoader*> scanned;
    scanPlugins(scanned);
    QStringList fileNames;
    for (QPluginLoader* loader : qAsConst(scanned)) {
        fileNames << loader->fileName();
        loader->unload();
        loader->deleteLater();
    }
    if (fileNames.isEmpty())
        return false;

    Downloader downloader;
    downloader.setLanguage(language);
    downloader.setAutoUpdate(autoUpdate);
    downloader.setServerUrl(updateServerUrl(*settings));
    connect(&downloader, &Downloader::autoUpdateChanged, this, &Core::setAutoUpdate);
    connect(&downloader, &Downloader::showLoaderSignal, this,
            [this](bool show, const QString& text) { gui->showLoader(show, text); });
    QObject* hub = gui->hubObject();
    if (hub && hub->metaObject()->indexOfSlot("setLoaderMax(int)") >= 0) {
        connect(&downloader, SIGNAL(setLoaderMaxSignal(int)), hub, SLOT(setLoaderMax(int)));
        connect(&downloader, SIGNAL(setLoaderValueSignal(int)), hub, SLOT(setLoaderValue(int)));
    }

    QEventLoop loop;
    bool ended = false;
    bool installerStarted = false;
    const QMetaObject::Connection waiting =
        connect(&downloader, &Downloader::updateFinished, &loop, [&](bool, Downloader::CheckType, bool quit) {
            ended = true;
            installerStarted = quit;
            loop.quit();
        });
    downloader.checkPlugins(fileNames, applicationFolder() + QStringLiteral("/plugins"));
    if (!ended)
        loop.exec();
    disconnect(waiting);
    gui->showLoader(false, QString());
    return installerStarted;
}

} // namespace core
