#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace core {

// The ZIP archive of a database file: an "info" entry and at most one data entry,
// both deflated and encrypted with the database password. Reading is bounded, so
// that a small hostile file cannot make the program allocate or inflate without
// end, and writing replaces a file only once the new one is complete and reads back.
class DatabaseArchive
{
public:
    // Entries declared or found larger are refused as damage.
    static constexpr qint64 MaxInfoSize = qint64(1) << 20;
    static constexpr qint64 MaxDataSize = qint64(64) << 20;

    struct Content
    {
        QByteArray info;
        QString dataName; // empty: the archive holds "info" alone
        QByteArray data;
    };

    enum class Status
    {
        Complete,
        InfoOnly,
        Missing,       // no file at the path
        Unreadable,    // the file exists but cannot be opened
        WrongPassword, // sound archive, but no entry decrypts under the password
        Damaged
    };

    static Status readFile(const QString& path, const QByteArray& password, Content* out);
    static Status read(QIODevice* device, const QByteArray& password, Content* out);

    // Writes the archive beside `path` and puts it in place only when every byte
    // reached the disk and reads back as `content`. On false the previous file is
    // untouched and nothing is left beside it.
    static bool writeFile(const QString& path, const Content& content, const QByteArray& password);

    // Whole content of any file up to MaxDataSize; empty when it cannot be read or is larger.
    static QByteArray readBounded(const QString& path);
};

} // namespace core
