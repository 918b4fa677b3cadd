// Writes a starting corpus for each fuzz target into <folder>/<target>/, made with the
// simulators' own codecs, so the fuzzers begin from inputs that pass the first checks.
// Usage: morvane_fuzz_seeds <folder>

#include "paramserver.h"
#include "relaycodec.h"
#include "tunnelprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
namespace proto = core::tunnel;

// Low byte first, as the targets read it: 7186 is 0x1C12 and becomes 12 1C. Higher bits than the
// lowest 16 are dropped.
QByteArray u16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + char((value >> 8) & 0xFF);
}

// One command of the bulk target's input: its length, then its bytes.
QByteArray command(const QByteArray& payload)
{
    return u16(payload.size()) + payload;
}

// The fields add up to 1 + 2 + 1 + 2 + 2 = 8 bytes, the size the bulk target demands of a
// BULK_INIT.
QByteArray init(int session, int type, int blockSize, int count)
{
    return char(proto::BulkInit) + u16(session) + char(type) + u16(blockSize) + u16(count);
}

// The data length sits at offset 5 and the data begins at 7, so 128 data bytes make a 135-byte
// command.
QByteArray block(int session, int index, const QByteArray& data)
{
    return char(proto::BulkData) + u16(session) + u16(index) + u16(data.size()) + data;
}

// The bitmap length sits at offset 3 and the bitmap begins at 5; an 8-byte bitmap makes 13 bytes.
QByteArray map(int session, const QByteArray& bitmap)
{
    return char(proto::BulkMap) + u16(session) + u16(bitmap.size()) + bitmap;
}

QByteArray eof(int session)
{
    return char(proto::BulkEof) + u16(session);
}

// Builds a whole download for session 7. The last block is shorter than the rest: with a block
// size of 128 it has 128 / 3 + 1 = 43 bytes.
QByteArray download(int blockSize, int count, bool restart)
{
    // An even first byte makes the bulk target choose a download; upload() begins with an odd one.
    QByteArray input(1, '\0');
    input += command(init(7, 2, blockSize, count));
    for (int i = 0; i < count; ++i) {
        // Halfway through, a second BULK_INIT announces session 8 while the blocks after it still
        // carry session 7. For 64 and 12 this comes before block 6, with a block size of 33.
        if (restart && i == count / 2)
            input += command(init(8, 2, blockSize / 2 + 1, count));
        input +=
            command(block(7, i, QByteArray(i == count - 1 ? blockSize / 3 + 1 : blockSize, char('a' + i))));
    }
    input += u16(0); // time passes
    input += command(eof(7));
    return input;
}

// Only the maps are input here, because the target creates the file itself from the size and block
// size given first.
QByteArray upload()
{
    QByteArray input(1, '\1');
    // Both numbers lie below the target's moduli 8193 and 1025, so they arrive unchanged. 7186
    // bytes in blocks of 128 are 56 full blocks and one of 18 bytes; the 64 bits of the maps below
    // cover all 57.
    input += u16(7186) + u16(128) + char(1);
    input += command(map(0, QByteArray(8, char(0xFF))));
    input += command(map(0, QByteArray::fromHex("0000000000000001")));
    input += u16(0);
    input += command(map(0, QByteArray(8, '\0')));
    return input;
}

// The low nibble of typeByte is the protocol and decides whether the ms flag is set. lengthField
// goes to the encoder as given, which lets a seed pass 40 with a payload of 3 bytes.
QByteArray frame(quint8 typeByte, const QByteArray& payload, int lengthField = -1)
{
    const bool ms = (typeByte & 0x0F) > proto::Heartbeat;
    return sim::relaycodec::encode(quint8(proto::flagsNibble | (ms ? proto::flagsMs : 0)), 0x21, 0x0A123456u,
                                   typeByte, payload, lengthField);
}

// The modules are nested inside "sw". One has firmware and one has none, and the latter's address
// lacks the port, so it differs from the server address the manifest target checks against.
QByteArray manifest(bool withModules)
{
    QJsonObject sw{{"appName", "Morvane"},
                   {"version", "2.1.0.036"},
                   {"date", "2026-12-01"},
                   {"url", "https://updates.example:8443/files/morvane_2_1_0_036.exe"},
                   {"changelog", "https://updates.example:8443/changelog/sw.html"},
                   {"sha256", QString(64, '0')}};
    if (withModules) {
        sw.insert("modules",
                  QJsonArray{
                      QJsonObject{{"appName", "kq57k"},
                                  {"version", "0.0.0.036"},
                                  {"url", "https://updates.example:8443/files/kq57k_0_0_0_036.so"},
                                  {"fw", QJsonObject{{"version", "1.2"},
                                                     {"url", "https://updates.example:8443/fw/KQ-57K.gwp"}}}},
                      QJsonObject{{"appName", "KQ31"},
                                  {"version", "0.0.0.9"},
                                  {"url", "https://updates.example/files/CON.dll"}}});
    }
    return QJsonDocument(QJsonObject{{"sw", sw}}).toJson(QJsonDocument::Compact);
}

// Creates the folder first, since opening a file does not create its parents. An existing seed of
// the same name is overwritten, and a short write counts as failure.
bool write(const QString& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString dir = folder + QLatin1Char('/') + target;
    QFile file(dir + QLatin1Char('/') + name);
    return QDir().mkpath(dir) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// Returns 2 for wrong arguments and 1 at the first seed that cannot be written; seeds written
// before it stay.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The first column must match the target's folder name, the second becomes the file name; a
    // repeated pair would overwrite the earlier seed.
    const QList<std::tuple<QString, QString, QByteArray>> seeds{
        {"tunnelframe", "auth", frame(0x50 + proto::Auth, QByteArray::fromHex("78563412"))},
        {"tunnelframe", "heartbeat", frame(0x50 + proto::Heartbeat, QByteArray())},
        {"tunnelframe", "talk", frame(0x50 + proto::Talk, QByteArray::fromHex("010003"))},
        {"tunnelframe", "talk-long-length", frame(0x50 + proto::Talk, "abc", 40)},
        {"tunnelframe", "bulk", frame(0x50 + proto::Bulk, block(7, 3, QByteArray(128, 'b')))},
        {"bulkreceiver", "download", download(128, 10, false)},
        {"bulkreceiver", "download-restarted", download(64, 12, true)},
        {"bulkreceiver", "upload", upload()},
        {"paramreply", "host-port", sim::ParamServer::encodeAnswer("127.0.0.1:9000", 0x35)},
        {"paramreply", "name-port", sim::ParamServer::encodeAnswer("relay.example:8082", 0x11)},
        {"paramreply", "two-colons", sim::ParamServer::encodeAnswer("::1:9000", 0x7E)},
        {"paramreply", "length-past-end", sim::ParamServer::encodeAnswer("h:1", 0x02, 300)},
        {"manifest", "program", manifest(false)},
        {"manifest", "modules", manifest(true)},
    };
    for (const auto& [target, name, bytes] : seeds) {
        if (!write(folder, target, name, bytes)) {
            std::fprintf(stderr, "cannot write %s/%s/%s\n", qPrintable(folder), qPrintable(target),
                         qPrintable(name));
            return 1;
        }
    }
    return 0;
}
