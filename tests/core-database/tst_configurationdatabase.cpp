// The configuration database suite: writing and reading archives and their records.

#include "tst_configurationdatabase.h"

#include <QtTest>

using namespace configurationdatabasetest;

// Runs before every test and builds a new folder, settings and dialog script. The settings belong
// to the user scope and not to the temporary folder, so without clear() registrations from an
// earlier test would still be present.
void TestConfigurationDatabase::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_settings.reset(
        new QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvalen/Morvane", "Morvane"));
    m_settings->clear();
    setMachinePassword(QByteArray());
    m_dialogs.reset(new testsupport::ModalAnswerer);
}

void TestConfigurationDatabase::cleanup()
{
    // Every scripted answer used, and no dialog that the test did not expect.
    if (!QTest::currentTestFailed())
        QVERIFY2(m_dialogs->allAnswered(), qPrintable(m_dialogs->problems().join('\n')));
    // Released in the reverse order of init(). The folder goes last, and its files are removed
    // with it.
    m_dialogs.reset();
    m_settings.reset();
    m_dir.reset();
}

void TestConfigurationDatabase::saveThenReadGivesBackEverything()
{
    DeviceInfo record = device("31000001");
    const Installation installation = sampleInstallation();
    // Letters outside ASCII show that the text passes through the archive as UTF-8; the read
    // further down compares bytes.
    const QString data = QString::fromUtf8(R"({"a":{"_value":"žluťoučký"}})");

    m_dialogs->chooseFile(file("unit"));
    QString pathOut;
    // The name of the data entry is the save time in milliseconds, so the two clock readings must
    // enclose it.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(Configuration::save(settings(), record, data, installation, false, &pathOut));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    // A name typed without extension gets ".kqb"; the dialog offered the database filter.
    const QString path = file("unit.kqb");
    QCOMPARE(pathOut, path);
    QCOMPARE(m_dialogs->records().size(), 1);
    QCOMPARE(kind(m_dialogs->records()[0]), QString("save"));
    QCOMPARE(m_dialogs->records()[0].nameFilters, QStringList{QString::fromUtf8("Databáze Morvane(*.kqb)")});
    // A save leaves two traces in the settings: the folder, and the file path under the device's
    // serial number.
    QCOMPARE(settings().value("lastConfigurationPath").toString(), m_dir->path());
    QCOMPARE(settings().value("Configurations/31000001").toString(), path);
    // The database must be the only file in the folder, so a temporary file left by the save would
    // fail here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"unit.kqb"});

    QStringList names = entryNames(path);
    QCOMPARE(names.size(), 2);
    QVERIFY(names.removeOne("info"));
    bool numeric = false;
    const qint64 stamp = names[0].toLongLong(&numeric);
    // Converting the number back rejects other spellings of it: "007" parses as 7, which prints as
    // "7" and does not match.
    QVERIFY(numeric && names[0] == QString::number(stamp));
    QVERIFY(stamp >= before && stamp <= after);

    DeviceInfo read;
    Installation readInstallation;
    QCOMPARE(Configuration::readFile(settings(), path, false, true, &read, &readInstallation), data.toUtf8());
    QCOMPARE(read.type, record.type);
    QCOMPARE(read.serialNumber, record.serialNumber);
    QCOMPARE(read.firmwareVersion, record.firmwareVersion);
    QCOMPARE(read.hardwareVersion, record.hardwareVersion);
    QCOMPARE(read.accessCode, record.accessCode);
    QCOMPARE(read.vorx.rk, record.vorx.rk);
    QCOMPARE(read.vorx.phone, record.vorx.phone);
    QVERIFY(readInstallation == installation);
    // The raw read gives the archive exactly as it lies on disk, without unpacking it.
    QCOMPARE(Configuration::readRawFile(path), fileBytes(path));
}

// Independent readers: Info-ZIP's unzip and Python's zipfile.
void TestConfigurationDatabase::ourFilesOpenWithOtherReaders()
{
    const QString unzip = programPath("unzip");
    const QString python = programPath("python3");
    if (unzip.isEmpty() || python.isEmpty())
        QSKIP("unzip or python3 not installed");

    // The long run of one letter gives deflate something to shrink, and the last letter takes two
    // bytes in UTF-8. The size is 8 + 5000 + 4 = 5012 bytes.
    const QByteArray data = QByteArray(R"({"big":")") + QByteArray(5000, 'x') + "\u00e9\"}";
    const QString path = file("other.kqb");
    QVERIFY(saveTo(path, device("31000002"), data, sampleInstallation()));
    // The pattern keeps the entry named by digits only and drops "info". With no match value(0) is
    // an empty string, which the next check catches.
    QString dataEntry = entryNames(path).filter(QRegularExpression("^\\d+$")).value(0);
    QVERIFY(!dataEntry.isEmpty());

    QProcess p;
    // With -p, unzip writes only the entry's content to standard output, so the output can be
    // compared with the data directly.
    p.start(unzip, {"-P", Password, "-p", path, dataEntry});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), data);

    p.start(unzip, {"-P", Password, "-p", path, "info"});
    QVERIFY(p.waitForFinished());
    const QJsonObject info = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(info.value("serial_number").toString(), QString("31000002"));
    QCOMPARE(info.value("configuration_version").toInt(), 1);
    QCOMPARE(info.value("installation").toObject().value("installation").toObject().value("note").toString(),
             sampleInstallation().note);

    // With -t, unzip tests the entries without extracting them; a wrong password must give a
    // non-zero exit code.
    p.start(unzip, {"-P", "not-the-password", "-t", path});
    QVERIFY(p.waitForFinished());
    QVERIFY(p.exitCode() != 0);

    // Both entries deflated and encrypted.
    const char* script = "import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "for i in z.infolist():\n"
                         "    print(i.filename, i.compress_type, i.flag_bits & 1, len(z.read(i, "
                         "pwd=sys.argv[2].encode())))\n";
    // After -c and the script, the path is sys.argv[1] and the password sys.argv[2].
    p.start(python, {"-c", script, path, Password});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Digits sort before letters, so the data entry comes first and "info" second, whatever their
    // order in the archive.
    lines.sort();
    QCOMPARE(lines.size(), 2);
    // Compression type 8 is deflate, and bit 0 of the flags marks an encrypted entry. The line
    // reads: entry name, 8, 1, 5012.
    QCOMPARE(lines[0], QString("%1 8 1 %2").arg(dataEntry).arg(data.size()));
    QVERIFY(lines[1].startsWith("info 8 1 "));
}

// A database made by Info-ZIP's zip stands for files of earlier program versions.
void TestConfigurationDatabase::readsFileWrittenByAnotherTool()
{
    // Works on a copy, so the fixture stays untouched and the registered path lies in the
    // temporary folder.
    const QString path = file("earlier.kqb");
    QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), path));

    DeviceInfo record;
    record.type = "kept";
    Installation installation;
    QCOMPARE(Configuration::readFile(settings(), path, true, false, &record, &installation), EarlierData);
    // The type set beforehand survives this read. With the same flags, infoVariantsFillRecords()
    // takes the type from an info entry that has one.
    QCOMPARE(record.type, QString("kept"));
    QCOMPARE(record.serialNumber, QString("31000777"));
    QCOMPARE(record.firmwareVersion, QString("1.07"));
    QCOMPARE(record.hardwareVersion, QString("B"));
    QCOMPARE(record.accessCode, QString("1234"));
    QCOMPARE(record.vorx.rk, QString("AB12CD34"));
    QCOMPARE(record.vorx.phone, QString("+420 603 000 333"));
    QCOMPARE(installation.note, QString::fromUtf8("Ústředna ve sklepě\nklíč u souseda"));
    QCOMPARE(installation.userName, QString::fromUtf8("Jan Novák"));
    // Reading with these flags also registers the file under the serial number found inside it.
    QCOMPARE(registered(), QStringList{"31000777"});
    QCOMPARE(settings().value("Configurations/31000777").toString(), path);
    QVERIFY(m_dialogs->records().isEmpty());

    // Not registered when asked not to (imports).
    settings().remove("Configurations");
    QCOMPARE(Configuration::readFile(settings(), path, false, true), EarlierData);
    QVERIFY(registered().isEmpty());
}

// Each row gives an info entry and the values expected after reading it into a record that already
// holds "old..." values. They show which parts of the entry replace old values and which leave
// them alone.
void TestConfigurationDatabase::infoVariantsFillRecords_data()
{
    QTest::addColumn<QJsonObject>("info");
    QTest::addColumn<QString>("rk");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("registered");

    const QJsonObject base{{"serial_number", "500"}, {"type", "KQ-31"}};
    QJsonObject noVorx = base;
    QTest::newRow("no vorx keeps code and phone") << noVorx << "oldRk"
                                                  << "oldPhone"
                                                  << "oldUser"
                                                  << "oldAddress" << QStringList{"500"};
    QJsonObject emptyVorx = base;
    // An empty object counts like a missing one, so code and phone both stay.
    emptyVorx.insert("vorx", QJsonObject());
    QTest::newRow("empty vorx keeps code and phone") << emptyVorx << "oldRk"
                                                     << "oldPhone"
                                                     << "oldUser"
                                                     << "oldAddress" << QStringList{"500"};
    QJsonObject phoneOnly = base;
    // Once the vorx object has content, it replaces code and phone together: the missing code
    // becomes empty instead of staying "oldRk".
    phoneOnly.insert("vorx", QJsonObject{{"phone", "123"}});
    QTest::newRow("vorx with phone only clears the code") << phoneOnly << ""
                                                          << "123"
                                                          << "oldUser"
                                                          << "oldAddress" << QStringList{"500"};
    QJsonObject userOnly = base;
    // The user part is present without a name, so the user name becomes empty. The address is not
    // in that part and stays "oldAddress".
    userOnly.insert("installation", QJsonObject{{"user", QJsonObject{{"phone", "9"}}}});
    QTest::newRow("only the present installation parts overwrite") << userOnly << "oldRk"
                                                                   << "oldPhone"
                                                                   << ""
                                                                   << "oldAddress" << QStringList{"500"};
    // The number 500 in place of the string "500" leaves no serial to register under, but the read
    // itself still succeeds.
    QJsonObject numericSerial{{"serial_number", 500}, {"type", "KQ-31"}};
    QTest::newRow("serial not a string: read but not registered") << numericSerial << "oldRk"
                                                                  << "oldPhone"
                                                                  << "oldUser"
                                                                  << "oldAddress" << QStringList{};
}

void TestConfigurationDatabase::infoVariantsFillRecords()
{
    QFETCH(QJsonObject, info);
    const QString path = file("variant.kqb");
    // A minimal archive: a data entry with a numeric name, and the info entry under test.
    writeArchive(path, {{"1", "{}"}, {"info", infoJson(info)}});

    DeviceInfo record;
    record.vorx.rk = "oldRk";
    record.vorx.phone = "oldPhone";
    Installation installation;
    installation.userName = "oldUser";
    installation.address = "oldAddress";
    QCOMPARE(Configuration::readFile(settings(), path, true, false, &record, &installation),
             QByteArray("{}"));
    // QTEST compares with the column of that name in the current row.
    QTEST(record.vorx.rk, "rk");
    QTEST(record.vorx.phone, "phone");
    QTEST(installation.userName, "userName");
    QTEST(installation.address, "address");
    QTEST(registered(), "registered");
    // Needs no column, because every row's info entry has this type.
    QCOMPARE(record.type, QString("KQ-31"));
}

MORVANE_TEST_MAIN(TestConfigurationDatabase)
