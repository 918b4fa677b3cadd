// The plug-in object's firmware: the check against the built-in identification and the upload
// through the link's bootloader sequence.
#include "firmwarefolder.h"
#include "kq_31.h"
#include "localconnector.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QPointer>

namespace moduleKQ_31 {

namespace {
const QString BuiltInFirmware = QStringLiteral("TW38514");
}

QString KQ_31::firmwareFolder()
{
    // The folder the host's update client downloads into and its upload dialog opens.
    return platform::firmwareFolder();
}

QString KQ_31::defaultFirmwarePath() const
{
    QString name = QStringLiteral("KQ31_XX_") + BuiltInFirmware.right(3) + QStringLiteral(".hfe");
    name.replace(QStringLiteral("XX"), language, Qt::CaseSensitive);
    return firmwareFolder() + name;
}

bool KQ_31::compareFirmware(const QString& newId) const
{
    if (newId.size() < 2)
        return false;
    const QString& old = deviceRecord.firmwareVersion;
    qDebug().noquote() << "Comparing firmware: new:" << newId << " ,old:" << old;
    // The two leading letters name the product line; only the digits after them count.
    for (int i = 2; i < newId.size(); ++i) {
        if (i >= old.size() || !newId.at(i).isDigit() || !old.at(i).isDigit())
            continue;
        const int newDigit = newId.at(i).digitValue();
        const int oldDigit = old.at(i).digitValue();
        if (newDigit != oldDigit)
            return newDigit > oldDigit;
    }
    return false;
}

FirmwareCheckResult KQ_31::checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath)
{
    Q_UNUSED(firmwarePath)
    // The host's offer names both versions.
    oldOut = deviceRecord.firmwareVersion;
    newOut = BuiltInFirmware;
    // No update is offered that the default file could not carry out.
    QFile file(defaultFirmwarePath());
    if (!file.open(QIODevice::ReadOnly))
        return FirmwareFileInvalid;
    file.close();
    return compareFirmware(BuiltInFirmware) ? FirmwareUpdateAvailable : FirmwareUpToDate;
}

FirmwareCheckResult KQ_31::checkFirmware(QString& oldOut, QString& newOut)
{
    return checkFirmware(oldOut, newOut, QString());
}

bool KQ_31::uploadFirmware(QString path)
{
    if (path.isEmpty())
        path = defaultFirmwarePath();
    if (!connector)
        return false;
    qDebug().noquote() << "Uploading firmware" << path;

    connect(this, &KQ_31::uploadFirmwareSignal, connector, &LocalConnector::uploadFirmware,
            Qt::UniqueConnection);
    QEventLoop loop;
    bool answered = false;
    FirmwareUploadResult result = FirmwareSequenceFailed;
    const QMetaObject::Connection answer =
        connect(connector, &LocalConnector::firmwareWasUploaded, &loop, [&](FirmwareUploadResult value) {
            answered = true;
            result = value;
            loop.quit();
        });
    QPointer<KQ_31> self(this);
    // A unit that stays in its bootloader also fails the link's next status read: that is this
    // upload's failure, which its own box reports.
    uploading = true;
    lostWhileUploading = false;
    // The overlay keeps the window's actions away from the first moment: the link reads the file
    // after a wait, and only then shows its progress.
    emit showLoaderSignal(true, tr("Aktualizace firmware"));
    emit uploadFirmwareSignal(path);
    // The link always answers, also when it gives up; the overlay shows its progress meanwhile.
    if (!answered)
        loop.exec();
    disconnect(answer);
    if (!self)
        return false;
    uploading = false;
    emit showLoaderSignal(false, QString());
    if (connector)
        disconnect(this, &KQ_31::uploadFirmwareSignal, connector, &LocalConnector::uploadFirmware);

    if (answered && result == FirmwareUploaded) {
        clockChecked = false;
        if (lostWhileUploading) {
            // Flashed, but the unit did not come back.
            bailOut();
            return false;
        }
        emit startPingTimer(true);
        return true;
    }
    if (answered && result == FirmwareOtherUnit) {
        // Another unit behind the session's converter: a running one was not flashed; one in its
        // bootloader took the update agreed to, and told its serial number after it.
        leaveOtherUnit();
        return false;
    }
    // The session ends before the box, which says so: the unit may sit in its bootloader, and
    // the next "Online" opens the port anew. Before anything of the unit was read (the update
    // offered right after connecting) the device work ends instead, back at the start.
    unitLost = true;
    disconnectDevice();
    runBox(QMessageBox::Critical, tr("Chyba"),
           configurationKnown
               ? tr("Nahrávání firmware selhalo!") + QLatin1Char('\n') +
                     tr("Spojení se zařízením bylo ukončeno. Znovu se připojíte volbou Online.")
               : tr("Nahrávání firmware selhalo!"));
    return false;
}

bool KQ_31::uploadFirmware()
{
    return uploadFirmware(QString());
}

} // namespace moduleKQ_31
