// Save and read of a database holding a 200 kB configuration, against a plain
// QFile write and read of the same bytes. Prints medians and ratios. Then the
// time to refuse a small database whose data entry inflates to 1 GiB.

#include "benchutil.h"
#include "configuration.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <algorithm>
#include <cstdio>

namespace {

// A configuration JSON shaped like the item tree: pages of rows of valued items.
QByteArray configuration(int targetBytes)
{
    QJsonObject root;
    // The whole tree is serialised again before each page, so the size is tested between pages
    // only. The result reaches targetBytes and may pass it by up to one page.
    for (int page = 0; QJsonDocument(root).toJson(QJsonDocument::Compact).size() < targetBytes; ++page) {
        QJsonObject pageObject;
        for (int row = 0; row < 50; ++row) {
            QJsonObject rowObject;
            rowObject.insert("name", QJsonObject{{"_value", QString("Uživatel %1/%2").arg(page).arg(row)}});
            // Rows stay below 50 and pages step by 1000, so numbers do not repeat between pages:
            // page 1, row 2 gives +420600001002.
            rowObject.insert("phone",
                             QJsonObject{{"_value", QString("+420%1").arg(600000000 + page * 1000 + row)}});
            // The remainder spreads the delays over 0 to 359999: page 1, row 4 gives 7919 + 418916
            // = 426835, stored as 66835.
            rowObject.insert("delay", QJsonObject{{"_value", (page * 7919 + row * 104729) % 360000}});
            rowObject.insert("enabled", QJsonObject{{"_value", (row % 3) == 0}});
            pageObject.insert(QString("row%1").arg(row), rowObject);
        }
        root.insert(QString("page%1").arg(page), pageObject);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A database whose data entry is `size` zero bytes, a few hundred times smaller on disk.
bool writeBomb(const QString& path, qint64 size)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QByteArray password = core::Configuration::password();
    QuaZipFile info(&zip);
    if (!info.open(QIODevice::WriteOnly, QuaZipNewInfo("info"), password.constData()) ||
        info.write(R"({"serial_number":"1","type":"KQ-31"})") < 0)
        return false;
    // QuaZip writes one entry at a time, so this entry has to be closed before the next one opens.
    info.close();
    QuaZipFile data(&zip);
    // The entry name matches the serial number written into info above. The last argument is
    // deflate level 1, the fastest, and this preparation lies outside the timed part.
    if (!data.open(QIODevice::WriteOnly, QuaZipNewInfo("1"), password.constData(), 0, Z_DEFLATED, 1))
        return false;
    const QByteArray zeros(1 << 20, '\0');
    // Writing one 1 MiB block again and again keeps memory use small. Sizes round up to whole
    // blocks; 1 GiB takes exactly 1024 passes.
    for (qint64 written = 0; written < size; written += zeros.size()) {
        if (data.write(zeros) != zeros.size())
            return false;
    }
    data.close();
    zip.close();
    // Closing still writes to the file, the archive's directory included, so the errors are read
    // after both closes.
    return data.getZipError() == ZIP_OK && zip.getZipError() == ZIP_OK;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Every save logs its signature; keep the figures readable.
    bench::dropDebugMessages();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // setPath affects only QSettings objects created later, so both calls come before settings is
    // constructed. They point both scopes into the temporary directory, away from the user's own
    // configuration.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quorvalen/Morvane", "Morvane");

    const QByteArray bytes = configuration(200 * 1024);
    const QString data = QString::fromUtf8(bytes);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 41;

    DeviceInfo record;
    record.type = "KQ-31";
    record.serialNumber = "31000001";
    record.vorx.rk = "RK";
    record.vorx.phone = "+420";
    core::Configuration::Installation installation;
    installation.installerName = "Firma";

    // Registered and present: the save asks nothing.
    const QString dbPath = dir.filePath("bench.kqb");
    if (!core::Configuration::writeInfoArchive(dbPath, record, installation))
        return 1;
    // The last part of the key repeats record.serialNumber; change the two together.
    settings.setValue("Configurations/31000001", dbPath);

    // One flag gathers the outcome of the four measurements below. The &= operator does not
    // short-circuit, so a failed run does not stop later runs from doing their work.
    bool ok = true;
    const double save = bench::medianMs(
        runs, [&] { ok &= core::Configuration::save(settings, record, data, installation, false); });
    // This needs the saves above to have run, since it expects the configuration they stored. The
    // comparison with bytes is inside the timed part, as it is for the plain read.
    const double read = bench::medianMs(
        runs, [&] { ok &= core::Configuration::readFile(settings, dbPath, false, true) == bytes; });
    const QString plainPath = dir.filePath("plain.json");
    // The conversion to UTF-8 is timed here because save() is also handed a QString. The file
    // closes when the lambda ends, so flushing is timed too.
    const double plainWrite = bench::medianMs(runs, [&] {
        QFile f(plainPath);
        ok &= f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data.toUtf8()) == bytes.size();
    });
    const double plainRead = bench::medianMs(runs, [&] {
        QFile f(plainPath);
        ok &= f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
    });
    if (!ok) {
        std::fprintf(stderr, "bench_database: a save or read failed\n");
        return 1;
    }

    const qint64 fileSize = QFile(dbPath).size();
    std::printf("configuration %d bytes, database file %lld bytes, %d runs each, medians:\n",
                int(bytes.size()), fileSize, runs);
    std::printf("  database save %8.3f ms   plain QFile write %8.3f ms   ratio %6.1f\n", save, plainWrite,
                save / plainWrite);
    std::printf("  database read %8.3f ms   plain QFile read  %8.3f ms   ratio %6.1f\n", read, plainRead,
                read / plainRead);

    const QString bombPath = dir.filePath("bomb.kqb");
    if (!writeBomb(bombPath, qint64(1) << 30)) {
        std::fprintf(stderr, "bench_database: could not write the 1 GiB entry\n");
        return 1;
    }
    // A quarter of the runs, but at least one: 41 gives 10, and 2 gives 1.
    const double refuse = bench::medianMs(std::max(1, runs / 4), [&] {
        // An empty result counts as the refusal. The flag was still true after the earlier check,
        // so a false value afterwards comes from this loop.
        ok &= core::Configuration::readFile(settings, bombPath, false, true).isEmpty();
    });
    if (!ok) {
        std::fprintf(stderr, "bench_database: the 1 GiB entry was not refused\n");
        return 1;
    }
    std::printf("  refusing a %lld-byte database whose data entry inflates to 1 GiB: %8.3f ms\n",
                QFile(bombPath).size(), refuse);
    return 0;
}
