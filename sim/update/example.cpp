/*
 * Fills a folder with an example update offer: a manifest, a plug-in, a firmware file and a change
 * log, addressed under a base URL. The plug-in is a byte-for-byte copy of the installed one that
 * comes last by name, offered under the next version number, while the firmware is generated. All
 * contents are prepared in memory before the folder is touched, and the manifest's hashes are
 * taken from the same buffers that are written. A failure returns early with error set.
 */
#include "example.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace updatesim {

namespace {

// One more than the simulated KQ-57K's own firmware (TV70215), so that the unit is offered it.
const QByteArray FirmwareVersion = "TV70216";

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The common reflected CRC-32, as in zlib, worked out bit by bit without a table: it starts from
// all ones and is inverted at the end. The text "123456789" gives 0xCBF43926.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        // Without the cast a byte of 0x80 or more could be sign-extended and disturb the upper 24
        // bits.
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A KQ-57K firmware file: version head, eight unused bytes, the CRC-32 of the file taken with
// its own four bytes as zero (little-endian), then the image body.
QByteArray firmwareFile()
{
    QByteArray body(4096, '\0');
    // A fixed pattern (11, 48, 85 and so on, wrapping at 256), so every run yields the same file,
    // checksum and hash.
    for (int i = 0; i < body.size(); ++i)
        body[i] = char((i * 37 + 11) & 0xFF);
    // The version is padded or cut to exactly 8 bytes, which keeps the checksum at offset 16: 8 +
    // 8 unused + 4 for the checksum. With the body the file has 4116 bytes.
    QByteArray file = FirmwareVersion.leftJustified(8, '\0', true) + QByteArray(12, '\0') + body;
    // The checksum is computed before the store, while bytes 16 to 19 are still zero, as the
    // format asks.
    qToLittleEndian(crc32(file), file.data() + 16);
    return file;
}

// "0_0_0_035" to "0_0_0_036": the last part counts up and keeps its width.
QString nextVersion(const QString& parts)
{
    QStringList list = parts.split(QLatin1Char('_'));
    const QString last = list.last();
    // Padding only widens: "099" becomes "100", and "999" grows to "1000". A last part that is not
    // a number reads as 0 and counts up to 1.
    list.last() = QString::number(last.toInt() + 1).rightJustified(last.size(), QLatin1Char('0'));
    return list.join(QLatin1Char('_'));
}

// Replaces an existing file; a write that takes fewer bytes than given counts as a failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

Example Example::write(const QString& folder, const QString& baseUrl, const QString& pluginsFolder,
                       const QString& programVersion)
{
    Example example;
    const QStringList installed =
        QDir(pluginsFolder).entryList({QStringLiteral("kq57k_*.so")}, QDir::Files, QDir::Name);
    if (installed.isEmpty()) {
        example.error = QStringLiteral("No KQ-57K plug-in (kq57k_*.so) in ") + pluginsFolder;
        return example;
    }
    // Sorted by name, so the last is the newest only while the version parts keep their width, as
    // the zero padding in nextVersion() helps them do.
    const QString current = installed.last();
    QFile plugin(QDir(pluginsFolder).filePath(current));
    if (!plugin.open(QIODevice::ReadOnly)) {
        example.error = QStringLiteral("Cannot read ") + plugin.fileName();
        return example;
    }
    const QByteArray library = plugin.readAll();
    const QString suffix = QStringLiteral(".") + QFileInfo(current).suffix();
    // Cuts off "kq57k_" (6 characters) and the suffix: kq57k_0_0_0_035.so has 18 characters, and
    // 18 - 6 - 3 leaves the 9 of "0_0_0_035".
    const QString version = nextVersion(current.mid(6, current.size() - 6 - suffix.size()));
    example.offeredPlugin = QStringLiteral("kq57k_") + version + suffix;
    // Works on a copy because replace() changes the string in place; the file name keeps its
    // underscores while the manifest shows 0.0.0.036.
    example.offeredVersion = QString(version).replace(QLatin1Char('_'), QLatin1Char('.'));
    example.firmwareVersion = QString::fromLatin1(FirmwareVersion);

    const QByteArray firmware = firmwareFile();
    const QByteArray changeLog = "<html><body><h3>KQ-57K " + example.offeredVersion.toUtf8() +
                                 "</h3><ul><li>Example release for trying the update check.</li>"
                                 "<li>Firmware " +
                                 FirmwareVersion + ".</li></ul></body></html>\n";
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    const QJsonObject module{
        {QStringLiteral("appName"), QStringLiteral("kq57k")},
        {QStringLiteral("version"), example.offeredVersion},
        {QStringLiteral("date"), date},
        {QStringLiteral("url"), baseUrl + '/' + example.offeredPlugin},
        {QStringLiteral("sha256"), sha256(library)},
        {QStringLiteral("changelog"), baseUrl + QStringLiteral("/kq57k-changelog.html")},
        {QStringLiteral("fw"), QJsonObject{{QStringLiteral("version"), example.firmwareVersion},
                                           {QStringLiteral("date"), date},
                                           {QStringLiteral("url"), baseUrl + QStringLiteral("/KQ-57K.gwp")},
                                           {QStringLiteral("sha256"), sha256(firmware)},
                                           {QStringLiteral("changelog"), QString()}}}};
    // The program's own version: nothing newer of the program, so the plug-ins are looked at.
    const QJsonObject sw{{QStringLiteral("appName"), QStringLiteral("Morvane")},
                         {QStringLiteral("version"), programVersion},
                         {QStringLiteral("date"), date},
                         {QStringLiteral("url"), QString()},
                         {QStringLiteral("changelog"), QString()},
                         {QStringLiteral("modules"), QJsonArray{module}}};
    const QByteArray manifest = QJsonDocument(QJsonObject{{QStringLiteral("sw"), sw}}).toJson();

    // The names here have to agree with the URLs in the manifest above. The order is also the
    // order of writing and of the written list.
    const struct
    {
        QString name;
        QByteArray data;
    } files[] = {{QStringLiteral("manifest.json"), manifest},
                 {example.offeredPlugin, library},
                 {QStringLiteral("KQ-57K.gwp"), firmware},
                 {QStringLiteral("kq57k-changelog.html"), changeLog}};
    // Creates missing parent folders too, and succeeds if the folder already exists.
    if (!QDir().mkpath(folder)) {
        example.error = QStringLiteral("Cannot create ") + folder;
        return example;
    }
    // Stops at the first failure; files finished before it stay in the folder and in the written
    // list.
    for (const auto& f : files) {
        if (!writeFile(QDir(folder).filePath(f.name), f.data)) {
            example.error = QStringLiteral("Cannot write ") + QDir(folder).filePath(f.name);
            return example;
        }
        example.written << f.name;
    }
    return example;
}

} // namespace updatesim
