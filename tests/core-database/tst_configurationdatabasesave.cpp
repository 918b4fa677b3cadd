// The configuration database suite: saving, the device registry and paths.

#include "tst_configurationdatabase.h"

#include <QtTest>

using namespace configurationdatabasetest;

// A save writes under a name of its own beside the database: a user's files
// named like the database with a suffix stay as they are.
void TestConfigurationDatabase::saveLeavesNeighboursAlone()
{
    const QString path = file("keep.kqb");
    QVERIFY(saveTo(path, device("31000005"), "{\"v\":1}"));
    writeBytes(path + "_", "user's own");
    writeBytes(path + ".bak", "user's backup");

    DeviceInfo record = device("31000005");
    QVERIFY(Configuration::save(settings(), record, "{\"v\":2}", Installation(), false));
    QCOMPARE(Configuration::readFile(settings(), path, false, true), QByteArray("{\"v\":2}"));
    QCOMPARE(fileBytes(path + "_"), QByteArray("user's own"));
    QCOMPARE(fileBytes(path + ".bak"), QByteArray("user's backup"));
    QCOMPARE(folderEntries(m_dir->path()), (QStringList{"keep.kqb", "keep.kqb.bak", "keep.kqb_"}));
}

void TestConfigurationDatabase::saveIntoReadOnlyFolderFails()
{
    const QString path = file("ro/keep.kqb");
    QVERIFY(QDir().mkdir(file("ro")));
    QVERIFY(saveTo(path, device("31000006"), "{\"v\":1}"));
    const QByteArray before = fileBytes(path);
    const QStringList registryBefore = registered();
    m_dialogs.reset(new testsupport::ModalAnswerer);

    QFile folder(file("ro"));
    const QFileDevice::Permissions mode = folder.permissions();
    QVERIFY(folder.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    bool saved = true;
    bool created = true;
    {
        PlainFileAccess plain;
        QVERIFY2(!QFile(file("ro/probe")).open(QIODevice::WriteOnly),
                 "the folder is writable all the same: the test proves nothing");
        DeviceInfo record = device("31000006");
        saved = Configuration::save(settings(), record, "{\"v\":2}", Installation(), false);
        // A new database there fails the same way.
        m_dialogs->chooseFile(file("ro/new.kqb"));
        DeviceInfo other = device("31000007");
        created = Configuration::save(settings(), other, "{}", Installation(), true);
    }
    QVERIFY(folder.setPermissions(mode));
    QVERIFY(!saved);
    QVERIFY(!created);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(folderEntries(file("ro")), QStringList{"keep.kqb"});
    QCOMPARE(registered(), registryBefore);
}

// A child process saves under a file-size limit that ends the write anywhere
// in the archive's last bytes (SIGXFSZ ignored, so writes fail with EFBIG).
// Every cut must fail the save and leave the old file as it was.
void TestConfigurationDatabase::saveCutByFileSizeLimit()
{
    const QString helper = QCoreApplication::applicationDirPath() + "/database_save_child";
    QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
    const QString path = file("limit.kqb");
    QVERIFY(saveTo(path, device("31000008"), "{\"v\":1}"));
    settings().sync();
    const QByteArray old = fileBytes(path);
    const QString systemFolder =
        QFileInfo(QSettings(QSettings::IniFormat, QSettings::SystemScope, "Quorvalen", "Morvane").fileName())
            .dir()
            .absolutePath()
            .section('/', 0, -2);
    QString data = "{";
    for (int i = 0; i < 200; ++i)
        data += QString("\"k%1\":{\"_value\":%2},").arg(i).arg(i * 7919 % 1000);
    data += "\"end\":{}}";
    const auto saveUnder = [&](qint64 limit) {
        QProcess child;
        child.start(helper, {settings().fileName(), systemFolder, "31000008", data, QString::number(limit)});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
            return -1;
        return child.exitCode();
    };

    QCOMPARE(saveUnder(0), 0);
    const QByteArray full = fileBytes(path);
    QCOMPARE(Configuration::readFile(settings(), path, false, true), data.toUtf8());
    const qint64 size = full.size();
    // The data entry ends where the central directory starts (no archive comment).
    const qint64 directory = qFromLittleEndian<quint32>(full.constData() + size - 22 + 16);
    QVERIFY(directory > 100 && directory < size - 22);

    QStringList wrong;
    QList<qint64> limits{100, directory - 3};
    while (limits.last() < size)
        limits.append(limits.last() + 1);
    for (const qint64 limit : qAsConst(limits)) {
        writeBytes(path, old);
        const int result = saveUnder(limit);
        const bool fits = limit >= size;
        if (result != (fits ? 0 : 1))
            wrong << QString("limit %1: exit %2").arg(limit).arg(result);
        else if (!fits && fileBytes(path) != old)
            wrong << QString("limit %1: old file changed").arg(limit);
        else if (fits && Configuration::readFile(settings(), path, false, true) != data.toUtf8())
            wrong << QString("limit %1: saved file does not read").arg(limit);
        if (folderEntries(m_dir->path()) != QStringList{"limit.kqb"})
            wrong << QString("limit %1: left %2").arg(limit).arg(folderEntries(m_dir->path()).join(' '));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void TestConfigurationDatabase::saveAsksForPathOnlyWhenNeeded_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("deleteRegistered");
    QTest::addColumn<bool>("asks");
    QTest::newRow("registered file exists") << false << false << false;
    QTest::newRow("save as") << true << false << true;
    QTest::newRow("registered file deleted") << false << true << true;
}

void TestConfigurationDatabase::saveAsksForPathOnlyWhenNeeded()
{
    QFETCH(bool, saveAs);
    QFETCH(bool, deleteRegistered);
    QFETCH(bool, asks);
    const QString path = file("dev.kqb");
    QVERIFY(saveTo(path, device("700"), "{\"v\":1}"));
    if (deleteRegistered)
        QVERIFY(QFile::remove(path));
    m_dialogs.reset(new testsupport::ModalAnswerer);

    // A cancelled dialog writes nothing.
    if (asks)
        m_dialogs->reject();
    DeviceInfo record = device("700");
    QCOMPARE(Configuration::save(settings(), record, "{\"v\":2}", Installation(), saveAs), !asks);
    QCOMPARE(m_dialogs->records().size(), asks ? 1 : 0);
    QCOMPARE(Configuration::readFile(settings(), path, false, true),
             asks ? (deleteRegistered ? QByteArray() : QByteArray("{\"v\":1}")) : QByteArray("{\"v\":2}"));
    if (asks)
        QCOMPARE(kind(m_dialogs->records()[0]), QString("save"));
}

// A record without its remote code or phone takes them from the file it replaces, but only from
// a file of the same unit: another unit's code would lead a remote connect to that unit.
void TestConfigurationDatabase::saveKeepsKnownRemoteAccess_data()
{
    QTest::addColumn<QString>("fileSerial");
    QTest::addColumn<QString>("rk");
    QTest::addColumn<QString>("phone");
    QTest::newRow("the unit's own file") << "800"
                                         << "RK800"
                                         << "+420 999";
    QTest::newRow("another unit's file, Save as") << "801"
                                                  << ""
                                                  << "+420 999";
}

void TestConfigurationDatabase::saveKeepsKnownRemoteAccess()
{
    QFETCH(QString, fileSerial);
    const QString path = file("remote.kqb");
    QVERIFY(saveTo(path, device(fileSerial), "{}"));

    DeviceInfo record = device("800");
    record.vorx.rk.clear();
    record.vorx.phone = "+420 999";
    if (fileSerial == QLatin1String("800"))
        QVERIFY(Configuration::save(settings(), record, "{}", Installation(), false));
    else
        QVERIFY(saveTo(path, record, "{}"));
    DeviceInfo read;
    Configuration::readFile(settings(), path, false, true, &read);
    QCOMPARE(read.serialNumber, QString("800"));
    QTEST(read.vorx.rk, "rk");
    QTEST(read.vorx.phone, "phone");
}

// Another device's database is replaced only when the user agrees.
void TestConfigurationDatabase::saveAsAsksBeforeReplacing()
{
    const QString path = file("other.kqb");
    QVERIFY(saveTo(path, device("700"), "{\"a\":1}"));
    const QByteArray before = fileBytes(path);

    m_dialogs->chooseFile(path).press(QMessageBox::No).reject();
    DeviceInfo record = device("701");
    QVERIFY(!Configuration::save(settings(), record, "{\"b\":2}", Installation(), true));
    QCOMPARE(fileBytes(path), before);
    bool asked = false;
    for (const auto& record : m_dialogs->records())
        asked = asked || (record.className == "QMessageBox" && record.text.contains("other.kqb"));
    QVERIFY(asked);
}

// A registered database the program cannot read (another password, damage) is never replaced:
// the user is told and may save elsewhere, and the file stays byte for byte.
void TestConfigurationDatabase::saveNeverReplacesAnUnreadableDatabase_data()
{
    QTest::addColumn<QByteArray>("damage"); // raw content; empty: a sound archive under another password
    QTest::addColumn<bool>("codeKnown");    // the record has its remote code, so the file is not read for it
    QTest::addColumn<bool>("elsewhere");    // "Uložit jako", else "Storno"

    QTest::newRow("other password, code known") << QByteArray() << true << false;
    QTest::newRow("other password, no code") << QByteArray() << false << false;
    QTest::newRow("damaged") << QByteArray("PK\x03\x04 not a database") << false << false;
    QTest::newRow("other password, saved elsewhere") << QByteArray() << true << true;
}

void TestConfigurationDatabase::saveNeverReplacesAnUnreadableDatabase()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, codeKnown);
    QFETCH(bool, elsewhere);
    const QString path = file("locked.kqb");
    if (damage.isEmpty()) {
        const QByteArray info = infoJson({{"serial_number", "602"}, {"type", "KQ-31"}});
        writeArchive(path, {{"1", "{\"old\":1}", "jiné"}, {"info", info, "jiné"}});
    } else {
        writeBytes(path, damage);
    }
    const QByteArray before = fileBytes(path);
    settings().setValue("Configurations/602", path);

    const QString other = file("other.kqb");
    if (elsewhere)
        m_dialogs->press(QString::fromUtf8("Uložit jako")).chooseFile(other);
    else
        m_dialogs->press("Storno");
    DeviceInfo record = device("602");
    if (!codeKnown)
        record.vorx = VorxParameters();
    QString written;
    QCOMPARE(Configuration::save(settings(), record, "{\"new\":1}", Installation(), false, &written),
             elsewhere);
    QVERIFY2(m_dialogs->allAnswered(), qPrintable(m_dialogs->problems().join('\n')));

    const auto& box = m_dialogs->records().value(0);
    QCOMPARE(box.title, QString("Chyba"));
    QCOMPARE(box.text,
             QString::fromUtf8("Databázi %1 nelze přečíst: byla uložena s jiným heslem, nebo je "
                               "poškozená. Uložení ji nepřepíše, soubor zůstane beze změny.\nUložte "
                               "konfiguraci do jiného souboru.")
                 .arg(path));
    QCOMPARE(box.buttons, (QStringList{QString::fromUtf8("Uložit jako"), "Storno"}));
    QCOMPARE(m_dialogs->records().size(), elsewhere ? 2 : 1);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(written, elsewhere ? other : QString());
    QCOMPARE(Configuration::readFile(settings(), other, false, true),
             elsewhere ? QByteArray("{\"new\":1}") : QByteArray());
    QCOMPARE(settings().value("Configurations/602").toString(), elsewhere ? other : path);
}

void TestConfigurationDatabase::registryKeepsFiveDevices()
{
    for (const QString serial : {"100", "200", "300", "400", "500"})
        QVERIFY(saveTo(file(serial + ".kqb"), device(serial), "{}"));
    QCOMPARE(registered(), (QStringList{"100", "200", "300", "400", "500"}));

    QVERIFY(saveTo(file("050.kqb"), device("050"), "{}"));
    QCOMPARE(registered(), (QStringList{"050", "200", "300", "400", "500"}));

    // A file saved for another device takes over that file's registration.
    QVERIFY(saveTo(file("300.kqb"), device("900"), "{}"));
    // The registry was full: the smallest serial number goes first.
    QCOMPARE(registered(), (QStringList{"200", "400", "500", "900"}));
    QCOMPARE(settings().value("Configurations/900").toString(), file("300.kqb"));
}

void TestConfigurationDatabase::loadBySerial()
{
    const QString path = file("lookup.kqb");
    QVERIFY(saveTo(path, device("901"), "{\"x\":1}"));
    m_dialogs.reset(new testsupport::ModalAnswerer);

    QString pathOut = "untouched";
    QVERIFY(Configuration::loadBySerial(settings(), DeviceInfo(), false, &pathOut).isEmpty());
    QCOMPARE(pathOut, QString("untouched"));

    QCOMPARE(Configuration::loadBySerial(settings(), device("901"), true, &pathOut), QByteArray("{\"x\":1}"));
    QCOMPARE(pathOut, path);

    // A registered file that disappeared drops its registration.
    QVERIFY(QFile::remove(path));
    QVERIFY(Configuration::loadBySerial(settings(), device("901"), false, &pathOut).isEmpty());
    QCOMPARE(pathOut, path);
    QVERIFY(registered().isEmpty());
    QVERIFY(m_dialogs->records().isEmpty());
}

void TestConfigurationDatabase::choosePathOffersFiltersAndRemembersFolder()
{
    const QString sub = file("sub");
    QVERIFY(QDir().mkdir(sub));
    writeBytes(sub + "/export.csv", "a;b");
    settings().setValue("lastConfigurationPath", file("gone"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));

    QString filters = "Tabulka (*.csv);;Text (*.txt)";
    m_dialogs->chooseFile(sub + "/export.csv", "Tabulka (*.csv)");
    QCOMPARE(Configuration::choosePath(settings(), &filters), sub + "/export.csv");
    QCOMPARE(filters, QString("Tabulka (*.csv)"));
    QCOMPARE(kind(m_dialogs->records()[0]), QString("open"));
    QCOMPARE(m_dialogs->records()[0].nameFilters,
             (QStringList{QString::fromUtf8("Databáze Morvane (*.kqb)"), "Tabulka (*.csv)", "Text (*.txt)"}));
    // A remembered folder that no longer exists falls back to the documents folder.
    QCOMPARE(m_dialogs->records()[0].directory, QDir(documents).absolutePath());
    QCOMPARE(settings().value("lastConfigurationPath").toString(), sub);

    // Cancelled: nothing chosen, nothing remembered, filters as given.
    m_dialogs->reject();
    QCOMPARE(Configuration::choosePath(settings(), &filters), QString());
    QCOMPARE(filters, QString("Tabulka (*.csv)"));
    QCOMPARE(m_dialogs->records()[1].directory, sub);
    QCOMPARE(settings().value("lastConfigurationPath").toString(), sub);
}

// A fresh account has no documents folder yet: the save dialog opens in a real folder and
// asks for a name, instead of proposing the missing folder's name as the file's.
void TestConfigurationDatabase::saveAsOnAFreshAccountStartsInARealFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir(documents).removeRecursively());
    QString proposed = QStringLiteral("(dialog not seen)");
    QString folder;
    m_dialogs->run([&](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposed = name->text();
        folder = files->directory().absolutePath();
        files->reject();
    });
    DeviceInfo record = device("31000009");
    QVERIFY(!Configuration::save(settings(), record, "{}", Installation(), true));
    QCOMPARE(proposed, QString());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(folder, QDir(documents).absolutePath());
}

void TestConfigurationDatabase::readRawFile()
{
    writeBytes(file("raw.bin"), QByteArray("\x00\x01raw", 5));
    QCOMPARE(Configuration::readRawFile(file("raw.bin")), QByteArray("\x00\x01raw", 5));
    QVERIFY(Configuration::readRawFile(file("missing.bin")).isEmpty());

    // Foreign files get the data entry's limit.
    QFile sparse(file("large.bin"));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(DatabaseArchive::MaxDataSize));
    sparse.close();
    QCOMPARE(Configuration::readRawFile(file("large.bin")).size(), int(DatabaseArchive::MaxDataSize));
    QVERIFY(sparse.resize(DatabaseArchive::MaxDataSize + 1));
    QVERIFY(Configuration::readRawFile(file("large.bin")).isEmpty());
    // A file that claims no size and never ends stops at the limit as well.
    QVERIFY(Configuration::readRawFile("/dev/zero").isEmpty());
}
