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

void LocalConnector::setSessionPort(const QString& portName)
{
    sessionPort = portName;
}

void LocalConnector::selectPort(const QString& name)
{
    port.setPortName(name);
    sessionPort = name;
    emit unitPortSelected(name);
}

void LocalConnector::deviceSelected(DeviceInfo di)
{
    sessionSerial = di.serialNumber;
    const QString key = di.serialNumber.isEmpty() ? di.firmwareVersion : di.serialNumber;
    if (ports.contains(key)) {
        const QString name = ports.value(key);
        ports.clear();
        selectPort(name);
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
    selectPort(*found);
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
    QString bootloaderPort;
    QString bootloaderIdentification;
    QStringList elsewhere;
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
                if (entry.portName == sessionPort) {
                    bootloaderPort = entry.portName;
                    bootloaderIdentification = identification;
                } else {
                    elsewhere << entry.portName;
                }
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
    // Not running anywhere: a unit in its bootloader on the port the session's unit was on may be
    // that unit, left there by an update that did not end; its serial number tells once it runs.
    // One on another port is somebody else's until it says otherwise.
    if (!bootloaderPort.isEmpty()) {
        qDebug().noquote() << "Unit" << di.serialNumber
                           << "not found running; a unit in its bootloader on its port" << bootloaderPort
                           << ":" << bootloaderIdentification;
        di.firmwareVersion = bootloaderIdentification;
        return bootloaderPort;
    }
    if (!elsewhere.isEmpty())
        qDebug().noquote()
            << "Unit" << di.serialNumber
            << "not found running; units in their bootloader on other ports are not taken for it:"
            << elsewhere.join(QLatin1String(", "));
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
    case 3:
        return OtherUnit;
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
    // A port that came back is not yet an application that runs: it must answer. Its serial
    // number says whose unit it is before anything of it is passed on.
    const QHash<QString, QVariant> status = readValues(QStringLiteral("status"));
    if (status.isEmpty()) {
        qDebug() << "run failed! No status after the restart";
        emit showLoaderSignal(false);
        return 2;
    }
    const QString serial =
        formatSerialNumber(status.value(QStringLiteral("status.system.serial_number")).toString());
    if (!sessionSerial.isEmpty() && serial != sessionSerial) {
        // Without a serial number it cannot be told whose unit runs: not one to go on with.
        if (serial.isEmpty()) {
            qDebug() << "run failed! No serial number after the restart";
            emit showLoaderSignal(false);
            return 2;
        }
        qDebug().noquote() << "Another unit runs here:" << serial << "is not" << sessionSerial;
        emit showLoaderSignal(false);
        return 3;
    }
    // A unit chosen in its bootloader is known by its serial number from now on.
    sessionSerial = serial;
    applyStatus(status, false);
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
