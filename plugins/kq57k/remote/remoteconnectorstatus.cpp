// The remote link's status block: device information, inputs and outputs, counters and poll.

#include "remoteblocks.h"
#include "remoteconnector.h"

#include <QDebug>

namespace moduleKQ_57K {

using namespace remoteblock;

namespace {
// Cuts a fixed-width field at its first NUL. A field that fills its whole width has no NUL and is
// taken entire, so no terminator may be assumed.
QString text(const QByteArray& block, int offset, int size)
{
    const QByteArray field = block.mid(offset, size);
    const int end = field.indexOf('\0');
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

// Two signed 32-bit counters lie side by side, four bytes apart.
Connector::Outputs outputCounters(const QByteArray& block)
{
    Connector::Outputs counters;
    counters.x = qint32(le(block, outputCountersAt, 4));
    counters.y = qint32(le(block, outputCountersAt + 4, 4));
    return counters;
}

Connector::Inputs inputCounters(const QByteArray& block)
{
    Connector::Inputs counters;
    counters.a = qint32(le(block, inputCountersAt, 4));
    counters.b = qint32(le(block, inputCountersAt + 4, 4));
    counters.c = qint32(le(block, inputCountersAt + 8, 4));
    counters.d = qint32(le(block, inputCountersAt + 12, 4));
    return counters;
}

// Reads count neighbouring bits of the flags byte, starting at firstBit. Callers use bits 4 to 7
// for the inputs and bits 0 and 1 for the outputs, so a flags byte of 0x21 means the second input
// group bit, 5, and the first output, bit 0, are active.
QList<IoState> states(const QByteArray& block, int firstBit, int count)
{
    QList<IoState> list;
    const quint8 flags = quint8(block.at(flagsAt));
    for (int i = 0; i < count; ++i)
        list.append((flags & (1 << (firstBit + i))) ? IoStateActive : IoStateInactive);
    return list;
}
} // namespace

// ---- status

DeviceInfo RemoteConnector::deviceInfoFromStatus(const QByteArray& block)
{
    DeviceInfo info;
    QString serial = text(block, serialAt, serialSize);
    // The positions count the dashes already inserted, so their order matters: ABCDEFGHIJKL
    // becomes ABCD-EFGHIJKL, then ABCD-EF-GHIJKL, then ABCD-EF-GHIJ-KL.
    for (const int position : {4, 7, 12}) {
        // A short serial is filled with blanks up to the dash, so the groups keep their places
        // even when the field is empty.
        if (serial.size() < position)
            serial = serial.leftJustified(position, QLatin1Char(' '));
        serial.insert(position, QLatin1Char('-'));
    }
    info.serialNumber = serial;
    QString firmware = text(block, firmwareAt, firmwareSize);
    // The letter goes in after the seventh character: 1.02.0315 becomes 1.02.03b15. A text of
    // seven characters or fewer stays as it is.
    if (firmware.size() > 7)
        firmware.insert(7, QLatin1Char('b'));
    info.firmwareVersion = firmware;
    info.hardwareVersion = text(block, hardwareAt, hardwareSize);
    const QList<IoState> inputs = states(block, 4, 4);
    const QList<IoState> outputs = states(block, 0, 2);
    const QString inputNames[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D")};
    for (int i = 0; i < 4; ++i)
        info.inputs.insert(inputNames[i], inputs.at(i));
    info.outputs.insert(QStringLiteral("X"), outputs.at(0));
    info.outputs.insert(QStringLiteral("Y"), outputs.at(1));
    return info;
}

QList<IoState> RemoteConnector::inputStates() const
{
    return states(statusBlock, 4, 4);
}

QList<IoState> RemoteConnector::outputStates() const
{
    return states(statusBlock, 0, 2);
}

// Compares the new block with the stored one field by field and emits a signal only for what
// differs. Listeners therefore hear nothing while the values stand still; ping(true) is the way to
// have them repeated.
void RemoteConnector::statusRecieved(QByteArray packet)
{
    // The payload starts after three leading bytes. It is laid over a zero-filled block of full
    // size, so a short answer cannot push the fixed offsets below out of range; the fields it
    // lacks read as zero.
    QByteArray block(statusBlockSize, '\0');
    const QByteArray payload = packet.mid(3, statusBlockSize);
    block.replace(0, payload.size(), payload);
    // The single-byte comparisons index straight into this copy, so statusBlock must have its full
    // size before the first answer arrives.
    const QByteArray old = statusBlock;

    if (le(block, voltageAt, 2) != le(old, voltageAt, 2))
        emit voltageChanged(int(le(block, voltageAt, 2)));
    if (block.at(rssiAt) != old.at(rssiAt)) {
        qDebug() << "rssi:" << quint8(block.at(rssiAt)) << quint8(old.at(rssiAt));
        emit rssiChanged(quint8(block.at(rssiAt)));
    }
    if (block.mid(operatorAt, operatorSize) != old.mid(operatorAt, operatorSize)) {
        qDebug() << "operator:" << text(block, operatorAt, operatorSize)
                 << text(old, operatorAt, operatorSize);
        emit operatorChanged(text(block, operatorAt, operatorSize));
    }
    if (le(block, creditAt, 4) != le(old, creditAt, 4)) {
        qDebug() << "last credit:" << qint32(le(block, creditAt, 4)) << qint32(le(old, creditAt, 4));
        emit lastCreditChanged(qint32(le(block, creditAt, 4)));
    }
    if (le(block, smsSentAt, 2) != le(old, smsSentAt, 2)) {
        qDebug() << "sms sent:" << le(block, smsSentAt, 2) << le(old, smsSentAt, 2);
        emit smsSentChanged(int(le(block, smsSentAt, 2)));
    }
    if (le(block, serviceSmsSentAt, 2) != le(old, serviceSmsSentAt, 2)) {
        qDebug() << "service sms sent:" << le(block, serviceSmsSentAt, 2) << le(old, serviceSmsSentAt, 2);
        emit serviceSmsSentChanged(int(le(block, serviceSmsSentAt, 2)));
    }
    if (block.mid(imeiAt, imeiSize) != old.mid(imeiAt, imeiSize)) {
        qDebug() << "imei:" << text(block, imeiAt, imeiSize) << text(old, imeiAt, imeiSize);
        emit imeiChanged(text(block, imeiAt, imeiSize));
    }
    // The four counters are compared as one run of 16 bytes and sent together, even when only one
    // has changed.
    if (block.mid(inputCountersAt, 16) != old.mid(inputCountersAt, 16))
        emit inputsCountersChanged(inputCounters(block));
    if (block.mid(outputCountersAt, 8) != old.mid(outputCountersAt, 8))
        emit outputsCountersChanged(outputCounters(block));
    // The mask keeps flag bits outside stateBits from raising a state signal.
    const bool statesChanged =
        (quint8(block.at(flagsAt)) & stateBits) != (quint8(old.at(flagsAt)) & stateBits);
    // The block must be stored before the state signals, because inputStates() and outputStates()
    // read the member. The signals above take their values from the local block instead.
    statusBlock = block;
    if (statesChanged) {
        emit inputStatesChanged(inputStates());
        emit outputStatesChanged(outputStates());
    }
}

// The form without an argument serves as the slot for the status timer's timeout.
void RemoteConnector::ping()
{
    ping(false);
}

void RemoteConnector::ping(bool force)
{
    // While the retry timer runs no status request is sent, and a forced call does not repeat the
    // values either.
    if (retryTimer.isActive())
        return;
    sendPacket(QByteArray(1, char(CMD_STATUS_READ)), true, false);
    if (!force)
        return;
    // A forced call repeats the stored values at once, without waiting for the answer to the
    // request just sent. That answer then reports only what differs from them.
    emit inputStatesChanged(inputStates());
    emit outputStatesChanged(outputStates());
    emit outputsCountersChanged(outputCounters(statusBlock));
    emit inputsCountersChanged(inputCounters(statusBlock));
    emit imeiChanged(text(statusBlock, imeiAt, imeiSize));
    emit voltageChanged(int(le(statusBlock, voltageAt, 2)));
    emit rssiChanged(quint8(statusBlock.at(rssiAt)));
    emit operatorChanged(text(statusBlock, operatorAt, operatorSize));
    emit lastCreditChanged(qint32(le(statusBlock, creditAt, 4)));
    emit smsSentChanged(int(le(statusBlock, smsSentAt, 2)));
    emit serviceSmsSentChanged(int(le(statusBlock, serviceSmsSentAt, 2)));
}

} // namespace moduleKQ_57K
