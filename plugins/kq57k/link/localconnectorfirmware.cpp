// The local link's firmware upload through the unit's bootloader.

#include "firmwarefile.h"
#include "localconnector.h"

#include <QDebug>

namespace moduleKQ_57K {

namespace {
constexpr int blockSize = 128;

// One length byte, then the text in Latin-1; an identification never comes near 255 characters.
QByteArray counted(const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(255);
    return char(bytes.size()) + bytes;
}

// Event 112 (firmware upgrade) with the new and the old identification.
QString updateRecord(const QString& newIdentification, const QString& oldIdentification)
{
    const QByteArray payload = counted(newIdentification) + counted(oldIdentification);
    return QStringLiteral("status.log_add=70") + QString::fromLatin1(payload.toHex());
}
} // namespace

void LocalConnector::uploadFirmware(QString path)
{
    qDebug() << Q_FUNC_INFO << path;
    FirmwareFile file;
    switch (file.load(path)) {
    case FirmwareFile::Status::Unreadable:
        qDebug().noquote() << "Unable to open firmware file!" << path;
        emit firmwareWasUploaded(UploadFileError);
        return;
    case FirmwareFile::Status::TooShort:
        qDebug() << "Wrong firmware file size!";
        emit firmwareWasUploaded(UploadFileError);
        return;
    case FirmwareFile::Status::CrcMismatch:
        qDebug() << "Wrong firmware crc! calculated:" << file.computedCrc() << "in file:" << file.storedCrc();
        emit firmwareWasUploaded(UploadChecksumError);
        return;
    case FirmwareFile::Status::Ok:
        break;
    }

    // The unit is touched only once the file has passed its checks.
    stopPoll();
    if (!port.isOpen()) {
        if (!port.open(QIODevice::ReadWrite)) {
            qDebug().noquote() << "Unable to open port!" << port.errorString();
            emit firmwareWasUploaded(UploadDeviceError);
            return;
        }
        portOpened(true);
    }
    connected = true;

    if (!enterBootloader()) {
        emit firmwareWasUploaded(UploadDeviceError);
        return;
    }

    if (!sendCommand(QStringLiteral("program init"), true)) {
        qDebug() << "program init failed!";
        if (portLost) {
            // The port failed: the unit is gone, nothing is left to start again.
            emit firmwareWasUploaded(UploadDeviceError);
            return;
        }
        // Nothing was flashed: the old application goes back to work, and no upgrade is recorded.
        const int started = startApplication();
        emit firmwareWasUploaded(started == 3 ? UploadOtherUnit : UploadDeviceError);
        return;
    }
    qDebug() << "init sent";
    emit setLoaderMax(int(file.size() / blockSize));
    const QByteArray body = file.body();
    int sent = 0;
    for (int at = 0; at < body.size(); at += blockSize) {
        // A refused or unanswered block does not stop the upload: "check" judges the whole body.
        // A port that failed does: the unit is gone, and the rest would go nowhere.
        if (!sendCommand(QStringLiteral("program ") + QString::fromLatin1(body.mid(at, blockSize).toHex()),
                         true) &&
            portLost) {
            qDebug() << "Port failed during the upload, blocks sent:" << sent;
            emit firmwareWasUploaded(UploadDeviceError);
            return;
        }
        emit setLoaderValue(++sent);
    }

    QString oldIdentification = lastStatus.value(QStringLiteral("status.system.fw_version")).toString();
    oldIdentification.remove(QLatin1Char('b'));

    switch (startApplication()) {
    case 0:
        break;
    case 3:
        // Flashed as agreed for the unit on the session's port, but it is another unit: the
        // session's versions do not go into its event log.
        emit firmwareWasUploaded(UploadOtherUnit);
        return;
    default:
        emit firmwareWasUploaded(UploadDeviceError);
        return;
    }

    sendCommand(updateRecord(file.identification(), oldIdentification), false);
    startPolling(); // a forced status poll, then the timer
    emit firmwareWasUploaded(UploadOk);
}

} // namespace moduleKQ_57K
