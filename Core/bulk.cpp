/*
 * Runs either end of a block transfer as a state machine driven by incoming payloads and two
 * timers. A download waits for BULK_INIT, answers with a map whose set bits are missing blocks,
 * clears bits as data arrives, and at BULK_EOF either asks again or delivers the file. An upload
 * sends BULK_INIT, then answers each accepted map with the blocks it asks for and a BULK_EOF,
 * until a map asks for none. Both directions use the same session, geometry, bitmap and buffer,
 * and finished is never reset, so one object serves one transfer.
 */
#include "bulk.h"

#include "remotetiming.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>

namespace core {

namespace {
// Rounds of a download: each BULK_EOF handled counts as one, whether received or faked by the
// guard timer.
constexpr int maxIterations = 5;
constexpr int maxInitSends = 2;

// Fixed fields of each command, code byte included.
constexpr int initSize = 8;
// One code byte, two for the session and two for the bitmap length in bytes.
constexpr int mapHeaderSize = 5;

// Low byte first: 2C 01 gives 0x012C, which is 300. There is no bounds check here, so callers must
// first compare the payload size with the command's fixed length.
quint16 u16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}

void appendU16(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

bool isData(quint8 code)
{
    return code == tunnel::BulkData || code == tunnel::BulkDataAlt;
}
} // namespace

Bulk::Bulk(QObject* parent) : QObject(parent)
{
    eofGuard.setSingleShot(true);
    transferTimer.setSingleShot(true);
    connect(&eofGuard, &QTimer::timeout, this, &Bulk::fakeDownloadEof);
    connect(&transferTimer, &QTimer::timeout, this, [this] { transferTimeout(); });
}

QString Bulk::bulkCommandName(const QByteArray& payload)
{
    if (payload.isEmpty())
        return QString();
    const quint8 code = quint8(payload.at(0));
    switch (code) {
    case tunnel::BulkInit:
        return QStringLiteral("BULK_INIT");
    case tunnel::BulkMap:
        return QStringLiteral("BULK_MAP");
    case tunnel::BulkEof:
        return QStringLiteral("BULK_EOF");
    case tunnel::BulkData:
    case tunnel::BulkDataAlt:
        return QString();
    default:
        return QStringLiteral("Unnown bulk type: ") + QString::number(code);
    }
}

// Dispatches on the code byte, after two gates that hold for every code: a finished transfer
// ignores everything, and once five rounds have passed without completion the next command ends it
// with an empty array.
void Bulk::receiveDownload(const QByteArray& payload)
{
    if (finished || payload.isEmpty())
        return;
    if (iterations >= maxIterations) {
        qDebug() << "Bulk iterations limit exceeded!";
        finishDownload(QByteArray());
        return;
    }
    const quint8 code = quint8(payload.at(0));
    if (code == tunnel::BulkInit) {
        if (payload.size() < initSize) {
            qDebug() << "Bulk command too short:" << payload.size();
            return;
        }
        transferTimer.stop();
        const quint16 newSession = u16(payload, 1);
        const int newDataType = quint8(payload.at(3));
        const quint16 newBlockSize = u16(payload, 4);
        const quint16 newBlockCount = u16(payload, 6);
        qDebug() << "\tsession id:" << newSession;
        qDebug() << "\tdata type:" << newDataType;
        qDebug() << "\tprotocol length:" << newBlockSize;
        qDebug() << "\tblocks count:" << newBlockCount;
        // Computed in 64 bits because 65535 blocks of 65535 bytes exceed int. After the check the
        // result is at most 1 MiB, so the cast for buffer.resize() loses nothing.
        const qint64 fileSize = qint64(newBlockCount) * newBlockSize;
        if (newBlockSize > maxBlockSize || fileSize > maxFileSize) {
            qDebug() << "BULK_INIT refused:" << newBlockCount << "blocks of" << newBlockSize << "bytes";
            finishDownload(QByteArray());
            return;
        }
        // Another transfer number or geometry is another file: nothing of the earlier one counts.
        // A repeated INIT of the same transfer keeps what is known to have arrived.
        if (initialised &&
            (newSession != session || newBlockSize != blockSize || newBlockCount != blockCount)) {
            qDebug() << "New transfer, earlier blocks dropped";
            bitmap.clear();
            buffer.clear();
            receivedBlocks = 0;
            lastBlockLength = -1;
        }
        session = newSession;
        dataType = newDataType;
        blockSize = newBlockSize;
        blockCount = newBlockCount;
        emit setLoaderMax(blockCount);
        // Only bytes added by the resize become 0xFF, so a repeated INIT with the same geometry
        // keeps the bits already cleared. For 10 blocks the map has 2 bytes, and the mask (1 << 2)
        // - 1 leaves FF 03, so no block beyond the tenth is requested.
        const int oldSize = bitmap.size();
        const int mapSize = (blockCount + 7) / 8;
        bitmap.resize(mapSize);
        for (int i = oldSize; i < mapSize; ++i)
            bitmap[i] = char(0xFF);
        if (blockCount % 8)
            bitmap[mapSize - 1] = char(bitmap.at(mapSize - 1) & ((1 << (blockCount % 8)) - 1));
        // QByteArray::resize() leaves added bytes uninitialised, hence the fill; blocks already
        // received keep their place.
        const int oldBuffer = buffer.size();
        buffer.resize(int(fileSize));
        if (buffer.size() > oldBuffer)
            std::fill(buffer.begin() + oldBuffer, buffer.end(), '\0');
        sendMap(session);
        initialised = true;
        transferTimer.start(RemoteTiming::current().bulkFirstDataMs);
    } else if (isData(code)) {
        if (!initialised)
            return;
        if (payload.size() < dataHeaderSize) {
            qDebug() << "Bulk command too short:" << payload.size();
            return;
        }
        transferTimer.start(RemoteTiming::current().bulkDataMs);
        // Restarted by data commands: when they stop coming, the guard runs out and
        // fakeDownloadEof() gets the missing blocks requested.
        eofGuard.start(RemoteTiming::current().bulkEofGuardMs);
        if (u16(payload, 1) != session) {
            qDebug() << "Recieved wrong session id!";
            return;
        }
        storeBlock(payload);
    } else if (code == tunnel::BulkEof) {
        transferTimer.stop();
        handleEof();
    } else {
        qDebug() << "Unknown bulk cmd:" << code;
    }
}

// Expects at least dataHeaderSize bytes, as receiveDownload() has checked. A block is copied to
// index * blockSize, so with 200-byte blocks block 2 starts at byte 400, and only its first
// receipt counts towards receivedBlocks.
void Bulk::storeBlock(const QByteArray& payload)
{
    const quint16 index = u16(payload, 3);
    const int length = u16(payload, 5);
    qDebug() << "Block number:" << index;
    const qint64 offset = qint64(index) * blockSize;
    if (index >= blockCount || length > blockSize || offset + length > buffer.size() ||
        dataHeaderSize + length > payload.size()) {
        qDebug() << "Block out of bounds ignored:" << index << "len:" << length;
        return;
    }
    // Every block but the last is whole; a shorter one would leave a hole in the file. It stays
    // missing, so the next map asks for it again.
    const bool last = index == blockCount - 1;
    if (last ? length == 0 : length != blockSize) {
        qDebug() << "Block of wrong length ignored:" << index << "len:" << length;
        return;
    }
    const bool firstReceipt = markBlock(index);
    if (!firstReceipt)
        return; // the copy that came first stays
    std::copy(payload.constBegin() + dataHeaderSize, payload.constBegin() + dataHeaderSize + length,
              buffer.begin() + offset);
    if (last)
        lastBlockLength = length;
    ++receivedBlocks;
    emit setLoaderValue(receivedBlocks);
}

// Closes a round. The map goes out even when nothing is missing, because a map without set bits is
// what tells the sender that the file arrived whole; receiveUpload() reads it that way. The buffer
// was sized for full blocks, so 3 blocks of 200 with a last one of 50 are cut from 600 to 2 * 200
// + 50 = 450 bytes.
void Bulk::handleEof()
{
    ++iterations;
    sendMap(session);
    if (receivedBlocks < blockCount) {
        transferTimer.start(RemoteTiming::current().bulkFirstDataMs);
        return;
    }
    // Exact length: every block but the last is full.
    if (blockCount > 0 && lastBlockLength >= 0)
        buffer.truncate((blockCount - 1) * blockSize + lastBlockLength);
    qDebug() << "buffer size:" << buffer.size();
    finishDownload(buffer);
}

void Bulk::dataTimeout()
{
    transferTimer.stop();
    qDebug() << "Bulk data timed out!";
    finishDownload(QByteArray());
}

// Goes through receiveDownload() rather than straight to handleEof(), so that the round limit and
// the finished check apply as they do to a received BULK_EOF.
void Bulk::fakeDownloadEof()
{
    qDebug() << "Faking BULK_EOF";
    QByteArray eof(1, char(tunnel::BulkEof));
    appendU16(eof, session);
    receiveDownload(eof);
}

// Clears the block's missing bit and returns true only if it was still set. Block 10 sits in byte
// 1 as bit 2, so its mask is 4.
bool Bulk::markBlock(quint16 index)
{
    if (index >= bitmap.size() * 8) {
        qDebug().nospace() << "Bit index out of bounds! (" << index << ")";
        return false;
    }
    const char bit = char(1 << (index % 8));
    if (!(bitmap.at(index / 8) & bit)) {
        qDebug().nospace() << "Block " << index << " was recieved more than once!";
        return false;
    }
    bitmap[index / 8] = char(bitmap.at(index / 8) & ~bit);
    return true;
}

// The length field counts bytes, at most 8192 for 65535 blocks, so it fits 16 bits.
void Bulk::sendMap(quint16 mapSession)
{
    qDebug() << "Sending BULK_MAP";
    QByteArray map(1, char(tunnel::BulkMap));
    appendU16(map, mapSession);
    appendU16(map, quint16(bitmap.size()));
    map.append(bitmap);
    emit sendVorxData(map);
}

void Bulk::startUpload(const QByteArray& data, quint16 uploadSession, quint16 uploadBlockSize,
                       int uploadDataType)
{
    upload = true;
    buffer = data;
    session = uploadSession;
    // At least 1, because the block count below divides by it.
    blockSize = qMax<quint16>(uploadBlockSize, 1);
    dataType = uploadDataType;
    // Rounded up: 450 bytes in blocks of 200 give 649 / 200 = 3. The count is a 16-bit field, so
    // the data has to fit in 65535 blocks.
    blockCount = quint16((data.size() + blockSize - 1) / blockSize);
    emit setLoaderMax(blockCount + 1);
    bitmap = QByteArray((blockCount + 7) / 8, '\0');
    sentOnce = QBitArray(blockCount);
    unsentBlocks = blockCount;
    initAttempts = 0;
    eofRepeats = 0;
    // One more than a map can ask for, so the first map counts as progress even if it requests
    // every block.
    fewestRequested = blockCount + 1;
    uploadWait = UploadWait::FirstMap;
    sendInit();
    // A slot connected directly to sendVorxData may deliver the peer's answer before sendInit()
    // returns; a transfer that ended that way must not get its timer started.
    if (finished)
        return;
    // Repeating, since sendInit() does not restart it: the first timeout sends the second
    // BULK_INIT, and the next one, with still no map, gives up.
    transferTimer.setSingleShot(false);
    transferTimer.start(RemoteTiming::current().bulkUploadMs);
}

void Bulk::sendInit()
{
    qDebug() << "Sending BULK_INIT";
    ++initAttempts;
    if (initAttempts > maxInitSends) {
        qDebug() << "Init limit exceeded";
        finishUpload(false);
        return;
    }
    QByteArray init(1, char(tunnel::BulkInit));
    appendU16(init, session);
    init.append(char(dataType));
    appendU16(init, blockSize);
    appendU16(init, blockCount);
    emit sendVorxData(init);
}

// A download ends without a file. An upload that has seen no map repeats BULK_INIT; one already
// sending data repeats BULK_EOF up to the configured count before it reports failure.
void Bulk::transferTimeout()
{
    if (!upload) {
        dataTimeout();
    } else if (uploadWait == UploadWait::FirstMap) {
        qDebug() << "Bulk init timed out";
        sendInit();
    } else if (eofRepeats < RemoteTiming::current().bulkEofRepeats) {
        // The unit may have taken every block and only its map been lost: it is asked again, the
        // way a transfer asks for its map, before the outcome counts as unknown.
        ++eofRepeats;
        qDebug() << "Bulk map timeout, BULK_EOF again:" << eofRepeats;
        sendEof();
        transferTimer.start(RemoteTiming::current().bulkEofRepeatMs);
    } else {
        qDebug() << "Bulk map timeout!";
        finishUpload(false);
    }
}

void Bulk::receiveUpload(const QByteArray& payload)
{
    if (finished || payload.isEmpty())
        return;
    const quint8 code = quint8(payload.at(0));
    if (code != tunnel::BulkMap) {
        qDebug() << "Unknown bulk cmd:" << code;
        return;
    }
    if (payload.size() < mapHeaderSize) {
        qDebug() << "Bulk command too short:" << payload.size();
        return;
    }
    const quint16 mapSession = u16(payload, 1);
    if (mapSession != session) {
        qDebug().nospace() << "Recieved wrong session id! (" << mapSession << ")";
        return;
    }
    // Every upload has the same number: a late copy of the last transfer's final map would say
    // "nothing missing" before anything of this one went out.
    const QByteArray earlierMap = bitmap;
    takeMap(payload);
    if (unsentBlocks > 0 && requestedBlocks() == 0) {
        qDebug() << "Map asking for nothing before every block was sent, dropped";
        bitmap = earlierMap;
        return;
    }
    // Only a map that asks for less than any before it restarts the wait: maps that keep coming
    // without progress must not hold the transfer open.
    const int requested = requestedBlocks();
    const bool progress = requested < fewestRequested;
    fewestRequested = qMin(fewestRequested, requested);
    // Started again only after the blocks went out, so the wait for the next map begins behind the
    // last block.
    if (progress)
        transferTimer.stop();
    if (sendDataBlocks()) {
        qDebug() << "All data was sent";
        finishUpload(true);
        return;
    }
    uploadWait = UploadWait::NextMap;
    if (progress) {
        eofRepeats = 0;
        transferTimer.start(RemoteTiming::current().bulkUploadMs);
    }
}

// Replaces bitmap with the peer's request, cut to what is both stated and present and to this
// transfer's blocks. For 10 blocks a map of FF FF becomes FF 03; surplus bits and non-zero surplus
// bytes are only logged. The payload must hold mapHeaderSize bytes, or present would be negative.
void Bulk::takeMap(const QByteArray& payload)
{
    // The bits of this transfer's blocks only, whatever length the peer states.
    const int stated = u16(payload, 3);
    const int present = qMin(stated, payload.size() - mapHeaderSize);
    const int own = (blockCount + 7) / 8;
    bitmap = payload.mid(mapHeaderSize, qMin(present, own));
    bool beyond = false;
    if (blockCount % 8 && bitmap.size() == own) {
        const char ownBits = char((1 << (blockCount % 8)) - 1);
        beyond = bitmap.at(own - 1) & ~ownBits;
        bitmap[own - 1] = char(bitmap.at(own - 1) & ownBits);
    }
    const char* rest = payload.constData() + mapHeaderSize + bitmap.size();
    beyond = beyond || std::any_of(rest, rest + (present - bitmap.size()), [](char c) { return c != 0; });
    if (beyond)
        qDebug() << "Map out of bounds!";
}

int Bulk::requestedBlocks() const
{
    int count = 0;
    for (const char byte : bitmap)
        for (int bit = 0; bit < 8; ++bit)
            count += (quint8(byte) >> bit) & 1;
    return count;
}

// Sends the blocks the bitmap asks for, then a BULK_EOF that prompts the next map, and returns
// true if no block was due, which receiveUpload() takes as success. The bits stay set: only the
// peer's next map tells what arrived. With 450 bytes in blocks of 200, block 2 gets min(200, 450 -
// 400) = 50 bytes.
bool Bulk::sendDataBlocks()
{
    qDebug() << "Sending BULK_DATA";
    int sent = 0;
    for (int byte = 0; byte < bitmap.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            if (!(quint8(bitmap.at(byte)) & (1 << bit)))
                continue;
            const int index = byte * 8 + bit; // below the block count: takeMap() saw to it
            if (!sentOnce.testBit(index)) {
                sentOnce.setBit(index);
                --unsentBlocks;
            }
            const int offset = index * blockSize;
            const int length = qMin<int>(blockSize, buffer.size() - offset);
            qDebug() << "blockNum:" << index << "len:" << length;
            QByteArray block(1, char(tunnel::BulkData));
            appendU16(block, session);
            appendU16(block, quint16(index));
            appendU16(block, quint16(length));
            block.append(buffer.constData() + offset, length);
            emit sendVorxData(block);
            emit setLoaderValue(++sent);
        }
    }
    sendEof();
    return sent == 0;
}

void Bulk::sendEof()
{
    qDebug() << "Sending BULK_EOF";
    QByteArray eof(1, char(tunnel::BulkEof));
    appendU16(eof, session);
    emit sendVorxData(eof);
}

// finished is set and both timers are stopped before the signal, so a slot that feeds in another
// command cannot cause a second result. An empty array reports failure; a transfer of zero blocks
// ends with the same value.
void Bulk::finishDownload(const QByteArray& data)
{
    finished = true;
    transferTimer.stop();
    eofGuard.stop();
    emit downloadFinished(data);
}

void Bulk::finishUpload(bool status)
{
    finished = true;
    transferTimer.stop();
    eofGuard.stop();
    emit uploadFinished(status);
}

} // namespace core
