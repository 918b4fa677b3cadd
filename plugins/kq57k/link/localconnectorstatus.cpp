// The local link's device information, status poll, clock, output test and counter resets.

#include "linktiming.h"
#include "localconnector.h"

#include <QDebug>
#include <QEventLoop>
#include <QRegularExpression>

namespace moduleKQ_57K {

namespace {
// A key the unit has not reported yet is an invalid QVariant, and toBool() makes that false, so an
// unknown input or relay shows as inactive.
IoState stateOf(const QVariant& value)
{
    return value.toBool() ? IoStateActive : IoStateInactive;
}
} // namespace

// ---- device information and status ---------------------------------------------------------

QString LocalConnector::formatSerialNumber(const QString& serial)
{
    // Only a 14-character serial is grouped; any other length is returned as it came. The insert
    // positions count the dashes already added: "ABCDEFGHIJKLMN" becomes "ABCD-EF-GHIJ-KLMN".
    if (serial.size() != 14)
        return serial;
    QString formatted = serial;
    formatted.insert(4, QLatin1Char('-'));
    formatted.insert(7, QLatin1Char('-'));
    formatted.insert(12, QLatin1Char('-'));
    return formatted;
}

// The summary is read in steps of three characters: a name, its state, and one character that is
// skipped. "A1,B0,C0,D1,E1,F0" gives inputs A and D active, B and C inactive, and outputs E
// active, F inactive. Any state character other than '0' counts as active.
QPair<QMap<QString, IoState>, QMap<QString, IoState>> LocalConnector::decodeIoSummary(const QString& summary)
{
    const auto stateAt = [&summary](int i) {
        return summary.at(i) == QLatin1Char('0') ? IoStateInactive : IoStateActive;
    };
    QMap<QString, IoState> inputs;
    QMap<QString, IoState> outputs;
    // The last input state sits at index 10 and the last output state at index 16, so these checks
    // keep at() in range. A summary of 13 to 16 characters gives inputs but no outputs, a shorter
    // one gives two empty maps.
    if (summary.size() > 12) {
        for (int i : {0, 3, 6, 9})
            inputs.insert(summary.at(i), stateAt(i + 1));
    }
    if (summary.size() > 16) {
        for (int i : {12, 15})
            outputs.insert(summary.at(i), stateAt(i + 1));
    }
    return {inputs, outputs};
}

DeviceInfo LocalConnector::readDeviceInfo()
{
    // The status is read first because collectDeviceInfo() takes serial number, versions and
    // indicators from lastStatus. If the read fails, communicationError() is emitted and the info
    // is still built from what lastStatus holds.
    decodeStatus(false);
    return collectDeviceInfo();
}

DeviceInfo LocalConnector::collectDeviceInfo()
{
    // Only the configuration part is read from the unit here. Keys missing from either source
    // become empty strings, and a missing port becomes 0.
    const QHash<QString, QVariant> config = readValues(QStringLiteral("config.system"));
    DeviceInfo info;
    info.type = QStringLiteral("KQ-57K");
    info.name = config.value(QStringLiteral("config.system.device_name")).toString();
    info.serialNumber =
        formatSerialNumber(lastStatus.value(QStringLiteral("status.system.serial_number")).toString());
    info.firmwareVersion = lastStatus.value(QStringLiteral("status.system.fw_version")).toString();
    info.hardwareVersion = lastStatus.value(QStringLiteral("status.system.hw_version")).toString();
    const auto indicators = decodeIoSummary(lastStatus.value(QStringLiteral("status.io_summary")).toString());
    info.inputs = indicators.first;
    info.outputs = indicators.second;
    info.vorx.rk = lastStatus.value(QStringLiteral("status.system.reg_key")).toString();
    info.vorx.address = config.value(QStringLiteral("config.system.gprs.server_url")).toString();
    info.vorx.port =
        static_cast<quint16>(config.value(QStringLiteral("config.system.gprs.server_port")).toInt());
    info.vorx.enc = 1;
    info.vorx.ms = false;
    info.vorx.sessionHack = false;
    qDebug().noquote() << "serial: " << info.serialNumber;
    return info;
}

QString LocalConnector::removeZoneSuffix(const QString& time)
{
    // Matches a sign and exactly two digits at the end of the text: "2024-05-01,12:30:00+04"
    // becomes "2024-05-01,12:30:00".
    static const QRegularExpression suffix(QStringLiteral("(\\+\\d\\d$|-\\d\\d$)"));
    QString result = time;
    result.remove(suffix);
    return result;
}

// The overload that startPolling() connects to the poll timer; it reports changed values only.
void LocalConnector::ping()
{
    ping(false);
}

void LocalConnector::ping(bool force)
{
    if (!connected) {
        stopPoll();
        return;
    }
    decodeStatus(force);
}

// One failed status read is enough to end the connection. The flag is cleared before the signal
// goes out, so directly connected slots already see the link as down.
void LocalConnector::decodeStatus(bool force)
{
    if (refreshStatus(force))
        return;
    stopPoll();
    connected = false;
    emit communicationError();
}

// An empty reply counts as failure and leaves lastStatus untouched.
bool LocalConnector::refreshStatus(bool force)
{
    const QHash<QString, QVariant> reply = readValues(QStringLiteral("status"));
    if (reply.isEmpty())
        return false;
    applyStatus(reply, force);
    return true;
}

// Merges a reply into lastStatus and announces what differs from it. Single values are emitted
// inside the loop, in the hash's arbitrary order; inputs, outputs and counters only raise a flag
// there, since their signals carry the whole group. With force, every key in the reply counts as
// changed.
void LocalConnector::applyStatus(const QHash<QString, QVariant>& reply, bool force)
{
    bool inputStates = false, inputCounters = false, outputStates = false, outputCounters = false,
         inputVoltages = false, flash = false;
    static const QString prefix = QStringLiteral("status.");
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        const auto known = lastStatus.constFind(it.key());
        if (!force && known != lastStatus.constEnd() && known.value() == it.value())
            continue;
        // Stored before the prefix check, so keys outside "status." are remembered although they
        // cause no signal.
        lastStatus.insert(it.key(), it.value());
        if (!it.key().startsWith(prefix))
            continue;
        const QStringRef key = it.key().midRef(prefix.size());
        const QVariant& value = it.value();
        // The longer prefixes have to be tested first: "relay_counter[1]" also starts with
        // "relay", and "input_counter" and "input_voltage" also start with "input".
        if (key.startsWith(QLatin1String("relay_counter"))) {
            outputCounters = flash = true;
        } else if (key.startsWith(QLatin1String("relay"))) {
            outputStates = flash = true;
        } else if (key.startsWith(QLatin1String("input_counter"))) {
            inputCounters = flash = true;
        } else if (key.startsWith(QLatin1String("input_voltage"))) {
            inputVoltages = true;
        } else if (key.startsWith(QLatin1String("input"))) {
            inputStates = flash = true;
        } else if (key == QLatin1String("gsm.rssi")) {
            emit rssiChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.operator_name")) {
            emit operatorChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("gsm.last_credit")) {
            emit lastCreditChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.sms_sent")) {
            emit smsSentChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.service_sms_sent")) {
            emit serviceSmsSentChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("system.voltage")) {
            emit voltageChanged(value.toInt());
        } else if (key == QLatin1String("gsm.imei")) {
            emit imeiChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("system.time")) {
            emit timeChanged(removeZoneSuffix(value.toString()));
        } else if (key == QLatin1String("system.protocol_version")) {
            emit protocolVersionChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("system.fw_version")) {
            emit firmwareChanged(value.toString());
            flash = true;
        }
    }

    // Reads from lastStatus rather than the reply, so members of a group that did not change are
    // still sent with their known value. at("input", 2) looks up "status.input[2]".
    const auto at = [this](const char* name, int n) {
        return lastStatus.value(QStringLiteral("status.%1[%2]").arg(QLatin1String(name)).arg(n));
    };
    if (inputStates) {
        QList<IoState> states;
        // The unit numbers from 1, so list position 0 holds input 1.
        for (int n = 1; n <= 4; ++n)
            states << stateOf(at("input", n));
        emit inputStatesChanged(states);
    }
    if (inputCounters)
        emit inputsCountersChanged(Inputs{at("input_counter", 1).toInt(), at("input_counter", 2).toInt(),
                                          at("input_counter", 3).toInt(), at("input_counter", 4).toInt()});
    if (outputStates)
        emit outputStatesChanged({stateOf(at("relay", 1)), stateOf(at("relay", 2))});
    if (outputCounters)
        emit outputsCountersChanged(Outputs{at("relay_counter", 1).toInt(), at("relay_counter", 2).toInt()});
    if (inputVoltages)
        emit inputsVoltageChanged(Inputs{at("input_voltage", 1).toInt(), at("input_voltage", 2).toInt(),
                                         at("input_voltage", 3).toInt(), at("input_voltage", 4).toInt()});
    // Emitted at most once per reply. New voltages or a new time alone do not raise it, although
    // their own signals are sent.
    if (flash)
        emit flashIndicator();
}

void LocalConnector::startPolling()
{
    pollTimer.setSingleShot(false);
    pollTimer.setInterval(LinkTiming::current().pollIntervalMs);
    // The unique connection keeps a second start from making each timeout ping twice.
    connect(&pollTimer, &QTimer::timeout, this, qOverload<>(&LocalConnector::ping), Qt::UniqueConnection);
    pollActive = true;
    // The first read is forced so that listeners get every value, even those equal to lastStatus.
    // It can fail and stop the poll, hence the second look at pollActive before the timer starts.
    ping(true);
    if (pollActive)
        pollTimer.start();
}

// ---- clock ---------------------------------------------------------------------------------

QString LocalConnector::timeCommand(const QDateTime& dateTime)
{
    // The empty result is a signal to setTime(), which then selects the other clock source instead
    // of sending a time.
    if (dateTime.isNull() || !dateTime.isValid())
        return QString();
    // Quarter hours, so that half-hour zones come out right.
    const int zone = dateTime.offsetFromUtc() / 900;
    // UTC+1 is 3600 / 900 = 4, padded to "04" and written as "+04"; UTC+5:30 gives "+22". UTC-5
    // gives "-20", which brings its own sign, so no plus is added.
    QString zoneText = QString::number(zone);
    if (zoneText.size() == 1)
        zoneText.prepend(QLatin1Char('0'));
    QString time = dateTime.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
    if (!zoneText.startsWith(QLatin1Char('-')))
        time += QLatin1Char('+');
    time += zoneText;
    return QStringLiteral("status.system.time = \"") + time + QLatin1Char('"');
}

void LocalConnector::setTime(QDateTime dateTime)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    // Started before the commands, so the time they take counts towards the shortest display time
    // of the overlay.
    QTimer minimum;
    minimum.setSingleShot(true);
    minimum.setTimerType(Qt::PreciseTimer); // a coarse timer may end up to 5 % early
    minimum.start(LinkTiming::current().clockOverlayMinMs);

    const QString line = timeCommand(dateTime);
    if (line.isEmpty()) {
        sendCommand(QStringLiteral("config.system.clock_sync_source = 1"), false);
    } else {
        sendCommand(QStringLiteral("config.system.clock_sync_source = 0"), false);
        qDebug().noquote() << line;
        sendCommand(line, false);
    }

    // If the timer has already fired while a command ran, no further timeout would come and the
    // loop would never quit. While it waits, the loop delivers other events, so other slots can
    // run before setTime() returns.
    if (minimum.isActive()) {
        QEventLoop loop;
        connect(&minimum, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    emit showLoaderSignal(false);
}

// ---- output test and counters ---------------------------------------------------------------

void LocalConnector::testOutput(int indext)
{
    // Index 0 is relay 1; every other index is relay 2.
    const int relay = indext == 0 ? 1 : 2;
    // The toggle starts from the last known state, not from a fresh read. The status read after
    // the command picks up the new state and announces it if it changed.
    const bool on = lastStatus.value(QStringLiteral("status.relay[%1]").arg(relay)).toBool();
    sendCommand(QStringLiteral("status.relay[%1]=%2").arg(relay).arg(on ? "false" : "true"), false);
    decodeStatus(false);
}

void LocalConnector::resetInputCounter(int index)
{
    // Callers count from 0 and the unit from 1. No signal is sent here; listeners learn of the
    // zero when a status read finds it different from lastStatus.
    sendCommand(QStringLiteral("status.input_counter[%1]=0").arg(index + 1), false);
}

void LocalConnector::resetOutputCounter(int index)
{
    sendCommand(QStringLiteral("status.relay_counter[%1]=0").arg(index + 1), false);
}

void LocalConnector::resetSentSms()
{
    sendCommand(QStringLiteral("status.gsm.sms_sent = 0"), false);
}

void LocalConnector::resetSentServiceSms()
{
    sendCommand(QStringLiteral("status.gsm.service_sms_sent = 0"), false);
}

void LocalConnector::resetDevice()
{
    qDebug() << Q_FUNC_INFO;
    // Polling pauses before the reset command, because a status read that fails while the unit
    // restarts would end the connection.
    pausePoll();
    sendCommand(QStringLiteral("config.reset = 1"), true);
    // startApplication() runs only if the bootloader was entered. Any outcome other than result 3,
    // a failed bootloader entry included, goes on to resume polling.
    if (enterBootloader() && startApplication() == 3) {
        // Not the session's unit came back: the session with its unit has ended.
        stopPoll();
        connected = false;
        emit communicationError();
        return;
    }
    resumePoll();
}

} // namespace moduleKQ_57K
