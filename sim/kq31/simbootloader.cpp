/*
 * Plays the unit's side of the firmware update: one call of receive() takes one host write, either
 * a lone sync byte or a whole frame, and returns the bytes to send back plus flags for the caller
 * to act on. A frame is kept raw, stripped of its escapes, then matched by command byte and exact
 * length; one that matches nothing gets an empty answer. Erase and write frames change the program
 * memory that read-back frames and firmwareValid() look at, and the fault settings bend single
 * steps of this.
 */
#include "simbootloader.h"

namespace kq31sim {

namespace {
constexpr char Stx = 0x0F;
constexpr char Etx = 0x04;
constexpr char Dle = 0x05;

bool special(char b)
{
    return b == Stx || b == Etx || b == Dle;
}

// A zero code is left out, so read-back data follows the start byte directly. The tail needs its
// explicit length because its zeros would end a C string.
QByteArray reply(char code, const QByteArray& data = QByteArray(), bool escapeAll = false)
{
    QByteArray out;
    out += Stx;
    if (code)
        out += code;
    for (const char b : data) {
        if (escapeAll || special(b))
            out += Dle;
        out += b;
    }
    out += QByteArray("\x00\x00\x04", 3);
    return out;
}

int littleEndian(const QByteArray& bytes, int from, int count)
{
    int value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value * 256 + quint8(bytes.at(from + i));
    return value;
}
} // namespace

const QByteArray SimBootloader::FixedStartBytes = QByteArray::fromHex("81ef7ef0");

SimBootloader::SimBootloader() : memory(oldFirmware()) {}

QByteArray SimBootloader::oldFirmware()
{
    QByteArray bytes(MemorySize, '\0');
    // Values stay at 250 or below, so old firmware can't be mistaken for erased 0xFF; byte 0 is
    // 11, which differs from the first fixed start byte.
    for (int i = 0; i < MemorySize; ++i)
        bytes[i] = char((i * 37 + 11) % 251);
    return bytes;
}

bool SimBootloader::firmwareValid() const
{
    return startBlockWritten && memory.startsWith(FixedStartBytes);
}

QByteArray SimBootloader::programImage() const
{
    QByteArray image = memory;
    if (startBlockWritten)
        image.replace(0, startBytes.size(), startBytes);
    return image;
}

SimBootloader::Answer SimBootloader::receive(const QByteArray& bytes)
{
    Answer answer;
    if (bytes.size() == 1 && bytes.at(0) == Stx) {
        ++syncBytes;
        if (!faults.noSyncAnswer) {
            answer.bytes = QByteArray(1, Stx);
            answer.instant = faults.instantSync;
        }
        return answer;
    }
    if (bytes.size() < 3 || bytes.front() != Stx || bytes.back() != Etx)
        return answer; // not a frame: nothing to answer
    rawFrames.append(bytes);
    QByteArray frame(1, Stx);
    for (int i = 1; i < bytes.size() - 1; ++i) {
        // The byte after an escape is taken literally, even if it is another escape. An escape
        // right before the end byte has nothing to protect and is kept.
        if (bytes.at(i) == Dle && i + 1 < bytes.size() - 1)
            ++i;
        frame += bytes.at(i);
    }
    frame += Etx;
    frames.append(frame);

    const char command = frame.at(1);
    if (command == 0x00 && frame.size() == 5) {
        if (!faults.noInfoReply)
            answer.bytes = reply(char(0x80));
    } else if (command == 0x03 && frame.size() == 10) {
        const int address = littleEndian(frame, 2, 4);
        // Clipped to the memory: 128 units of 64 bytes from 0xF000 would end at 0x11000, so
        // erasing stops at 0x10000.
        const int end = qMin(MemorySize, address + quint8(frame.at(6)) * 64);
        for (int a = address; a < end; ++a)
            memory[a] = char(0xFF);
        answer.bytes = reply(char(0x83));
    } else if (command == 0x04 && frame.size() > 10 && frame.size() == 10 + quint8(frame.at(6)) * 64) {
        const int address = littleEndian(frame, 2, 4);
        QByteArray data = frame.mid(7, quint8(frame.at(6)) * 64);
        // Handled before the block number is worked out, as 0xFCFC / 3840 would count as block 16.
        // Nothing goes to memory; bytes 60-63 are kept for programImage().
        if (address == StartBlockAddress) {
            startBytes = data.mid(60, 4);
            startBlockWritten = true;
            if (!faults.noStartBlockReply)
                answer.bytes = reply(char(0x84));
            return answer;
        }
        const int block = address / BlockSize;
        if (block == faults.unplugAtBlock) {
            answer.unplug = true;
            return answer;
        }
        // The reply stays normal, so the change shows up only when the host reads the memory back.
        if (block == faults.corruptBlockFirstAttempt && entries <= 1)
            data[17] = char(data.at(17) ^ 0x5A);
        for (int i = 0; i < data.size() && address + i < MemorySize; ++i)
            memory[address + i] = data.at(i);
        if (block != faults.dropBlockReply)
            answer.bytes = reply(char(0x84));
    } else if (command == 0x01 && frame.size() == 11) {
        const int address = littleEndian(frame, 2, 4);
        const int count = littleEndian(frame, 6, 2);
        answer.bytes = reply(0, memory.mid(address, count), faults.oversizeReadBack);
    } else if (command == 0x08 && frame.size() == 3) {
        answer.run = true;
    }
    return answer;
}

} // namespace kq31sim
