#include "databasearchive.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <algorithm>

namespace core {

namespace {

const QString InfoEntry = QStringLiteral("info");

// Reads to the end, but never more than `limit` bytes, whatever sizes the source claims.
bool readAtMost(QIODevice& device, qint64 limit, QByteArray* out)
{
    char chunk[16384];
    for (;;) {
        const qint64 n = device.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out->size() + n > limit)
            return false;
        out->append(chunk, int(n));
    }
}

enum class EntryResult
{
    Ok,
    // Encrypted, and it does not decode: a wrong password or damaged content,
    // which a single entry cannot tell apart.
    Undecodable,
    Damaged
};

// Reads the archive's current entry. Traditional ZIP encryption lets about one
// wrong password in 256 through its check byte, and the inflater then sometimes
// yields a few garbage bytes without an error: only an entry whose size and
// CRC-32 match the directory is taken.
EntryResult readCurrentEntry(QuaZip& zip, const QByteArray& password, qint64 limit, QByteArray* out)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return EntryResult::Damaged;
    // Other methods (bzip2 among them) are never written here and only widen what a hostile file can reach.
    if (info.method != 0 && info.method != Z_DEFLATED) {
        qDebug() << "Unsupported compression method" << info.method << "of" << info.name;
        return EntryResult::Damaged;
    }
    if (info.uncompressedSize > quint64(limit)) {
        qDebug() << "Entry" << info.name << "declares" << info.uncompressedSize << "bytes, above the limit"
                 << limit;
        return EntryResult::Damaged;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly, password.constData()))
        return EntryResult::Damaged;
    QByteArray bytes;
    bytes.reserve(int(info.uncompressedSize));
    const bool complete = readAtMost(file, limit, &bytes);
    const int readError = file.getZipError();
    file.close();
    const bool intact =
        complete && readError == UNZ_OK && file.getZipError() == UNZ_OK &&
        quint64(bytes.size()) == info.uncompressedSize &&
        quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                        uInt(bytes.size()))) == info.crc;
    if (!intact)
        return (info.flags & 1) ? EntryResult::Undecodable : EntryResult::Damaged;
    *out = bytes;
    return EntryResult::Ok;
}

EntryResult readEntry(QuaZip& zip, const QString& name, const QByteArray& password, qint64 limit,
                      QByteArray* out)
{
    if (!zip.setCurrentFile(name))
        return EntryResult::Damaged;
    return readCurrentEntry(zip, password, limit, out);
}

// Deflate settings of both entries: method 8, default level, not raw, window bits
// -15, memory level 8, default strategy.
bool writeEntry(QuaZip& zip, const QString& name, const QByteArray& bytes, const QByteArray& password,
                const char* openFailure)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), password.constData(), 0, Z_DEFLATED,
                   Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY)) {
        qDebug() << openFailure << file.getZipError();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        qDebug() << "Write failed" << file.getZipError();
        file.close();
        return false;
    }
    file.close();
    if (file.getZipError() != ZIP_OK) {
        qDebug() << "Write failed" << file.getZipError();
        return false;
    }
    return true;
}

bool buildArchive(const DatabaseArchive::Content& content, const QByteArray& password, QByteArray* out)
{
    QBuffer buffer(out);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        qDebug() << "Unable to create zip!";
        return false;
    }
    bool written = writeEntry(zip, InfoEntry, content.info, password, "Unable to create info file");
    if (written && !content.dataName.isEmpty())
        written = writeEntry(zip, content.dataName, content.data, password, "Unable to create zip file");
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        qDebug() << "Unable to close zip" << zip.getZipError();
        return false;
    }
    return written;
}

} // namespace

DatabaseArchive::Status DatabaseArchive::readFile(const QString& path, const QByteArray& password,
                                                  Content* out)
{
    QFile file(path);
    if (!file.exists())
        return Status::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open zip for reading" << path << file.errorString();
        return Status::Unreadable;
    }
    const Status status = read(&file, password, out);
    if (status == Status::Damaged)
        qDebug() << "Damaged database" << path;
    return status;
}

DatabaseArchive::Status DatabaseArchive::read(QIODevice* device, const QByteArray& password, Content* out)
{
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip)) {
        qDebug() << "Unable to open zip for reading";
        return Status::Damaged;
    }
    // Data entries are named by digits, so they sort before "info"; "info" itself
    // is never taken for data.
    QStringList names = zip.getFileNameList();
    if (!names.contains(InfoEntry)) {
        qDebug() << "Zip does not contain info file";
        return Status::Damaged;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    names.removeAll(InfoEntry);
    const QString dataName = names.value(0);

    Content content;
    const EntryResult info = readEntry(zip, InfoEntry, password, MaxInfoSize, &content.info);
    if (info != EntryResult::Ok) {
        qDebug() << "Unable to open info file";
        if (info == EntryResult::Damaged)
            return Status::Damaged;
        // Only when no entry decodes can the password be the cause: an entry that
        // does proves the password right and the rest damaged.
        if (dataName.isEmpty())
            return Status::WrongPassword;
        QByteArray ignored;
        return readEntry(zip, dataName, password, MaxDataSize, &ignored) == EntryResult::Undecodable
                   ? Status::WrongPassword
                   : Status::Damaged;
    }
    if (dataName.isEmpty()) {
        qDebug() << "Zip does not contain configuration file";
        *out = content;
        return Status::InfoOnly;
    }
    if (readEntry(zip, dataName, password, MaxDataSize, &content.data) != EntryResult::Ok) {
        qDebug() << "Unable to open configuration file";
        return Status::Damaged;
    }
    content.dataName = dataName;
    zip.close();
    *out = content;
    return Status::Complete;
}

bool DatabaseArchive::writeFile(const QString& path, const Content& content, const QByteArray& password)
{
    QByteArray archive;
    if (!buildArchive(content, password, &archive))
        return false;

    // QSaveFile writes under a unique name beside the target and renames it over
    // the target only on commit; dropped uncommitted, it removes what it wrote.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Unable to create zip!" << path << file.errorString();
        return false;
    }
    if (file.write(archive) != archive.size() || !file.flush()) {
        qWarning() << "Unable to write the database" << path << file.errorString();
        file.cancelWriting();
        return false;
    }

    // A write error that the system reported late, or not at all, shows up here,
    // before the old file is given up.
    QByteArray written;
    {
        QFile back;
        if (!back.open(file.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !back.seek(0) ||
            !readAtMost(back, archive.size(), &written))
            written.clear();
    }
    Content check;
    QBuffer writtenBuffer(&written);
    const Status status = read(&writtenBuffer, password, &check);
    if (written != archive || (status != Status::Complete && status != Status::InfoOnly) ||
        check.info != content.info || check.dataName != content.dataName || check.data != content.data) {
        qWarning() << "The database written to" << path << "does not read back; the previous file is kept";
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "Unable to put the database in place" << path << file.errorString();
        return false;
    }
    return true;
}

QByteArray DatabaseArchive::readBounded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open file for reading" << path << file.errorString();
        return QByteArray();
    }
    QByteArray bytes;
    if (file.size() > MaxDataSize || !readAtMost(file, MaxDataSize, &bytes)) {
        qDebug() << "File larger than" << MaxDataSize << "bytes or unreadable" << path;
        return QByteArray();
    }
    return bytes;
}

} // namespace core
