/*
 * Plays a KQ-31 in application mode, answering each host write from a configuration image and live
 * state. receive() logs the write, picks the fault for its command into active, lets handle()
 * carry the command out, and passes the reply to applyFault(), which may damage it or cut it into
 * timed chunks. handle() and writeConfigFrame() read active, so it must be set first.
 * Configuration writes arrive as five blocks in order, gathered in pendingBlocks and copied to
 * memory with the last. receive() holds the non-recursive lock throughout, so nothing it calls may
 * lock again.
 */
#include "simunit.h"

#include "simcodec.h"

namespace kq31sim {

namespace {
// Fills exactly width bytes, padding with zeros and stopping at the end of the image: "KQ31" in 20
// bytes leaves 16 zeros, which wipes any longer old text.
void put(QByteArray& image, int offset, const QByteArray& bytes, int width)
{
    for (int i = 0; i < width && offset + i < image.size(); ++i)
        image[offset + i] = i < bytes.size() ? bytes.at(i) : '\0';
}

// High byte first: 0x1505 is stored as 15 05. There is no bounds check, so the offset must leave
// room for both bytes.
void putWord(QByteArray& image, int offset, quint16 value)
{
    image[offset] = char(value >> 8);
    image[offset + 1] = char(value & 0xFF);
}

void putLong(QByteArray& image, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// The quint8 cast keeps bytes from 0x80 up from being sign-extended into the higher bits. Bytes 00
// 00 13 88 give 5000.
quint32 longAt(const QByteArray& image, int offset)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(image.at(offset + i));
    return value;
}

// Switches are the ASCII digits, not the byte values 0 and 1.
QByteArray flag(bool on)
{
    return on ? "1" : "0";
}
} // namespace

SimUnit::SimUnit(const QString& usbSerial, const QString& serialNumber)
    : usb(usbSerial), serialNumber(serialNumber), history(50, '\0')
{
    resetMemory();
}

void SimUnit::resetToDefaults()
{
    const std::lock_guard<std::mutex> locker(lock);
    resetMemory();
}

// Takes no lock, since resetToDefaults() and receive() already hold it. Only the configuration
// goes back: relays, pulse count, history and clock offset stay.
void SimUnit::resetMemory()
{
    // Factory state: a name and password, no phone numbers, every switch off.
    memory = QByteArray(ConfigSize, '\0');
    put(memory, 0x000, "KQ31", 20);
    put(memory, 0x014, "1234", 4);
    // Ten entries of 8 bytes, from 0x01A up to 0x069; an entry full of 0xFF holds no number.
    for (int i = 0; i < 10; ++i)
        put(memory, 0x01A + 8 * i, QByteArray(8, char(0xFF)), 8);
    put(memory, 0x191, QByteArray(8, char(0xFF)), 8);
    // These need the character '0', as the zero fill above is not a digit. 0x15C and 0x15D are the
    // reset requests that writeConfigFrame() acts on.
    const int flags[] = {0x018, 0x019, 0x14F, 0x152, 0x156, 0x157, 0x15C, 0x15D, 0x163, 0x164, 0x175, 0x177,
                         0x178, 0x179, 0x17A, 0x17B, 0x17C, 0x17D, 0x17E, 0x17F, 0x187, 0x188, 0x189};
    for (int offset : flags)
        memory[offset] = '0';
}

QByteArray SimUnit::configMemory() const
{
    const std::lock_guard<std::mutex> locker(lock);
    return memory;
}

void SimUnit::setConfigMemory(const QByteArray& bytes)
{
    const std::lock_guard<std::mutex> locker(lock);
    // Pads or cuts to ConfigSize, so the fixed offsets used elsewhere stay inside the image.
    memory = bytes.leftJustified(ConfigSize, '\0', true);
}

void SimUnit::setConfigBytes(int offset, const QByteArray& bytes)
{
    const std::lock_guard<std::mutex> locker(lock);
    put(memory, offset, bytes, bytes.size());
}

void SimUnit::setPasswordAtStart(bool on)
{
    const std::lock_guard<std::mutex> locker(lock);
    memory[0x019] = on ? '1' : '0';
}

QDateTime SimUnit::deviceTime() const
{
    // Worked out anew on each call, so the simulated clock runs on with the computer's.
    return QDateTime::currentDateTime().addSecs(clockOffset);
}

void SimUnit::setCounterHistory(int index, quint32 count, quint16 divisorValue, int day, int month,
                                int yearSince2000)
{
    if (index < 0 || index >= 5)
        return;
    // Each record takes ten bytes, so index 3 starts at byte 30.
    const int base = 10 * index;
    putLong(history, base, count);
    putWord(history, base + 4, divisorValue);
    history[base + 6] = char(day);
    history[base + 7] = char(month);
    history[base + 8] = char(yearSince2000);
    history[base + 9] = '\0';
}

// Bytes not set here, such as 0x02, stay zero. The last field ends exactly at StatusSize: 0x42
// plus two bytes is 68.
QByteArray SimUnit::statusImage() const
{
    QByteArray image(StatusSize, '\0');
    put(image, 0x00, flag(input1), 1);
    put(image, 0x01, flag(input2), 1);
    put(image, 0x03, operatorName, 20);
    image[0x17] = char(signalPercent);
    put(image, 0x1A, flag(relay1), 1);
    put(image, 0x1B, flag(relay2), 1);
    put(image, 0x1D, "0", 1);
    putWord(image, 0x1E, temperature);
    put(image, 0x20, flag(mains), 1);
    image[0x21] = char(batteryPercent);
    const QByteArray clock = clockValid
                                 ? deviceTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1()
                                 : QByteArray("00.00.2000 00:00:00");
    // The clock text has 19 characters; the space fills the field's last byte, which would
    // otherwise be zero.
    put(image, 0x22, clock + ' ', 20);
    putLong(image, 0x36, pulses);
    image[0x3A] = char(thermostatState);
    putWord(image, 0x42, divisor);
    return image;
}

QByteArray SimUnit::sysInfoImage() const
{
    QByteArray image(SysInfoSize, '\0');
    put(image, 0x05, serialNumber.toLatin1(), 14);
    put(image, 0x14, registrationCode, 16);
    put(image, 0x28, firmwareId, 7);
    put(image, 0x30, hardwareId, 7);
    put(image, 0x38, imei, 16);
    // The history runs from byte 75 to the end of the 125-byte image.
    put(image, 0x4B, history, 50);
    return image;
}

void SimUnit::setFault(const QString& command, const FaultSpec& spec)
{
    const std::lock_guard<std::mutex> locker(lock);
    // Replaces an earlier fault of the same command together with its remaining counts.
    faults.insert(command, spec);
}

QList<QByteArray> SimUnit::receivedSoFar() const
{
    const std::lock_guard<std::mutex> locker(lock);
    return received;
}

void SimUnit::forgetReceived()
{
    const std::lock_guard<std::mutex> locker(lock);
    received.clear();
}

void SimUnit::clearFaults()
{
    const std::lock_guard<std::mutex> locker(lock);
    faults.clear();
    halted = false;
    // Blocks taken before the restart are gone, so the next image must begin at block 0.
    nextBlock = 0;
    pendingBlocks.clear();
}

FaultSpec SimUnit::faultFor(const QString& key) const
{
    // Unrecognised bytes get no fault, not even the "*" one.
    if (key.isEmpty())
        return FaultSpec();
    // A command's own entry wins even if it holds Fault::None, which exempts that command from
    // "*".
    return faults.contains(key) ? faults.value(key) : faults.value(QLatin1String(Command::Any));
}

// Matches by prefix, more loosely than handle(): "$REL9" takes the relay faults although handle()
// answers it as unknown.
QString SimUnit::keyOf(const QByteArray& command)
{
    static const char* const prefixes[][2] = {
        {"$RD_SYSINFO$", Command::SysInfo},         {"$RD_STATUS$", Command::Status},
        {"$RD_CONFIG$", Command::Config},           {"$WR_CONFIG|", Command::WriteConfig},
        {"$SET_TIME:", Command::SetTime},           {"$REL", Command::Relay},
        {"$LANG_DEF|", Command::Language},          {"$LOAD_DEFAULT_VALUES$", Command::LoadDefaults},
        {"$SEND_PASSWORD$", Command::SendPassword},
    };
    for (const auto& prefix : prefixes) {
        if (command.startsWith(prefix[0]))
            return QLatin1String(prefix[1]);
    }
    return QString();
}

QList<ReplyChunk> SimUnit::receive(const QByteArray& bytes)
{
    const std::lock_guard<std::mutex> locker(lock);
    // Logged before the halted check, so writes to a stopped unit still show up.
    received.append(bytes);
    if (halted)
        return {};
    const QString key = keyOf(bytes);
    active = faultFor(key);
    if (active.fault != Fault::None) {
        // The counts belong to the entry the fault came from; under "*" the commands without their
        // own entry share them. With skip 1 and times 2, the first command is answered as usual,
        // the next two are faulty, and the entry is then removed. active is a copy, so the last
        // faulty reply is still affected.
        const QString owner = faults.contains(key) ? key : QLatin1String(Command::Any);
        FaultSpec& stored = faults[owner];
        if (stored.skip > 0) {
            // Not yet: this command is answered as usual.
            --stored.skip;
            active = FaultSpec();
        } else if (stored.times > 0 && --stored.times == 0) {
            // A fault for a number of commands wears off.
            faults.remove(owner);
        }
    }
    QString handledKey;
    QByteArray head, payload;
    // The command takes effect before its reply is spoiled: under Silence, a load of the defaults
    // still resets the memory.
    const QByteArray reply = handle(bytes, handledKey, head, payload);
    if (reply.isEmpty())
        return {};
    return applyFault(active, handledKey, reply, head, payload, !head.isEmpty());
}

// Sets head only for framed replies; receive() uses that to tell applyFault() whether there is a
// payload and CRC to damage.
QByteArray SimUnit::handle(const QByteArray& command, QString& key, QByteArray& head, QByteArray& payload)
{
    auto framed = [&](const char* name, const QByteArray& image) {
        key = QLatin1String(name);
        head = QByteArray("$") + name;
        payload = image;
        return framedReply(head, payload);
    };
    if (command == "$RD_SYSINFO$")
        return framed(Command::SysInfo, sysInfoImage());
    if (command == "$RD_STATUS$")
        return framed(Command::Status, statusImage());
    if (command == "$RD_CONFIG$")
        return framed(Command::Config, memory);
    if (command.startsWith("$WR_CONFIG|")) {
        key = QLatin1String(Command::WriteConfig);
        return writeConfigFrame(command);
    }
    if (command.startsWith("$SET_TIME:")) {
        key = QLatin1String(Command::SetTime);
        if (refused())
            return "$TIME_ERR$";
        // Exactly ten digits must follow the colon, with no closing "$": 2401311530 is read as 31
        // January 2024, 15:30.
        const QByteArray digits = command.mid(10);
        const QDateTime time = QDateTime::fromString(QString::fromLatin1("20" + digits), "yyyyMMddHHmm");
        if (digits.size() != 10 || !time.isValid())
            return "$TIME_ERR$";
        clockOffset = QDateTime::currentDateTime().secsTo(time);
        return "$TIME_OK$";
    }
    if (command == "$REL1_ON$" || command == "$REL1_OFF$" || command == "$REL2_ON$" ||
        command == "$REL2_OFF$") {
        key = QLatin1String(Command::Relay);
        if (refused())
            return "ERROR:REL";
        // The relay switches before the reply is chosen, so a framed status shows the new state
        // and RelayReply::Error still leaves it switched. Only a refusal changes nothing.
        const bool on = command.endsWith("_ON$");
        (command.at(4) == '1' ? relay1 : relay2) = on;
        switch (relayReply) {
        case RelayReply::Silence:
            return QByteArray();
        case RelayReply::Framed:
            return framed(Command::Relay, statusImage());
        case RelayReply::Error:
            return "ERROR:REL";
        }
    }
    if (command == "$LANG_DEF|CZ|$" || command == "$LANG_DEF|EN|$") {
        key = QLatin1String(Command::Language);
        if (refused())
            return "$LANG_ERR$";
        language = QString::fromLatin1(command.mid(10, 2));
        // The combined reply also resets the configuration; the separate one leaves it alone.
        if (languageReply == LanguageReply::Separate)
            return "$LANG_OK$";
        resetMemory();
        return "$LANG_DEF_OK$$LOAD_DEFAULT_VALUES_OK$";
    }
    if (command == "$LOAD_DEFAULT_VALUES$") {
        key = QLatin1String(Command::LoadDefaults);
        if (refused())
            return "$LOAD_DEFAULT_VALUES_ERR$";
        resetMemory();
        return "$LOAD_DEFAULT_VALUES_OK$";
    }
    if (command == "$SEND_PASSWORD$") {
        key = QLatin1String(Command::SendPassword);
        if (refused())
            return "$SEND_PASSWORD_ERR$";
        return passwordSendSucceeds ? "$SEND_PASSWORD_OK$" : "$SEND_PASSWORD_ERR$";
    }
    // Bytes that do not start a command are ignored; an unknown command is refused.
    return command.startsWith('$') ? QByteArray("ERROR:UNKNOWN") : QByteArray();
}

QByteArray SimUnit::writeConfigFrame(const QByteArray& frame)
{
    configFrames.append(frame);
    const QList<QByteArray> parts = frame.split('|');
    const QByteArray index = parts.value(1);
    auto ack = [&](const char* check) { return "$WR_CONFIG|" + index + '|' + check + "|$"; };
    const FaultSpec& spec = active;
    // A refusal leaves the blocks gathered so far in place, unlike an invalid frame.
    if (spec.fault == Fault::Refuse)
        return ack("ER");
    bool ok = false;
    const int block = index.toInt(&ok);
    const bool stops = spec.fault == Fault::Stop || spec.fault == Fault::HalfWritten;
    // The limit is a block number, not a count: with the default 2, blocks 0 and 1 are taken and
    // block 2 gets silence.
    if (stops && ok && block >= spec.splitAt.value(0, 2)) {
        halted = true;
        return QByteArray();
    }
    // Block 0 begins a new image; the blocks of an image that was never finished are dropped.
    if (ok && block == 0) {
        nextBlock = 0;
        pendingBlocks.clear();
    }
    const QByteArray hex = parts.value(2);
    const QByteArray data = QByteArray::fromHex(hex);
    // The length of 220 is "$WR_CONFIG|" (11), one index digit, 200 hex digits, 4 CRC digits, "$"
    // and three separators. A block that is repeated or out of order fails too.
    const bool valid = ok && block == nextBlock && parts.size() == 5 && frame.size() == 220 &&
                       frame == frame.toUpper() && hex.size() == 200 && data.size() == 100 &&
                       parts.value(3) == crcText(crc16Arc(data)) && parts.value(4) == "$";
    // One bad frame drops the whole image, so the host must start again from block 0.
    if (!valid) {
        nextBlock = 0;
        pendingBlocks.clear();
        return ack("ER");
    }
    pendingBlocks += data;
    if (spec.fault == Fault::HalfWritten)
        put(memory, 100 * block, data, 100);
    // Five blocks cover bytes 0 to 499; the rest of the memory keeps its values.
    if (++nextBlock == 5) {
        put(memory, 0, pendingBlocks, 500);
        nextBlock = 0;
        pendingBlocks.clear();
        // The unit carries out the reset requests of a written image and clears them.
        if (memory.at(0x15C) == '1') {
            pulses = longAt(memory, 0x158);
            const quint16 perUnit = quint16((quint8(memory.at(0x161)) << 8) | quint8(memory.at(0x162)));
            // A zero divisor in the image keeps the old one.
            if (perUnit)
                divisor = perUnit;
            // Once cleared, the request is not carried out again when the host reads the
            // configuration and writes it back.
            memory[0x15C] = '0';
        }
        if (memory.at(0x15D) == '1') {
            history.fill('\0');
            memory[0x15D] = '0';
        }
    }
    return ack("OK");
}

// Refuse, Stop and HalfWritten have already acted in handle(), so the text passes unchanged here.
// The CRC and payload faults alter framed replies only; a plain "$TIME_OK$" goes out intact.
QList<ReplyChunk> SimUnit::applyFault(const FaultSpec& spec, const QString& key, const QByteArray& reply,
                                      const QByteArray& head, const QByteArray& payload, bool framed) const
{
    QByteArray text = reply;
    const QByteArray hex = payload.toHex().toUpper();
    const QByteArray crc = crcText(crc16Arc(payload));
    switch (spec.fault) {
    case Fault::None:
    case Fault::Refuse:
    case Fault::Stop:
    case Fault::HalfWritten:
        break;
    case Fault::Silence:
        return {};
    case Fault::WrongCrc:
        // The XOR changes every hex digit, so the CRC can never match: 12AB becomes 03BA.
        if (framed)
            text = head + '|' + hex + '|' + crcText(crc16Arc(payload) ^ 0x1111) + "|$";
        break;
    case Fault::LowerCaseCrc:
        // A CRC made of decimal digits only looks the same in lower case.
        if (framed)
            text = head + '|' + hex + '|' + crc.toLower() + "|$";
        break;
    case Fault::EmptyCheck:
        if (framed)
            text = head + '|' + hex + "||$";
        break;
    case Fault::OddPayload:
        if (framed)
            text = head + '|' + hex + "0|" + crc + "|$";
        break;
    case Fault::ShortPayload:
        if (framed)
            text = framedReply(head, payload.left(payload.size() / 2));
        break;
    case Fault::Error:
        text = "ERROR:" + key.toLatin1();
        break;
    case Fault::InsertCr:
        // Works from the end backwards, so an insertion does not shift the places still to come: a
        // text of 100 bytes gets them at 97, 57 and 17.
        for (int i = text.size() - 3; i > 0; i -= 40)
            text.insert(i, '\r');
        break;
    case Fault::Split: {
        QList<ReplyChunk> chunks;
        int from = 0;
        // Cuts that do not move forward or lie past the end are skipped: 4, 4, 10 on "$TIME_OK$"
        // gives "$TIM" and, one gap later, "E_OK$".
        for (int at : spec.splitAt) {
            if (at <= from || at >= text.size())
                continue;
            chunks.append({chunks.size() * splitGapMs, text.mid(from, at - from)});
            from = at;
        }
        chunks.append({chunks.size() * splitGapMs, text.mid(from)});
        return chunks;
    }
    case Fault::LastByteAlone:
        return {{0, text.left(text.size() - 1)}, {splitGapMs, text.right(1)}};
    case Fault::Late:
        return {{lateMs, text}};
    case Fault::Trickle: {
        QList<ReplyChunk> chunks;
        // Nine bytes make five chunks, the last due after four gaps, 20000 ms by default.
        for (int from = 0; from < text.size(); from += 2)
            chunks.append({chunks.size() * trickleGapMs, text.mid(from, 2)});
        return chunks;
    }
    }
    return {{0, text}};
}

} // namespace kq31sim
