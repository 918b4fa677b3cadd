/*
 * Plays a device's end of bulk transfers, one download and one upload at a time, with faults on
 * request. A TALK packet is recorded and echoed, and one that equals the trigger starts a
 * download: BULK_INIT goes out, then the host's maps choose the blocks until a map without set
 * bits ends it. For an upload the host's BULK_INIT sets up a buffer and a bitmap of missing
 * blocks, data clears bits, and an EOF is answered with that bitmap until it is clear. Both
 * directions enter through bulk(), where a running download takes the maps first.
 */
#include "scripteddevice.h"

#include "tunnelprotocol.h"

#include <QTimer>

namespace sim {

namespace proto = core::tunnel;

namespace {
// Low byte first, and only the low 16 bits survive: 0x0701 goes out as 01 07.
void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The quint8 casts keep a byte such as 0x80 from turning negative. The caller has to make sure
// that offset + 1 lies within the packet.
int get16(const QByteArray& in, int offset)
{
    return quint8(in.at(offset)) | (quint8(in.at(offset + 1)) << 8);
}
} // namespace

void ScriptedDevice::attach(Sender sendTalk, Sender sendBulk)
{
    toTalk = std::move(sendTalk);
    toBulk = std::move(sendBulk);
}

// Only arms the device; talk() starts the download. The trigger stays armed, so the same packet
// starts it again from the beginning. An empty packet never matches, and size must not be 0
// because it divides the file length.
void ScriptedDevice::serveOnTalk(const QByteArray& packet, const QByteArray& data, quint16 size,
                                 quint16 number, quint8 type)
{
    trigger = packet;
    file = data;
    blockSize = size;
    transferNumber = number;
    dataType = type;
}

void ScriptedDevice::talk(const QByteArray& packet)
{
    talks.append(packet);
    if (toTalk)
        toTalk(packet);
    if (!trigger.isEmpty() && packet == trigger)
        startDownload();
}

QByteArray ScriptedDevice::header(quint8 code, quint16 transfer) const
{
    QByteArray out(1, char(code));
    put16(out, transfer);
    return out;
}

void ScriptedDevice::startDownload()
{
    downloading = true;
    restarted = false;
    blocksSent = 0;
    sentOnce.clear();
    QByteArray init = header(proto::BulkInit, transferNumber);
    init.append(char(dataType));
    put16(init, blockSize);
    // Rounded up so that a partial last block counts: 300 bytes at 128 give (300 + 127) / 128 = 3.
    put16(init, (file.size() + blockSize - 1) / blockSize);
    if (toBulk)
        toBulk(init);
}

void ScriptedDevice::bulk(const QByteArray& command)
{
    commands.append(command);
    const quint8 code = quint8(command.at(0));
    if (downloading && code == proto::BulkMap && command.size() >= 5) {
        sendBlocks(command.mid(5, get16(command, 3)));
        return;
    }
    if (code == proto::BulkInit && command.size() >= 8) {
        // A copy of the last transfer's final map, late: it overtakes the answer to this INIT.
        if (uploadFaults.repeatFinalMapLate && !finalMap.isEmpty() && toBulk)
            toBulk(finalMap);
        uploading = true;
        uploadSession = quint16(get16(command, 1));
        uploadBlockSize = quint16(get16(command, 4));
        uploadBlockCount = get16(command, 6);
        uploadBuffer = QByteArray(uploadBlockCount * uploadBlockSize, '\0');
        // One bit per block, lowest first, set while the block is missing: 10 blocks take two
        // bytes, FF 03. The spare bits stay clear, so a bitmap of zero bytes means that everything
        // has arrived.
        uploadMissing = QByteArray((uploadBlockCount + 7) / 8, '\0');
        for (int i = 0; i < uploadBlockCount; ++i)
            uploadMissing[i / 8] = char(uploadMissing.at(i / 8) | (1 << (i % 8)));
        uploadLastLength = 0;
        uploadMaps = 0;
        uploadEofs = 0;
        uploadSeen.clear();
        if (!uploadFaults.noMap)
            sendUploadMap();
        return;
    }
    if (!uploading) {
        // Done, but the host asks again: its final map went astray. Every EOF gets a map.
        if (code == proto::BulkEof && command.size() >= 3 && !finalMap.isEmpty() &&
            get16(command, 1) == get16(finalMap, 1))
            sendMap(finalMap, true);
        return;
    }
    if ((code == proto::BulkData || code == proto::BulkDataAlt) && command.size() >= 7) {
        const int index = get16(command, 3);
        const int length = get16(command, 5);
        // Looked up before the insert, so a block in dropOnce is lost once; its bit stays set and
        // the next map asks for it again.
        const bool first = !uploadSeen.contains(index);
        uploadSeen.insert(index);
        if (first && uploadFaults.dropOnce.contains(index))
            return;
        // Keeps the buffer and bitmap accesses below in range. A refused block stays marked as
        // missing.
        if (index >= uploadBlockCount || length > uploadBlockSize || command.size() < 7 + length)
            return;
        uploadBuffer.replace(index * uploadBlockSize, length, command.mid(7, length));
        if (index == uploadBlockCount - 1)
            uploadLastLength = length;
        uploadMissing[index / 8] = char(uploadMissing.at(index / 8) & ~(1 << (index % 8)));
    } else if (code == proto::BulkEof) {
        ++uploadEofs;
        // Leaves before sendUploadMap() can finish the upload, so even a complete one stays open
        // until another EOF comes.
        if (uploadEofs == 1 && uploadFaults.dropMapAfterEof)
            return;
        sendUploadMap();
    }
}

void ScriptedDevice::sendUploadMap()
{
    ++uploadMaps;
    // Judged on the real bitmap, before the faults below alter the copy that is sent. An upload of
    // 0 blocks has an empty bitmap and is done with its first map.
    const bool done = uploadMissing.count('\0') == uploadMissing.size();
    QByteArray bitmap = uploadMissing;
    if (uploadMaps == 1 && uploadFaults.firstMapAllFF)
        bitmap = QByteArray(8, char(0xFF));
    if (done && uploadFaults.emptyFinalMap)
        bitmap.clear();
    quint16 session = uploadSession;
    if (uploadFaults.wrongSessionMap && !wrongMapSent) {
        wrongMapSent = true;
        session = quint16(session + 1);
    }
    QByteArray map = header(proto::BulkMap, session);
    put16(map, bitmap.size());
    map.append(bitmap);
    if (done) {
        // Kept as it is sent, faults included, so that bulk() can repeat it when the host sends
        // another EOF for this transfer.
        finalMap = map;
        uploading = false;
        // The buffer holds whole blocks, so the last one is cut to its real length: 3 blocks of
        // 128 ending in 44 bytes give 2 * 128 + 44 = 300.
        uploaded.append(uploadBlockCount
                            ? uploadBuffer.left((uploadBlockCount - 1) * uploadBlockSize + uploadLastLength)
                            : QByteArray());
    }
    sendMap(map, done);
}

void ScriptedDevice::sendMap(const QByteArray& map, bool final)
{
    // A positive count runs down to 0 and then lets maps through; a negative one never changes.
    // Repeats asked for by bulk() count as well.
    if (final && uploadFaults.loseFinalMaps != 0) {
        if (uploadFaults.loseFinalMaps > 0)
            --uploadFaults.loseFinalMaps;
        return;
    }
    if (!toBulk)
        return;
    // The timer can fire after the device is gone, so the lambda holds its own copies of the
    // sender and the map instead of this, and checks the flag before sending.
    if (uploadFaults.mapDelayMs > 0)
        QTimer::singleShot(uploadFaults.mapDelayMs, [send = toBulk, map, alive = std::weak_ptr<bool>(alive)] {
            const auto live = alive.lock();
            if (live && *live)
                send(map);
        });
    else
        toBulk(map);
}

void ScriptedDevice::sendBlocks(const QByteArray& map)
{
    // An empty map passes this test too (0 == 0) and ends the download.
    if (map.count('\0') == map.size()) {
        downloading = false; // the host has everything
        return;
    }
    const int count = (file.size() + blockSize - 1) / blockSize;
    // Evaluated again before each block, because blocksSent grows in the loop and carries over
    // from one map to the next.
    const auto silent = [this] {
        return downloadFaults.silentAfter >= 0 && blocksSent >= downloadFaults.silentAfter;
    };
    for (int index = 0; index < count; ++index) {
        // Block 10 is bit 2 of byte 1. Blocks past the end of a short map count as not asked for.
        const bool asked = index / 8 < map.size() && (quint8(map.at(index / 8)) & (1 << (index % 8)));
        if (!asked && !downloadFaults.resendAll)
            continue;
        if (silent())
            return;
        // Leaves without an EOF, so the download goes on with the host's next map. blocksSent and
        // sentOnce are kept, and restarted prevents a second restart within this download.
        if (!restarted && downloadFaults.restartAfter >= 0 && blocksSent == downloadFaults.restartAfter) {
            restarted = true;
            QByteArray init = header(proto::BulkInit, transferNumber);
            init.append(char(dataType));
            put16(init, blockSize);
            put16(init, count);
            if (toBulk)
                toBulk(init);
            return;
        }
        sendBlock(index, transferNumber);
    }
    if (!silent() && toBulk)
        toBulk(header(proto::BulkEof, transferNumber));
}

void ScriptedDevice::sendBlock(int index, quint16 transfer)
{
    const bool first = !sentOnce.contains(index);
    sentOnce.insert(index);
    // Counted before the drop below, so restartAfter and silentAfter include blocks that never go
    // out.
    ++blocksSent;
    if (downloadFaults.dropAlways.contains(index) || (first && downloadFaults.dropOnce.contains(index)))
        return;
    if (first && downloadFaults.wrongSessionOnce.contains(index))
        transfer = quint16(transfer + 1);
    const int offset = index * blockSize;
    // The last block takes what is left: 300 bytes at 128 leave 44 at offset 256.
    int length = qMin<int>(blockSize, file.size() - offset);
    if (first && downloadFaults.shortOnce.contains(index))
        length = qMin(length, 1);
    QByteArray block = header(proto::BulkData, transfer);
    put16(block, index);
    put16(block, length);
    block.append(file.mid(offset, length));
    const int copies = (first && downloadFaults.duplicate.contains(index)) ? 2 : 1;
    for (int i = 0; i < copies && toBulk; ++i)
        toBulk(block);
}

} // namespace sim
