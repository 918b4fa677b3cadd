// The plug-in object's firmware: the file's version against the unit's, and the upload through
// the local link's bootloader sequence.
#include "firmwarefolder.h"
#include "kq_57k.h"
#include "localconnector.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>

namespace moduleKQ_57K {

namespace {

struct FirmwareVersion
{
    int release = 0;
    int beta = 0;
    bool hasBeta = false;
};

// The two-letter prefix is skipped; the rest is the release and an optional beta after 'b'.
// A version with nothing after the prefix reads as release 0.
FirmwareVersion parseVersion(const QString& text)
{
    FirmwareVersion v;
    const QStringList pieces = text.mid(2).split(QLatin1Char('b'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        v.release = pieces.at(0).toInt();
    if (pieces.size() > 1) {
        v.beta = pieces.at(1).toInt();
        v.hasBeta = true;
    }
    return v;
}

} // namespace

QString KQ_57K::defaultFirmwarePath() const
{
    // The folder the host's update client downloads into and its upload dialog opens.
    return platform::firmwareFolder() + QStringLiteral("KQ-57K.gwp");
}

bool KQ_57K::isNewerFirmware(const QString& newVersion) const
{
    if (newVersion.size() < 2)
        return false;
    const QString& oldVersion = info.firmwareVersion;
    qDebug().noquote() << "Comparing firmware: new:" << newVersion << ", old:" << oldVersion;
    const FirmwareVersion file = parseVersion(newVersion);
    const FirmwareVersion device = parseVersion(oldVersion);
    if (file.release != device.release)
        return file.release > device.release;
    // A release follows its betas.
    if (!file.hasBeta)
        return device.hasBeta;
    return device.hasBeta && device.beta < file.beta;
}

FirmwareCheckResult KQ_57K::checkFirmware(QString& oldOut, QString& newOut, QString firmwarePath)
{
    if (firmwarePath.isEmpty())
        firmwarePath = defaultFirmwarePath();
    QFile file(firmwarePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return FirmwareFileInvalid;
    QByteArray head(8, '\0');
    const qint64 got = file.read(head.data(), head.size());
    if (got < 0)
        return FirmwareFileInvalid;
    // The eighth byte is the beta number; '0' there means a release, not a tenfold one.
    const char beta = head.at(7);
    if (beta == '0')
        head[7] = '\0';
    else if (beta != '\0')
        head.insert(7, 'b');
    const QString text =
        QString::fromUtf8(head.constData(), int(qstrnlen(head.constData(), uint(head.size()))));
    if (text.size() < 2 || !text.startsWith(QLatin1String("TV")))
        return FirmwareFileInvalid;
    newOut = text;
    oldOut = info.firmwareVersion;
    return isNewerFirmware(text) ? FirmwareUpdateAvailable : FirmwareUpToDate;
}

FirmwareCheckResult KQ_57K::checkFirmware(QString& oldOut, QString& newOut)
{
    return checkFirmware(oldOut, newOut, QString());
}

bool KQ_57K::uploadFirmware(QString path)
{
    if (path.isEmpty())
        path = defaultFirmwarePath();
    if (!_connector)
        return false;
    auto* local = qobject_cast<LocalConnector*>(_connector.data());
    if (!local) {
        // The remote link has no upload; its answer would never come.
        qDebug() << "Firmware upload needs a local connection";
        QMessageBox::critical(nullptr, tr("Chyba"), tr("Aktualizace firmware selhala!"));
        return false;
    }

    emit showLoaderSignal(true, tr("Aktualizace firmware"));
    bool done = false;
    LocalConnector::FirmwareUploadResult result = LocalConnector::UploadDeviceError;
    QPointer<KQ_57K> self(this);
    {
        QEventLoop loop;
        const QMetaObject::Connection upload =
            connect(this, &KQ_57K::uploadFirmwareSignal, local, &LocalConnector::uploadFirmware);
        const QMetaObject::Connection handler = connect(local, &LocalConnector::firmwareWasUploaded, &loop,
                                                        [&](LocalConnector::FirmwareUploadResult r) {
                                                            // Only the first answer counts: a failing check
                                                            // may answer twice.
                                                            if (done)
                                                                return;
                                                            result = r;
                                                            done = true;
                                                            loop.quit();
                                                        });
        _uploading = true;
        emit uploadFirmwareSignal(path);
        if (!done)
            loop.exec();
        disconnect(handler);
        disconnect(upload);
    }
    if (!self)
        return false;
    _uploading = false;
    emit showLoaderSignal(false, QString());

    if (done && result == LocalConnector::UploadOk)
        return true;
    if (done && result == LocalConnector::UploadOtherUnit) {
        // Flashed as agreed, but the unit on the port is not the session's: nothing more of it.
        qDebug() << "Firmware uploaded to another unit";
        _otherUnitFlashed = true;
        disconnectDevice();
        reportOtherUnit();
        return false;
    }
    qDebug() << "Firmware upload failed:" << result;
    // The port stays open and the unit may sit in its bootloader: the session ends here, so
    // that the next "Online" opens the port anew.
    disconnectDevice();
    reportUploadFailure();
    return false;
}

void KQ_57K::reportUploadFailure()
{
    QMessageBox box(QMessageBox::Critical, tr("Chyba"), tr("Aktualizace firmware selhala!"), QMessageBox::Ok);
    box.setInformativeText(tr("Spojení se zařízením bylo ukončeno."));
    box.exec();
}

bool KQ_57K::uploadFirmware()
{
    return uploadFirmware(QString());
}

} // namespace moduleKQ_57K
