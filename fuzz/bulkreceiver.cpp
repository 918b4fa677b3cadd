// The bulk transfer's receiving side: BULK payloads from the network in any order, with time
// passing between them, for a download and for an upload.
//
// Input: one byte whose lowest bit chooses an upload (then two 16-bit numbers, the file size and
// the block size, and the data type), then commands, each a 16-bit length and that many bytes;
// a length of 0 lets the transfer's timers expire.

#include "bulk.h"
#include "fuzzsupport.h"
#include "remotetiming.h"
#include "tunnelprotocol.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {
struct Reader
{
    const QByteArray& input;
    int at = 0;
    bool atEnd() const { return at >= input.size(); }
    quint8 byte() { return atEnd() ? 0 : quint8(input.at(at++)); }
    quint16 u16() { return quint16(byte() | byte() << 8); }
    QByteArray take(int n)
    {
        const QByteArray part = input.mid(at, n);
        at += part.size();
        return part;
    }
};

quint16 u16At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietLog();
    static int argc = 1;
    static char name[] = "fuzz_bulkreceiver";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv); // timers need one
    (void)app;
    // Every wait expires at once when the input lets time pass.
    core::RemoteTiming timing;
    timing.bulkFirstDataMs = 0;
    timing.bulkDataMs = 0;
    timing.bulkEofGuardMs = 0;
    timing.bulkUploadMs = 0;
    core::RemoteTiming::set(timing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace proto = core::tunnel;
    const QByteArray input = fuzz::bytes(data, size);
    Reader in{input};
    const bool upload = in.byte() & 1;
    int results = 0;
    int uploadSize = 0;
    int uploadBlock = 1;

    core::Bulk bulk;
    QObject::connect(&bulk, &core::Bulk::downloadFinished, [&](const QByteArray& file) {
        ++results;
        fuzz::require(!upload, "a download result only from a download");
        fuzz::require(file.size() <= core::Bulk::maxFileSize, "a file within the size limit");
    });
    QObject::connect(&bulk, &core::Bulk::uploadFinished, [&](bool) {
        ++results;
        fuzz::require(upload, "an upload result only from an upload");
    });
    QObject::connect(&bulk, &core::Bulk::sendVorxData, [&](const QByteArray& command) {
        fuzz::require(!command.isEmpty(), "a command has its code");
        switch (quint8(command.at(0))) {
        case proto::BulkInit:
            fuzz::require(upload && command.size() == 8, "BULK_INIT of an upload, 8 bytes");
            break;
        case proto::BulkMap:
            fuzz::require(!upload && command.size() >= 5 && command.size() == 5 + u16At(command, 3),
                          "BULK_MAP of a download, as long as it says");
            break;
        case proto::BulkData: {
            fuzz::require(upload && command.size() >= 7 && command.size() == 7 + u16At(command, 5),
                          "BULK_DATA of an upload, as long as it says");
            const qint64 end = qint64(u16At(command, 3)) * uploadBlock + u16At(command, 5);
            fuzz::require(u16At(command, 5) <= uploadBlock && end <= uploadSize, "a block within the file");
            break;
        }
        case proto::BulkEof:
            fuzz::require(upload && command.size() == 3, "BULK_EOF of an upload, 3 bytes");
            break;
        default:
            fuzz::require(false, "a known command");
        }
    });

    if (upload) {
        uploadSize = in.u16() % 8193;
        uploadBlock = qMax(1, in.u16() % 1025);
        const int dataType = in.byte();
        QByteArray file(uploadSize, '\0');
        for (int i = 0; i < uploadSize; ++i)
            file[i] = char(i * 7);
        bulk.startUpload(file, 0, quint16(uploadBlock), dataType);
    }
    while (!in.atEnd()) {
        const int length = in.u16();
        if (length == 0) {
            QCoreApplication::processEvents();
            continue;
        }
        const QByteArray command = in.take(length);
        (void)core::Bulk::bulkCommandName(command);
        if (upload)
            bulk.receiveUpload(command);
        else
            bulk.receiveDownload(command);
    }
    QCoreApplication::processEvents();
    fuzz::require(results <= 1, "one result at most");
    return 0;
}
