/*
 * Plays the remote unit of a session and keeps what lies behind it: configuration image, event
 * log, counters and output flags. talk() records a packet and passes it to answer(), which checks
 * the code first, then the injected errors, then the command, and replies through send(). Files
 * leave through the transfers member; uploads arrive through bulk(), which takes one as the new
 * image only after a configuration write announced it. attach() must supply the senders first, or
 * no reply leaves. sessionOpened() resets the session state but not the image, log or counters.
 */
#include "remoteunit.h"

namespace kq57ksim {

namespace {

// The third byte of a packet. The values also index the table in name(), so the two have to change
// together.
enum : quint8
{
    ConfigWrite = 1,
    ConfigRead = 2,
    StatusRead = 3,
    StatusAnswer = 4,
    LogRead = 5,
    Command = 6,
    Ack = 7,
    Auth = 8,
};

constexpr quint8 ok = 0x00;
constexpr quint8 commandError = 0x01;
constexpr quint8 notAuthorised = 0xF1;
constexpr quint8 unknownCommand = 0xFF;

// Writes the value low byte first: 500 in four bytes becomes F4 01 00 00. Bytes beyond size are
// dropped, and the block must already reach offset + size.
void put(QByteArray& block, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        block[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Leaves room for the terminator: a field of 21 holds at most 20 bytes of text. Bytes after the
// terminator keep their old content.
void putText(QByteArray& block, int offset, const QByteArray& text, int size)
{
    const QByteArray cut = text.left(size - 1);
    block.replace(offset, cut.size(), cut);
    block[offset + cut.size()] = '\0';
}

} // namespace

RemoteUnit::RemoteUnit(QObject* parent) : QObject(parent), image(factoryImage()), eventLog(factoryLog()) {}

RemoteUnit::~RemoteUnit() = default;

QByteArray RemoteUnit::factoryImage()
{
    // Starts as zeros, so a field not written below reads as zero or as empty text.
    QByteArray out(imageSize, '\0');
    // Users: 56 bytes each, phone at 14, name at 35.
    putText(out, 0 * 56 + 14, "+420603111222", 21);
    putText(out, 0 * 56 + 35, "Správce", 21);
    out[0] = 5;
    out[1] = 1;
    putText(out, 1 * 56 + 35, "Host", 21);
    // Outputs at 5600, 98 bytes each: on and off commands, name, on time, control bytes.
    for (int i = 0; i < 2; ++i) {
        // The second output starts at 5698 and ends at 5796, where the inputs begin.
        const int base = 5600 + i * 98;
        putText(out, base, i ? "YON" : "XON", 31);
        putText(out, base + 31, i ? "YOFF" : "XOFF", 31);
        putText(out, base + 62, i ? "Brana" : "Topeni", 31);
        put(out, base + 93, i ? 2 : 0, 2);
        out[base + 95] = 1;
        out[base + 96] = 1;
    }
    // Inputs at 5796, 111 bytes each.
    for (int i = 0; i < 4; ++i) {
        // The fourth input starts at 5796 + 3 * 111 = 6129 and gets the texts D1 and D0.
        const int base = 5796 + i * 111;
        putText(out, base + 4, QByteArray(1, char('A' + i)) + "1", 31);
        putText(out, base + 35, QByteArray(1, char('A' + i)) + "0", 31);
        put(out, base + 101, 500, 4);
        put(out, base + 105, 500, 4);
    }
    // System area.
    putText(out, 6282, "1234", 9);
    putText(out, 6291, "XJ", 31);
    putText(out, 6322, "STATUS", 31);
    out[6414] = 1;
    putText(out, 6416, "PROGRAM OK", 31);
    // The tenth of the 31-byte texts that start at 6416, so at 6695.
    putText(out, 6416 + 31 * 9, "STAV", 31);
    putText(out, 6788, "*101#", 31);
    put(out, 6823, 30, 2);
    putText(out, 7103, "kalumbro", 21);
    putText(out, 7145, "apnheslo", 21);
    out[7182] = 1;
    return out;
}

QList<RemoteUnit::LogRecord> RemoteUnit::factoryLog()
{
    // Header: sync flags, Unix time, zone in quarter hours, type; then the type's details.
    const auto event = [](quint32 time, quint8 type, const QByteArray& details) {
        // Six bytes here and the type make the 7-byte header. Zone 4 is four quarter hours, so
        // UTC+1.
        QByteArray data(6, '\0');
        data[0] = char(0xA0); // synchronised from the network
        put(data, 1, time, 4);
        data[5] = 4;
        return data + char(type) + details;
    };
    QByteArray countAndName(4, '\0');
    put(countAndName, 0, 3, 4);
    // The events are an hour apart. In the second one the literal is split after \x02 because A
    // and 1 are hex digits and would be read as part of the escape; the M after \x07 is not, so
    // that text stays whole.
    return {
        {101, event(1797580800, 12, QByteArray())},
        {102, event(1797584400, 10,
                    QByteArray(1, '\0') + countAndName +
                        "\x02"
                        "A1")},
        {103, event(1797588000, 32, QByteArray("\x03\x10", 2))},
        {104, event(1797591600, 0x80 | 3, QByteArray(1, '\0') + countAndName + "\x07Morvane")},
    };
}

// Puts the sort number between the zone and the type, at bytes 6 to 9. The event is cut or padded
// with zeros to logRecordSize - 4 first, so each record has exactly logRecordSize bytes.
QByteArray RemoteUnit::logRecord(const LogRecord& record)
{
    QByteArray data = record.event.left(logRecordSize - 4);
    data.append(QByteArray(logRecordSize - 4 - data.size(), '\0'));
    QByteArray sortNumber(4, '\0');
    put(sortNumber, 0, record.sortNumber, 4);
    return data.left(6) + sortNumber + data.mid(6);
}

QByteArray RemoteUnit::logFile() const
{
    QByteArray file;
    for (const LogRecord& record : eventLog)
        file += logRecord(record);
    if (knobs.logTailBytes > 0) {
        const LogRecord further{0xFFFFFFFF, QByteArray("\xA0\x01\x02\x03\x04\x00\x0C", 7)};
        // Held to one byte less than a record, so the tail is always an incomplete one.
        file += logRecord(further).left(qMin(knobs.logTailBytes, logRecordSize - 1));
    }
    return file;
}

QByteArray RemoteUnit::statusBlock() const
{
    QByteArray block(statusSize, '\0');
    put(block, 0, quint32(status.outputCounters[0]), 4);
    put(block, 4, quint32(status.outputCounters[1]), 4);
    for (int i = 0; i < 4; ++i)
        put(block, 8 + 4 * i, quint32(status.inputCounters[i]), 4);
    block[24] = char(status.flags);
    block[25] = char(status.rssi);
    put(block, 26, quint32(status.credit), 4);
    put(block, 30, status.smsSent, 2);
    put(block, 32, status.serviceSmsSent, 2);
    put(block, 34, status.voltage, 2);
    // Each text replaces as many bytes as it has, which keeps the offsets after it in place. A
    // shorter text leaves zeros behind it; one that fills its field has no terminator.
    block.replace(38, qMin(16, status.imei.size()), status.imei.left(16));
    block.replace(54, qMin(21, status.operatorName.size()), status.operatorName.left(21));
    block.replace(75, qMin(8, status.firmware.size()), status.firmware.left(8));
    block.replace(83, qMin(8, status.hardware.size()), status.hardware.left(8));
    block.replace(91, qMin(16, status.serial.size()), status.serial.left(16));
    return block;
}

void RemoteUnit::attach(Sender sendTalk, Sender sendBulk)
{
    toTalk = std::move(sendTalk);
    toBulk = std::move(sendBulk);
    // Whatever transfers would send on the talk channel is dropped, since replies there come from
    // send(). Only its bulk output goes out.
    transfers.attach([](const QByteArray&) {}, toBulk);
}

void RemoteUnit::sessionOpened()
{
    // With statusAcknowledged cleared, the first status read of the new session again gets a bare
    // acknowledgement.
    authorised = false;
    statusAcknowledged = false;
    expectUpload = false;
}

// Empties the recordings only; the image, the count of applied images and the session state stay.
void RemoteUnit::clearLogs()
{
    packetsIn.clear();
    packetsOut.clear();
    codes.clear();
    lengthBytes.clear();
    lines.clear();
}

QString RemoteUnit::name(quint8 command)
{
    static const char* const names[] = {"?",        "CONFIG_WRITE", "CONFIG_READ", "STATUS_READ", "STATUS",
                                        "LOG_READ", "COMMAND",      "ACK",         "AUTH"};
    return command < 9 ? QString::fromLatin1(names[command]) : QStringLiteral("unknown %1").arg(command);
}

void RemoteUnit::talk(const QByteArray& packet)
{
    packetsIn.append(packet);
    // answer() reads the counter and the command from the first three bytes, so a shorter packet
    // is recorded but never answered.
    if (packet.size() < 3) {
        lines.append(QStringLiteral("< short packet of %1 bytes").arg(packet.size()));
        return;
    }
    // Low byte first: 34 12 is counter 0x1234, logged as 1234.
    const quint16 counter = quint16(quint8(packet.at(0)) | (quint8(packet.at(1)) << 8));
    lines.append(QStringLiteral("< %1 %2 (%3 bytes)")
                     .arg(name(quint8(packet.at(2))))
                     .arg(counter, 4, 16, QLatin1Char('0'))
                     .arg(packet.size()));
    if (!knobs.silent)
        answer(packet);
}

void RemoteUnit::send(const QByteArray& packet)
{
    // Recorded before the sender is looked at, so the packet is kept even when none is attached.
    // It needs at least three bytes, which ack() and the status answer both give.
    packetsOut.append(packet);
    const quint16 counter = quint16(quint8(packet.at(0)) | (quint8(packet.at(1)) << 8));
    lines.append(
        QStringLiteral("> %1 %2").arg(name(quint8(packet.at(2)))).arg(counter, 4, 16, QLatin1Char('0')) +
        (quint8(packet.at(2)) == Ack && packet.size() > 3
             ? QStringLiteral(" %1").arg(quint8(packet.at(3)), 2, 16, QLatin1Char('0'))
             : QString()));
    if (toTalk)
        toTalk(packet);
    // Sends a refusal for missing authorisation twice. The copy shows up in lines but not in
    // packetsOut.
    if (knobs.repeatRefusals && packet.size() > 3 && quint8(packet.at(2)) == Ack &&
        quint8(packet.at(3)) == notAuthorised && toTalk) {
        lines.append(QStringLiteral("> (copy)"));
        toTalk(packet);
    }
}

// Echoes the request's counter so the reply can be matched: counter 0x1234 refused with 0xF1 goes
// out as 34 12 07 F1.
void RemoteUnit::ack(quint16 counter, quint8 result)
{
    QByteArray packet;
    packet.append(char(counter & 0xFF)).append(char(counter >> 8)).append(char(Ack)).append(char(result));
    send(packet);
}

void RemoteUnit::serve(const QByteArray& file)
{
    // The file is tied to a private trigger packet that is played at once, so the unit starts the
    // transfer itself.
    static const QByteArray trigger("serve");
    transfers.serveOnTalk(trigger, file);
    transfers.talk(trigger);
}

void RemoteUnit::answer(const QByteArray& packet)
{
    const quint16 counter = quint16(quint8(packet.at(0)) | (quint8(packet.at(1)) << 8));
    const quint8 cmd = quint8(packet.at(2));
    // Handled ahead of the authorisation gate below, which would otherwise refuse the very packet
    // that carries the code.
    if (cmd == Auth) {
        const int length = packet.size() > 3 ? quint8(packet.at(3)) : 0;
        const QByteArray offered = packet.mid(4);
        codes.append(offered);
        lengthBytes.append(length);
        // The length byte must agree with the bytes that follow, and those with the code. A wrong
        // code after a right one is refused but does not withdraw the authorisation.
        const bool accepted = length == offered.size() && offered == knobs.requiredCode;
        authorised = authorised || accepted || knobs.requiredCode.isEmpty();
        ack(counter, accepted || knobs.requiredCode.isEmpty() ? ok : notAuthorised);
        return;
    }
    if (!knobs.requiredCode.isEmpty() && !authorised) {
        // The refusal is the acknowledgement of the session's first status read.
        statusAcknowledged = statusAcknowledged || cmd == StatusRead;
        ack(counter, notAuthorised);
        return;
    }
    // Comes after the gate, so an unauthorised command gets 0xF1 and not the injected error.
    if (knobs.commandErrors.contains(cmd)) {
        ack(counter, commandError);
        return;
    }
    switch (cmd) {
    case StatusRead:
        // The first status read of a session is only acknowledged; later ones get the block
        // without an acknowledgement. With statusAtOnce the first one gets the block too.
        if (!statusAcknowledged && !knobs.statusAtOnce) {
            statusAcknowledged = true;
            ack(counter, ok);
        } else {
            statusAcknowledged = true;
            QByteArray block = statusBlock();
            // A statusLength below the block's size cuts it, a larger one pads it with 0x5A.
            if (knobs.statusLength < block.size())
                block.truncate(qMax(0, knobs.statusLength));
            else
                block.append(QByteArray(knobs.statusLength - block.size(), char(0x5A)));
            QByteArray out;
            out.append(char(counter & 0xFF)).append(char(counter >> 8)).append(char(StatusAnswer));
            send(out + block);
        }
        return;
    case ConfigRead: {
        ack(counter, ok);
        QByteArray file = image;
        // A negative size sends the image as it is. Only the copy is cut or padded, never the
        // image.
        if (knobs.configFileSize >= 0) {
            file = file.left(knobs.configFileSize);
            if (file.size() < knobs.configFileSize)
                file.append(QByteArray(knobs.configFileSize - file.size(), char(0xA5)));
        }
        serve(file);
        return;
    }
    case ConfigWrite:
        ack(counter, ok);
        expectUpload = true;
        // Remembers how many uploads were already there, so that bulk() does not take an old one
        // for the announced one.
        uploadsSeen = transfers.uploads().size();
        return;
    case LogRead:
        ack(counter, ok);
        if (knobs.logSilent) {
            lines.append(QStringLiteral("! log read left without a file"));
            return;
        }
        serve(logFile());
        return;
    case Command:
        if (packet.size() < 4) {
            ack(counter, commandError);
            return;
        }
        // Acknowledged before the sub-code is looked at, so an unknown one also gets ok and
        // changes nothing.
        ack(counter, ok);
        command(quint8(packet.at(3)));
        return;
    default:
        ack(counter, unknownCommand);
        return;
    }
}

void RemoteUnit::command(quint8 subCode)
{
    switch (subCode) {
    case 1:
    case 3: {
        // Sub-code 3 is output 1: it sets bit 1 of the flags and adds one to the second counter,
        // even if the output was already on.
        const int output = subCode == 1 ? 0 : 1;
        status.flags = quint8(status.flags | (1 << output));
        ++status.outputCounters[output];
        break;
    }
    case 2:
    case 4:
        // Sub-code 4 clears bit 1, so flags 3 become 1; the counters stay.
        status.flags = quint8(status.flags & ~(1 << (subCode == 2 ? 0 : 1)));
        break;
    case 5:
    case 6:
        status.outputCounters[subCode - 5] = 0;
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        // Sub-codes 7 to 10 clear input counters 0 to 3.
        status.inputCounters[subCode - 7] = 0;
        break;
    case 11:
        status.smsSent = 0;
        break;
    case 12:
        status.serviceSmsSent = 0;
        break;
    default:
        break;
    }
}

void RemoteUnit::bulk(const QByteArray& command)
{
    // Has to run first, since it is what adds a finished upload to the list compared below.
    transfers.bulk(command);
    if (!expectUpload || transfers.uploads().size() == uploadsSeen)
        return;
    // Cleared before the size check, so an upload that is too short also uses up the announcement
    // and the next one needs a new configuration write.
    expectUpload = false;
    const QByteArray upload = transfers.uploads().last();
    uploadsSeen = transfers.uploads().size();
    if (upload.size() < imageSize) {
        lines.append(QStringLiteral("! upload of %1 bytes ignored").arg(upload.size()));
        return;
    }
    // Extra bytes at the end are cut, which keeps the image at exactly imageSize.
    image = upload.left(imageSize);
    ++applied;
    lines.append(QStringLiteral("! image applied"));
}

} // namespace kq57ksim
