// The local link's search for units on the serial ports, the selection of one, and the
// connection: run mode, application start and bootloader entry.

#include "linktiming.h"
#include "localconnector.h"
#include "localconnectorline.h"

#include <QDebug>
#include <QThread>

namespace moduleKQ_57K {

using serialline::baudRate;
using serialline::lineText;

// ---- search and selection ------------------------------------------------------------------

QList<SerialPortEntry> LocalConnector::qualifyingPorts(bool* anyPort)
{
    const QList<SerialPortEntry> all = lister->availablePorts();
    *anyPort = !all.isEmpty();
    QList<SerialPortEntry> result;
    for (const SerialPortEntry& entry : all) {
        if (entry.description == QLatin1String(portDescription))
            result += entry;
    }
    return result;
}

bool LocalConnector::openForProbe(const QString& name, const char* openFailureText)
{
    port.setPortName(name);
    if (!port.open(QIODevice::ReadWrite)) {
        qDebug().noquote() << openFailureText << name << port.errorString();
        return false;
    }
    portOpened(true);
    // Another unit may answer here: nothing kept from the last one may stand for its values.
    lastStatus.clear();
    return true;
}

void LocalConnector::getSerialDevices()
{
    ports.clear();
    bool anyPort = false;
    const QList<SerialPortEntry> candidates = qualifyingPorts(&anyPort);
    if (!anyPort)
        qDebug() << "Unable to found any port";
    for (const SerialPortEntry& entry : candidates)
        probePort(entry.portName);
    emit allDevicesFound();
}

void LocalConnector::probePort(const QString& name)
{
    if (!openForProbe(name, "Unable to open port "))
        return;
    if (!port.setBaudRate(baudRate)) {
        qDebug() << "Unable to set baud rate!";
        port.close();
        return;
    }
    connected = true;

    const std::optional<int> runMode = readRunMode();
    if (runMode && *runMode == 0) {
        qDebug() << "runmode:" << *runMode;
        writeLine(QStringLiteral("appversion"), false);
        const QString identification = readApplicationIdentification();
        if (!identification.isEmpty()) {
            DeviceInfo device;
            device.type = QStringLiteral("KQ-57K");
            device.firmwareVersion = identification;
            ports.insert(identification, name);
            closePort();
            emit deviceFound(device);
            return;
        }
    }

    // A port that failed has no unit behind it left to ask.
    if (!port.isOpen()) {
        connected = false;
        return;
    }
    const DeviceInfo device = readDeviceInfo();
    if (!device.serialNumber.isEmpty()) {
        ports.insert(device.serialNumber, name);
        closePort();
        emit deviceFound(device);
        return;
    }
    closePort();
}

void LocalConnector::deviceSelected(DeviceInfo di)
{
    const QString key = di.serialNumber.isEmpty() ? di.firmwareVersion : di.serialNumber;
    if (ports.contains(key)) {
        port.setPortName(ports.value(key));
        ports.clear();
        emit deviceSelectionResult(true, di);
        return;
    }
    ports.clear();
    const std::optional<QString> found = findPortBySerial(di);
    if (!found) {
        qDebug().noquote() << "Unable to find selected device!" << di.serialNumber;
        emit deviceSelectionResult(false, di);
        return;
    }
    port.setPortName(*found);
    emit deviceSelectionResult(true, di);
}

std::optional<QString> LocalConnector::findPortBySerial(DeviceInfo& di)
{
    bool anyPort = false;
    const QList<SerialPortEntry> candidates = qualifyingPorts(&anyPort);
    if (!anyPort) {
        qDebug() << "Unable to found any port";
        emit allDevicesFound();
        return std::nullopt;
    }
    // A unit in its bootloader has no serial number to give; it says so by its run mode, as
    // it does to the search.
    QStringList bootloaderPorts;
    QString bootloaderIdentification;
    for (const SerialPortEntry& entry : candidates) {
        if (!openForProbe(entry.portName, "Unable to open port"))
            continue;
        if (!port.setBaudRate(baudRate)) {
            qDebug() << "Unable to set baud rate!";
            port.close();
        }
        connected = true;
        const std::optional<int> runMode = readRunMode();
        if (runMode && *runMode == 0) {
            writeLine(QStringLiteral("appversion"), false);
            const QString identification = readApplicationIdentification();
            if (!identification.isEmpty()) {
                bootloaderPorts << entry.portName;
                bootloaderIdentification = identification;
            }
            closePort();
            continue;
        }
        const QHash<QString, QVariant> reply = readValues(QStringLiteral("status.system.serial_number"));
        const QString serial =
            formatSerialNumber(reply.value(QStringLiteral("status.system.serial_number")).toString());
        if (!serial.isEmpty() && serial == di.serialNumber) {
            di = readDeviceInfo();
            closePort();
            return entry.portName;
        }
        closePort();
    }
    // Not running anywhere, and one unit waits in its bootloader: the one asked for, left there
    // by an update that did not end. With more than one, which is which cannot be told.
    if (bootloaderPorts.size() == 1) {
        qDebug().noquote() << "Unit" << di.serialNumber
                           << "not found running; one unit in its bootloader:" << bootloaderIdentification;
        di.firmwareVersion = bootloaderIdentification;
        return bootloaderPorts.first();
    }
    return std::nullopt;
}

// ---- connection ----------------------------------------------------------------------------

void LocalConnector::connectDevice()
{
    connected = openPort();
    if (!connected) {
        emit connectionResult(NoAnswer);
        return;
    }
    emit connectionResult(checkRunMode());
}

std::optional<int> LocalConnector::readRunMode()
{
    const QHash<QString, QVariant> reply = readValues(QStringLiteral("status.runmode"), true);
    const QVariant value = reply.value(QStringLiteral("status.runmode"));
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    if (value.userType() == QMetaType::UInt)
        return static_cast<int>(value.toUInt());
    return std::nullopt;
}

QString LocalConnector::readApplicationIdentification()
{
    QByteArray piece;
    while (piece.isEmpty()) {
        if (!port.isOpen())
            return QString();
        piece = port.read(9);
        if (!piece.isEmpty())
            break;
        port.clearError();
        if (!port.waitForReadyRead(LinkTiming::current().appVersionWaitMs)) {
            if (portFailed()) {
                qDebug() << "Read failed!";
                dropFailedPort();
            } else {
                qDebug() << "nothing recieved";
            }
            outOfStep = true;
            return QString();
        }
    }
    const QString identification = lineText(piece);
    qDebug().noquote() << "appversion:" << identification;
    return identification;
}

Connector::ConnectionResult LocalConnector::checkRunMode()
{
    const std::optional<int> runMode = readRunMode();
    if (!runMode)
        return NoAnswer;
    qDebug() << "runmode:" << *runMode;
    if (*runMode != 0)
        return Connected;

    writeLine(QStringLiteral("appversion"), false);
    const QString identification = readApplicationIdentification();
    if (identification.isEmpty())
        return NoAnswer;
    if (!identification.startsWith(QLatin1String("TV")) || identification == QLatin1String("TV47290"))
        return UnsupportedFirmware;

    switch (startApplication()) {
    case 0:
        emit deviceInfoChanged(readDeviceInfo());
        return Connected;
    case 1:
        return UnsupportedFirmware;
    default:
        return NoAnswer;
    }
}

bool LocalConnector::reopenPort()
{
    emit setLoaderMax(30);
    const LinkTiming& timing = LinkTiming::current();
    for (int attempt = 0; attempt < timing.reopenTries; ++attempt) {
        if (port.open(QIODevice::ReadWrite)) {
            portOpened(false);
            return true;
        }
        qDebug() << "ne";
        QThread::msleep(static_cast<unsigned long>(timing.reopenPauseMs));
        emit setLoaderValue(attempt);
    }
    return false;
}

int LocalConnector::startApplication()
{
    emit showLoaderSignal(true, tr("Restartování zařízení"));
    // Only the check's own "OK" lets the unit leave its bootloader.
    if (!sendCommand(QStringLiteral("check"), true)) {
        qDebug() << "Firmware check failed!";
        emit firmwareWasUploaded(UploadDeviceError);
        emit showLoaderSignal(false);
        return 1;
    }
    qDebug() << "check OK";
    qDebug() << "run";
    if (!writeLine(QStringLiteral("run"), false) && !port.isOpen()) {
        // The port failed: no unit is left to restart and come back.
        qDebug() << "run failed!";
        emit showLoaderSignal(false);
        return 2;
    }
    closePort();
    QThread::msleep(static_cast<unsigned long>(LinkTiming::current().afterRunPauseMs));
    if (!reopenPort()) {
        qDebug() << "run failed!";
        emit showLoaderSignal(false);
        return 2;
    }
    // A port that came back is not yet an application that runs: it must answer.
    if (!refreshStatus(false)) {
        qDebug() << "run failed! No status after the restart";
        emit showLoaderSignal(false);
        return 2;
    }
    emit deviceInfoChanged(collectDeviceInfo());
    emit showLoaderSignal(false);
    return 0;
}

bool LocalConnector::enterBootloader()
{
    qDebug() << "status.runmode=0";
    if (!writeLine(QStringLiteral("status.runmode=0"), false) && !port.isOpen()) {
        // The port failed: no unit is left to restart into its bootloader.
        qDebug() << "Unable to set runmode";
        return false;
    }
    closePort();
    QThread::msleep(static_cast<unsigned long>(LinkTiming::current().afterRunModeZeroPauseMs));
    if (!reopenPort()) {
        qDebug() << "Unable to set runmode";
        return false;
    }
    // A unit already in its bootloader refuses the line instead of restarting; that answer
    // must not be taken for the bootloader's next one.
    port.clear(QSerialPort::Input);
    return true;
}

void LocalConnector::disconnectDevice()
{
    qDebug() << Q_FUNC_INFO << sender();
    stopPoll();
    connected = false;
    closePort();
}

} // namespace moduleKQ_57K
