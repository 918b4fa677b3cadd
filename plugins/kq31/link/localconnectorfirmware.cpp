/*
 * Takes a firmware file from disk to the unit: the text is descrambled and checked, then a
 * bootloader session starts, clears, writes, verifies and runs it. uploadFirmware() is the entry
 * and emits the result of what follows the file load, while loadFirmwareFile() reports its own
 * failures. The two share the session object, which must be rebuilt from a checked file before the
 * steps run. mayBeInBootloader and otherUnitFound carry what is known about the unit into and out
 * of the sequence.
 */
#include "linksettings.h"
#include "linktiming.h"
#include "localconnector.h"

#include <QDebug>
#include <QFile>

namespace moduleKQ_31 {

namespace {
// The bar moves in steps of 10, one for each of the six stages, so a further stage needs a higher
// maximum.
constexpr int ProgressMax = 60;
constexpr quint8 EraseAddressHigh = 0xFC;
constexpr quint8 EraseAddressLow = 0xC0;
constexpr int EraseBlockSize = 64;
constexpr int WriteBlockSize = 0xF00;
// Counts repeats after the first pass: with 3, the sequence runs at most four times.
constexpr int Restarts = 3;
} // namespace

// The setting is read again on each call. Text that is no number and values outside 0 to 255 fall
// back to 0, which leaves the file's bytes unchanged.
quint8 LocalConnector::firmwareOffset()
{
    const QVariant value = linkSetting(QStringLiteral("firmwareOffset"), 0);
    bool ok = false;
    const int offset = value.toInt(&ok);
    if (!ok || offset < 0 || offset > 255) {
        qWarning().noquote() << "KQ-31/firmwareOffset is not a byte value, 0 is used:" << value.toString();
        return 0;
    }
    return quint8(offset);
}

bool LocalConnector::loadFirmwareFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open firmware file!" << path;
        emit firmwareWasUploaded(FirmwareFileNotOpened);
        return false;
    }
    port.sleepMs(LinkTiming::current().firmwareFileMs);
    // One byte past the limit is enough to refuse a file that is too large.
    QByteArray text = file.read(HexImage::MaxTextSize + 1);
    const quint8 offset = firmwareOffset();
    // The subtraction wraps within a byte: with offset 5, a stored 0x02 becomes 0xFD.
    for (char& b : text)
        b = char(quint8(b) - offset);
    // The upload erases the unit first, so a file that is not firmware never reaches it.
    QString problem;
    if (!HexImage::check(text, &problem)) {
        qDebug().noquote() << "Firmware file refused:" << path << "-" << problem;
        emit firmwareWasUploaded(FirmwareSequenceFailed);
        return false;
    }
    // The session writes through this object's port. A refused file returns before this line, so
    // it does not replace the session held so far.
    bootloader = BootloaderSession(text, &port);
    return true;
}

// Returns the value of the last step that ran; above zero means success. Each step runs only when
// the one before it succeeded, so a failure falls through to the bottom of the loop and the whole
// sequence starts again from start().
int LocalConnector::uploadFirmwareSteps()
{
    const LinkTiming& timing = LinkTiming::current();
    const QString text = tr("Aktualizace firmware");
    emit showLoader(true, text);
    emit setLoaderMax(ProgressMax);
    int value = 0;
    for (int restarts = 0;; ++restarts) {
        emit setLoaderValue(0);
        qDebug() << "StartInit!";
        value = bootloader.start();
        port.sleepMs(timing.uploadStartMs);
        emit setLoaderValue(10);
        qDebug() << "Start ret : " << value;
        if (value > 0) {
            qDebug() << "Clean!";
            value = bootloader.clear(EraseAddressHigh, EraseAddressLow, BootloaderSession::BlocksPerFrame,
                                     EraseBlockSize);
            port.sleepMs(timing.uploadClearMs);
            emit setLoaderValue(20);
        }
        qDebug() << "Clean ret : " << value;
        if (value > 0) {
            qDebug() << "Write!";
            value = bootloader.write(WriteBlockSize);
            port.sleepMs(timing.uploadWriteMs);
            emit setLoaderValue(30);
        }
        if (value > 0) {
            qDebug() << "Read!";
            value = bootloader.verify();
            port.sleepMs(timing.uploadVerifyMs);
            emit setLoaderValue(40);
        }
        qDebug() << "Read ret : " << value;
        if (value > 0) {
            // The start block is written once: it makes the new firmware the one that runs.
            qDebug() << "WriteStart!";
            value = bootloader.writeStart(WriteBlockSize);
            port.sleepMs(timing.uploadWriteStartMs);
            emit setLoaderValue(50);
            // Leaves the loop whatever writeStart() returned, so a failure here is not repeated;
            // it only keeps runApplication() from being called.
            break;
        }
        qDebug() << "Opakovat upload FW";
        // Reached only with a failed step. Once the repeats are used up, value stays at or below
        // zero and is returned as the failure.
        if (restarts >= Restarts)
            break;
    }
    qDebug() << "WriteStart ret : " << value;
    if (value > 0) {
        qDebug() << "RunApp!";
        value = bootloader.runApplication();
        port.sleepMs(timing.uploadRunMs);
        emit setLoaderValue(ProgressMax);
    }
    // A unit that answers the re-read runs its application, whatever the sequence did.
    mayBeInBootloader = value <= 0;
    // The return value is not used here: the caller judges by the sequence's value and by
    // otherUnitFound.
    reloadConstantData();
    emit setLoaderValue(ProgressMax);
    emit showLoader(false, text);
    return value;
}

// Sends one synchronisation byte per try and counts what comes back. A failed write or a negative
// count ends the probe at once with false, the same result as silence through all tries.
bool LocalConnector::bootloaderAnswers()
{
    const LinkTiming& timing = LinkTiming::current();
    port.dropWaiting();
    for (int i = 0; i < timing.bootProbeTries; ++i) {
        if (!port.write(&QTFTDI::FTDIEnc::SyncByte, 1))
            return false;
        port.sleepMs(timing.syncIntervalMs);
        const int waiting = port.bytesOnPort();
        if (waiting < 0)
            return false;
        if (waiting > 0) {
            // Waits a second interval so that the rest of the answer arrives before it is dropped
            // and does not mix with the next exchange.
            port.sleepMs(timing.syncIntervalMs);
            port.dropWaiting();
            return true;
        }
    }
    return false;
}

void LocalConnector::uploadFirmware(QString path)
{
    if (!loadFirmwareFile(path))
        return;
    // This method does not start the poll again on either way out.
    startPingTimer(false);
    // A running unit is flashed only when it is the session's; one that does not tell may wait in
    // its bootloader, which cannot tell.
    if (!mayBeInBootloader && !askSessionUnit() && otherUnitFound) {
        emit firmwareWasUploaded(FirmwareOtherUnit);
        return;
    }
    port.sleepMs(LinkTiming::current().firmwareBeforeMs);
    const int value = uploadFirmwareSteps();
    port.sleepMs(LinkTiming::current().firmwareAfterMs);
    // A failed sequence outranks another unit: FirmwareOtherUnit is reported here only when the
    // steps succeeded but otherUnitFound is set after the re-read.
    const FirmwareUploadResult result = value <= 0       ? FirmwareSequenceFailed
                                        : otherUnitFound ? FirmwareOtherUnit
                                                         : FirmwareUploaded;
    qDebug() << "Hotovo ret/result" << value << " / " << result;
    emit firmwareWasUploaded(result);
}

} // namespace moduleKQ_31
