/*
 * Carries firmware to a unit over the serial port in separate steps: enter the bootloader, erase,
 * write the blocks, read back and compare, write the start block, run the application. Each step
 * syncs with the bootloader before it sends a framed command, and all but the last then read a
 * reply. start() has to come first, since its BREAK brings the unit into the bootloader. A lost
 * port, a failed sync or a missing reply ends a step early, and the caller learns of it from the
 * returned code.
 */
#include "bootloadersession.h"

#include "ftdienc.h"
#include "linktiming.h"

#include <QDebug>

namespace moduleKQ_31 {

namespace {
// These three bytes have the same values as SyncByte, Etx and Dle in FTDIEnc; both sides have to
// agree on them.
constexpr char Stx = 0x0F;
constexpr char Etx = 0x04;
constexpr char Dle = 0x05;
constexpr char CommandInfo = 0x00;
constexpr char CommandRead = 0x01;
constexpr char CommandErase = 0x03;
constexpr char CommandWrite = 0x04;
constexpr char CommandRun = 0x08;
constexpr int StartBlockAddress = 0xFCFC;
constexpr int StartBytesOffset = 60; // where the start block carries the firmware's first bytes

const LinkTiming& timing()
{
    return LinkTiming::current();
}

// The address goes out low byte first: 3840 is 0x0F00 and becomes 00 0F 00 00. Its 0F equals Stx,
// so the finished frame has to go through stuffDle().
QByteArray frameHead(char command, int address)
{
    QByteArray head;
    head += Stx;
    head += command;
    head += char(address & 0xFF);
    head += char((address >> 8) & 0xFF);
    head += char((address >> 16) & 0xFF);
    head += char((address >> 24) & 0xFF);
    return head;
}

QByteArray frameTail()
{
    // The explicit length is needed because the text begins with zero bytes; without it the array
    // would be empty.
    return QByteArray("\x00\x00\x04", 3);
}
} // namespace

BootloaderSession::BootloaderSession() : receiveBuffer(WorkBufferSize, '\0') {}

BootloaderSession::BootloaderSession(const QByteArray& firmwareText, QTFTDI::FTDIEnc* port)
    : image(firmwareText, HexImage::DefaultBlockSize), port(port), receiveBuffer(WorkBufferSize, '\0')
{
}

// Puts a Dle before each inner byte that equals a control byte, so that data cannot pass for a
// frame's start or end. The first and last bytes are the real markers and stay bare: 0F 04 00 0F
// 04 becomes 0F 05 04 00 05 0F 04.
QByteArray BootloaderSession::stuffDle(const QByteArray& frame, int length)
{
    // A length beyond the frame or below 0 is clamped; with 0 the result is empty.
    const int n = qBound(0, length, frame.size());
    QByteArray out;
    out.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        const char b = frame.at(i);
        if (i > 0 && i < n - 1 && (b == Stx || b == Etx || b == Dle))
            out += Dle;
        out += b;
    }
    return out;
}

// Reads into the port's own buffer, from which callers fetch the bytes with frameBytes(). The
// count is returned unchanged, negative codes included; the two texts only tell a lost port from
// other failures in the debug output.
int BootloaderSession::readReply(const char* lostText, const char* timeoutText)
{
    const int count = port->readFrame(timing().readPollMs);
    if (count == QTFTDI::FTDIEnc::LostPort)
        qDebug() << lostText;
    else if (count < 0)
        qDebug() << timeoutText;
    return count;
}

int BootloaderSession::start()
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    // The port logs this step's bytes; the log ends with the step, however it ends.
    const QTFTDI::FTDIEnc::LogStretch logged(*port);
    qDebug() << "Start...";
    // A BREAK held long enough makes the unit enter its bootloader.
    port->setBreakOn();
    port->sleepMs(timing().breakHoldMs);
    port->setBreakOff();
    port->sleepMs(timing().breakReleaseMs);
    if (!port->syncBootloader())
        return SyncFailed;
    // No inner byte equals a control byte, so this frame can go out without stuffDle().
    const char info[] = {Stx, CommandInfo, 0x00, 0x00, Etx};
    port->write(info, int(sizeof info));
    port->sleepMs(timing().bootFrameWaitMs);
    // Unlike the other steps, this one reads into the session's own buffer, and a negative count
    // goes straight to the caller.
    const int count = port->readFrame(receiveBuffer.data(), receiveBuffer.size(), timing().readPollMs);
    qDebug() << count;
    qDebug() << "Start - vysledek : " << count;
    return count;
}

int BootloaderSession::clear(quint8 addressHigh, quint8 addressLow, quint8 blocksPerFrame, int blockSize)
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    qDebug() << "Clear...";
    // The port logs this step's bytes; the log ends with the step, however it ends.
    const QTFTDI::FTDIEnc::LogStretch logged(*port);
    // The distance between two erase frames. With 2 blocks of 512 bytes and a start address of
    // 0x0900, the frames go to 2304, 1280, 256 and 0.
    const int step = blocksPerFrame * blockSize;
    int address = addressHigh * 256 + addressLow;
    int count = 0;
    // Downwards one frame's worth at a time, the last frame at address 0.
    for (bool last = false; !last;) {
        // Tested before the address moves on, so the frame for address 0 is still sent before the
        // loop ends.
        last = address == 0;
        const int frameAddress = address;
        // Stops at 0 instead of going negative. A step of 0 also leads straight to 0, which keeps
        // the loop from running forever.
        address = step > 0 && address >= step ? address - step : 0;
        if (!port->syncBootloader())
            return SyncFailed;
        QByteArray frame;
        frame += Stx;
        frame += CommandErase;
        frame += char(frameAddress & 0xFF);
        frame += char((frameAddress >> 8) & 0xFF);
        frame += QByteArray(2, '\0');
        frame += char(blocksPerFrame);
        frame += frameTail();
        const QByteArray sent = stuffDle(frame, frame.size());
        qDebug() << "Hotovo";
        port->write(sent.constData(), sent.size());
        port->sleepMs(timing().bootFrameWaitMs);
        count = readReply("NACTENO - CHYBA ODPOJENO", "NACTENO - CHYBA timeout");
        // Gives up at the first missing reply; the lower addresses are then not erased.
        if (count < 0)
            return count;
        qDebug().noquote() << port->frameBytes(count).toHex(' ');
    }
    qDebug() << "Clean - vysledek : " << count;
    return count;
}

int BootloaderSession::write(int blockSize)
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    // The port logs this step's bytes; the log ends with the step, however it ends.
    const QTFTDI::FTDIEnc::LogStretch logged(*port);
    qDebug() << "Write...";
    int address = 0;
    int count = 0;
    // Every pass starts with the first block, also after a failed one.
    image.rewind();
    // The constructor has the image cut into blocks of DefaultBlockSize, while blockSize here only
    // advances the address. The two must be equal, or blocks would land at the wrong addresses.
    for (QByteArray block = image.nextBlock(); !block.isEmpty(); block = image.nextBlock()) {
        if (!port->syncBootloader())
            return SyncFailed;
        // The result is dropped on purpose: the reply that counts is the one read after the frame
        // is sent.
        port->readFrame(timing().readPollMs);
        QByteArray frame = frameHead(CommandWrite, address);
        // Index 5 is the top byte of the address, after Stx, the command and the three lower
        // bytes.
        frame[5] = '\0';
        frame += char(BlocksPerFrame);
        frame += block;
        frame += frameTail();
        const QByteArray sent = stuffDle(frame, frame.size());
        port->write(sent.constData(), sent.size());
        port->sleepMs(timing().bootFrameWaitMs);
        qDebug() << "ZAPSANO";
        count = readReply("NACTENO CHYBA ODPOJENO", "NACTENO CHYBA timeout");
        // Leaves the loop rather than the method, so the result is still printed; the negative
        // count is what the caller gets.
        if (count < 0)
            break;
        port->sleepMs(timing().bootFrameWaitMs);
        qDebug() << "NACTENO";
        address += blockSize;
    }
    qDebug() << "Write - vysledek : " << count;
    return count;
}

// Returns 1 for a match, 0 for a difference and a negative code when the reading itself failed, so
// callers must not treat the result as a plain bool.
int BootloaderSession::verify()
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    // The port logs this step's bytes; the log ends with the step, however it ends.
    const QTFTDI::FTDIEnc::LogStretch logged(*port);
    qDebug() << "Read...";
    if (!port->syncBootloader())
        return SyncFailed;
    port->sleepMs(timing().bootReadSyncWaitMs);
    const int drained = port->readFrame(timing().readPollMs);
    qDebug() << "Read - nacteno : " << drained;
    const QByteArray frame = QByteArray::fromHex("0f010000000000f4000004");
    const QByteArray sent = stuffDle(frame, frame.size());
    port->write(sent.constData(), sent.size());
    port->sleepMs(timing().bootFrameWaitMs);
    const int count = readReply("NACTENO CHYBA ODPOJENO", "NACTENO CHYBA timeout");
    if (count < 0)
        return count;
    const QByteArray reply = port->frameBytes(count);
    qDebug().noquote() << reply.left(100).toHex(' ');

    int from = 0;
    // Skips the leading start markers. A data byte 0F that arrives behind a Dle is kept, because
    // the Dle stops this loop.
    while (from < reply.size() && reply.at(from) == Stx)
        ++from;
    QByteArray memory;
    memory.reserve(reply.size() - from);
    bool escaped = false;
    bool ended = false; // the reply's own end marker was read
    for (int i = from; i < reply.size(); ++i) {
        const char b = reply.at(i);
        // Undoes the stuffing: 05 04 yields the data byte 04, and 05 05 yields a single 05.
        if (!escaped && b == Dle) {
            escaped = true;
            continue;
        }
        // Set anew for each byte kept, so after the loop it tells whether the last one was a bare
        // end marker; an escaped 04 does not count.
        ended = !escaped && b == Etx;
        escaped = false;
        memory += b;
    }
    // A reply cut off by the full buffer holds only part of the memory: never a match.
    const bool cutOff = count >= QTFTDI::FTDIEnc::ReceiveBufferSize && !ended;
    // This image has FixedStartBytes at addresses 0-3, just as write() sent it, not the firmware's
    // own first bytes.
    const QByteArray expected = image.image();
    // Compares only as far as the image reaches. The reply may be longer, and the end marker that
    // the loop also appended does no harm behind the image.
    const bool equal = !cutOff && memory.size() >= expected.size() && memory.startsWith(expected);
    qDebug() << "Read - konec ";
    return equal ? 1 : 0;
}

int BootloaderSession::writeStart(int blockSize)
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    // At least 64 bytes, so that the four start bytes fit at offset 60 even with a small
    // blockSize; the rest stays 0xFF.
    QByteArray data(qMax(blockSize, StartBytesOffset + 4), char(0xFF));
    qDebug() << "WriteStart...";
    const QByteArray startBytes = image.startBytes();
    if (!port->syncBootloader())
        return SyncFailed;
    port->sleepMs(timing().bootFrameWaitMs);
    port->readFrame(timing().readPollMs);
    // Replaces as many bytes as it inserts, so the block keeps its size. Counted from the frame's
    // address 0xFCFC, offset 60 is 0xFD38.
    data.replace(StartBytesOffset, startBytes.size(), startBytes);
    QByteArray frame = frameHead(CommandWrite, StartBlockAddress);
    frame += char(BlocksPerFrame);
    frame += data;
    frame += frameTail();
    qDebug() << "Pocet uvodnich bytu : " << startBytes.size();
    const QByteArray sent = stuffDle(frame, frame.size());
    port->write(sent.constData(), sent.size());
    port->sleepMs(timing().bootFrameWaitMs);
    qDebug() << "ZAPSANO";
    const int count = readReply("NACTENO CHYBA ODPOJENO", "NACTENO CHYBA timeout");
    if (count < 0)
        return count;
    port->sleepMs(timing().bootFrameWaitMs);
    qDebug() << "NACTENO";
    qDebug() << "WriteStart - vysledek " << count;
    return count;
}

int BootloaderSession::runApplication()
{
    if (!port)
        return QTFTDI::FTDIEnc::LostPort;
    qDebug() << "RunApp...";
    if (!port->syncBootloader())
        return SyncFailed;
    port->readFrame(timing().readPollMs);
    const char run[] = {Stx, CommandRun, Etx};
    port->write(run, int(sizeof run));
    qDebug() << "ZAPSANO";
    qDebug() << "RunApp - konec ";
    // No reply is read after the command, so 1 means that it was handed to the port, not that the
    // application started.
    return 1;
}

} // namespace moduleKQ_31
