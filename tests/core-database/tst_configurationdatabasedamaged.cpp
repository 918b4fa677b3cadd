// The configuration database suite: damaged, bounded and password-protected archives.

#include "tst_configurationdatabase.h"

#include <QtTest>

using namespace configurationdatabasetest;

// Each row spoils one aspect of a database. A row with an empty entry list has its plainBytes
// written as the raw file; in the other rows that column is ignored.
void TestConfigurationDatabase::damagedFileQuietlyGivesNothing_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QByteArray>("plainBytes");

    const QByteArray goodInfo = infoJson({{"serial_number", "600"}, {"type", "KQ-31"}});
    // The bytes begin with a ZIP local header signature, but no central directory follows, so a
    // look at the first bytes alone would be misled.
    QTest::newRow("not a zip") << QList<Entry>{} << QByteArray("PK\x03\x04 this is not an archive");
    QTest::newRow("empty file") << QList<Entry>{} << QByteArray("");
    QTest::newRow("no info") << QList<Entry>{{"1", "{}"}} << QByteArray();
    QTest::newRow("info not json") << QList<Entry>{{"1", "{}"}, {"info", "{serial"}} << QByteArray();
    QTest::newRow("info not an object") << QList<Entry>{{"1", "{}"}, {"info", "[1]"}} << QByteArray();
    QTest::newRow("no serial_number")
        << QList<Entry>{{"1", "{}"}, {"info", infoJson({{"type", "KQ-31"}})}} << QByteArray();
    QTest::newRow("other password") << QList<Entry>{{"1", "{}", "1234"}, {"info", goodInfo, "1234"}}
                                    << QByteArray();
    // The info entry reads correctly here and only the data entry fails. The test still expects an
    // empty record, so identity must not be handed out before the data has been read.
    QTest::newRow("data under other password")
        << QList<Entry>{{"1", QByteArray(300, 'd'), "other"}, {"info", goodInfo}} << QByteArray();
}

void TestConfigurationDatabase::damagedFileQuietlyGivesNothing()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QByteArray, plainBytes);
    const QString path = file("damaged.kqb");
    if (entries.isEmpty())
        writeBytes(path, plainBytes);
    else
        writeArchive(path, entries);

    DeviceInfo record;
    Installation installation;
    // The fourth argument asks for quiet: a failure may show only in the empty result. The file
    // stays, no dialog opens, nothing is registered and both output objects keep their initial
    // values.
    QVERIFY(Configuration::readFile(settings(), path, true, true, &record, &installation).isEmpty());
    QVERIFY(QFile::exists(path));
    QVERIFY(m_dialogs->records().isEmpty());
    QVERIFY(registered().isEmpty());
    QCOMPARE(record.serialNumber, QString());
    QVERIFY(installation == Installation());
}

// The result column holds the bytes the read must return, and kept tells whether the damaged file
// must still exist afterwards.
void TestConfigurationDatabase::damagedFileQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("chooseOther");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<bool>("kept");
    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << false << QByteArray() << false;
    QTest::newRow("no, other file") << int(QMessageBox::No) << true << EarlierData << true;
    QTest::newRow("no, cancelled") << int(QMessageBox::No) << false << QByteArray() << true;
}

void TestConfigurationDatabase::damagedFileQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, chooseOther);
    const QString damaged = file("damaged.kqb");
    writeBytes(damaged, "garbage");
    const QString other = file("earlier.kqb");
    // The test works on a copy, so the shared fixture stays untouched whatever the read does.
    QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), other));

    // Answers are queued in the order of the dialogs. Yes ends the exchange after the question; No
    // leads on to an open dialog, which needs an answer of its own, either a file or a cancel.
    m_dialogs->press(QMessageBox::StandardButton(answer));
    if (answer == QMessageBox::No && chooseOther)
        m_dialogs->chooseFile(other);
    else if (answer == QMessageBox::No)
        m_dialogs->reject();
    DeviceInfo record;
    // QTEST compares with the named data column, here the fixture's contents if another file was
    // chosen and nothing otherwise.
    QTEST(Configuration::readFile(settings(), damaged, true, false, &record, nullptr), "result");
    QTEST(QFile::exists(damaged), "kept");

    QVERIFY(!m_dialogs->records().isEmpty());
    QCOMPARE(kind(m_dialogs->records()[0]), QString("question"));
    QCOMPARE(m_dialogs->records()[0].title, QString::fromUtf8("Otázka"));
    QCOMPARE(m_dialogs->records()[0].text, QuestionText);
    if (answer == QMessageBox::No) {
        QCOMPARE(m_dialogs->records().size(), 2);
        QCOMPARE(kind(m_dialogs->records()[1]), QString("open"));
    } else {
        QCOMPARE(m_dialogs->records().size(), 1);
    }
    // The registration belongs to the file chosen instead, under its own serial number; the
    // damaged path never enters the registry.
    QCOMPARE(registered(), chooseOther ? QStringList{"31000777"} : QStringList{});
}

// Only a damaged archive may be deleted: neither a file that cannot be
// opened nor a sound archive under another password is offered for it.
void TestConfigurationDatabase::intactFileIsNeverOfferedForDeletion_data()
{
    // Rows marked unreadable lose their read permission after writing; text is the expected
    // message, with %1 standing for the path.
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("text");

    const QString passwordText = QString::fromUtf8(
        "Heslo databáze neodpovídá souboru %1.\nSoubor byl uložen s jiným heslem, než určuje nastavení "
        "„databasePassword“.");
    const QByteArray info = infoJson({{"serial_number", "602"}, {"type", "KQ-31"}});
    // The entries use the default password, so the missing permission is the only obstacle.
    QTest::newRow("no read permission")
        << QList<Entry>{{"1", "{}"}, {"info", info}} << true << QString::fromUtf8("Soubor nelze přečíst %1");
    QTest::newRow("other password") << QList<Entry>{{"1", QByteArray(300, 'd'), "jiné"},
                                                    {"info", info, "jiné"}}
                                    << false << passwordText;
    // With no data entry present, the wrong password has to be recognised from the info entry
    // alone.
    QTest::newRow("info only, other password")
        << QList<Entry>{{"info", info, "jiné"}} << false << passwordText;
    // Stored entries pass through no inflater that could fail on wrongly decrypted bytes, so
    // another check has to notice the password.
    QTest::newRow("stored entries, other password")
        << QList<Entry>{{"1", "{}", "jiné", 0}, {"info", info, "jiné", 0}} << false << passwordText;
}

void TestConfigurationDatabase::intactFileIsNeverOfferedForDeletion()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, unreadable);
    QFETCH(QString, text);
    const QString path = file("intact.kqb");
    writeArchive(path, entries);
    // Taken while the file is still readable; after the permission change this would return an
    // empty array.
    const QByteArray before = fileBytes(path);
    if (unreadable)
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

    m_dialogs->accept();
    QByteArray data;
    DeviceInfo record;
    {
        // The scope confines PlainFileAccess to the probe and the read. The probe is needed
        // because a superuser can read a file in spite of its permissions, and the test would then
        // pass or fail for the wrong reason.
        PlainFileAccess plain;
        if (unreadable)
            QVERIFY2(!QFile(path).open(QIODevice::ReadOnly),
                     "readable all the same: the test proves nothing");
        data = Configuration::readFile(settings(), path, true, false, &record, nullptr);
    }
    QVERIFY(data.isEmpty());
    QCOMPARE(record.serialNumber, QString());
    // Exactly one dialog, an error box with only an OK button, shows that deletion was not
    // offered.
    QCOMPARE(m_dialogs->records().size(), 1);
    const auto& box = m_dialogs->records()[0];
    QCOMPARE(box.className, QString("QMessageBox"));
    QCOMPARE(box.title, QString("Chyba"));
    QCOMPARE(box.text, text.arg(path));
    QCOMPARE(box.buttons, QStringList{"OK"});
    // Read permission has to come back before the comparison, since fileBytes returns nothing for
    // a file it cannot open.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(registered().isEmpty());
}

// A database is refused as damaged when an entry is larger than its limit or
// uses a method other than stored or deflate.
void TestConfigurationDatabase::entrySizeAndMethodAreBounded_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("accepted");

    const QByteArray info = infoJson({{"serial_number", "603"}, {"type", "KQ-31"}});
    // Valid JSON of exactly `size` bytes, so that only the size decides.
    const auto infoOfSize = [&info](qint64 size) {
        QByteArray padded = info;
        // The spaces go in right after the opening brace, where JSON allows them. If info had 60
        // bytes and size were 1000, 940 spaces would be added. The requested size must not be
        // below that of info.
        padded.insert(1, QByteArray(int(size - info.size()), ' '));
        return padded;
    };
    // Not JSON, and accepted all the same at the limit: the data entry is opaque to the reader, so
    // only its size counts.
    const QByteArray maxData(int(DatabaseArchive::MaxDataSize), 'x');
    QTest::newRow("info at its limit")
        << QList<Entry>{{"1", "{}"}, {"info", infoOfSize(DatabaseArchive::MaxInfoSize)}} << true;
    QTest::newRow("info above its limit")
        << QList<Entry>{{"1", "{}"}, {"info", infoOfSize(DatabaseArchive::MaxInfoSize + 1)}} << false;
    QTest::newRow("data at its limit") << QList<Entry>{{"1", maxData}, {"info", info}} << true;
    QTest::newRow("data above its limit") << QList<Entry>{{"1", maxData + 'x'}, {"info", info}} << false;
    QTest::newRow("stored") << QList<Entry>{{"1", "{}", Password, 0}, {"info", info, Password, 0}} << true;
    // Method 12 is bzip2. The two rows apply it to one entry at a time, so a check that looked at
    // only one of the entries would be caught.
    QTest::newRow("bzip2 data") << QList<Entry>{{"1", "{}", Password, 12}, {"info", info}} << false;
    QTest::newRow("bzip2 info") << QList<Entry>{{"1", "{}"}, {"info", info, Password, 12}} << false;
}

void TestConfigurationDatabase::entrySizeAndMethodAreBounded()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, accepted);
    const QString path = file("bounded.kqb");
    writeArchive(path, entries);

    DeviceInfo record;
    const QByteArray data = Configuration::readFile(settings(), path, false, true, &record, nullptr);
    // entries[0] is taken to be the data entry, so every row has to list "1" first.
    QCOMPARE(data.size(), accepted ? entries[0].bytes.size() : 0);
    QCOMPARE(record.serialNumber, accepted ? QString("603") : QString());
    // Refused as damage: offered for deletion when not quiet.
    if (!accepted) {
        // No to the question keeps the file, and the reject then closes the open dialog that
        // follows.
        m_dialogs->press(QMessageBox::No).reject();
        QVERIFY(Configuration::readFile(settings(), path, false, false).isEmpty());
        // value(0) yields a default record when no dialog appeared, so the comparison fails
        // instead of an index going out of range.
        QCOMPARE(m_dialogs->records().value(0).text, QuestionText);
    }
}

// Traditional ZIP encryption lets some wrong passwords through its one-byte
// check, and the inflater then now and then ends cleanly on a few garbage bytes.
bool TestConfigurationDatabase::slipsThrough(const QString& path, const QString& entry,
                                             const QByteArray& password)
{
    QuaZip zip(path);
    // The entry must be made current before QuaZipFile can open it through this archive.
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly, password.constData()))
        return false;
    f.readAll();
    // The error is checked twice because closing reports a CRC mismatch of its own. The ZIP
    // library compares the CRC only when the entry was read to its stated length, so a stream that
    // ends early can pass both checks.
    const bool clean = f.getZipError() == UNZ_OK;
    f.close();
    return clean && f.getZipError() == UNZ_OK;
}

void TestConfigurationDatabase::wrongPasswordNeverYieldsData()
{
    const QString path = file("earlier.kqb");
    QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), path));

    // The fixture is fixed, so the same wrong passwords get through every run.
    QList<QByteArray> slipping;
    // A one-byte check lets about one wrong password in 256 through, so 30000 candidates give some
    // 117 that reach the inflater, and few of those end cleanly. Four are enough, and the search
    // stops there.
    for (int n = 0; n < 30000 && slipping.size() < 4; ++n) {
        const QByteArray candidate = "wrong" + QByteArray::number(n);
        if (slipsThrough(path, "info", candidate))
            slipping.append(candidate);
    }
    // Without a slipping password the loop below would run zero times and the test would pass
    // without checking anything.
    QVERIFY2(!slipping.isEmpty(),
             "no wrong password got through the library: the check below proves nothing");
    for (const QByteArray& candidate : qAsConst(slipping)) {
        // The reader takes its password from this setting, so each candidate has to be put there
        // before the read.
        setMachinePassword(candidate);
        DeviceInfo record;
        QVERIFY(Configuration::readFile(settings(), path, true, true, &record, nullptr).isEmpty());
        QCOMPARE(record.serialNumber, QString());
    }
    QVERIFY(registered().isEmpty());
    // Not taken for damage either: no offer to delete the file.
    m_dialogs->accept();
    // The last slipping candidate is still the configured password. This read is not quiet, so the
    // reader has to choose between the error box and the offer to delete.
    QVERIFY(Configuration::readFile(settings(), path, true, false).isEmpty());
    QCOMPARE(m_dialogs->records().value(0).title, QString("Chyba"));
    QVERIFY(QFile::exists(path));

    // The setting is what the reader uses: the right value opens the file again.
    setMachinePassword(Password);
    QCOMPARE(Configuration::readFile(settings(), path, false, true), EarlierData);
}

// The opaque data entry has no JSON check of its own to stop garbage: a data
// entry that slips through under the database password must still be refused.
void TestConfigurationDatabase::garbledDataEntryIsRefused()
{
    const QString path = file("slip.kqb");
    // The info entry is always written under the database password, so the reader gets past it and
    // the garbled data entry alone decides.
    const QByteArray info = infoJson({{"serial_number", "601"}, {"type", "KQ-31"}});
    const QByteArray data = R"({"settings":{"name":{"_value":"Chata"}}})";
    bool found = false;
    // The reader's password stays fixed while the writing password changes. Each pass replaces
    // slip.kqb, and the loop stops right after a hit, so the file left on disk is the one that
    // slips through.
    for (int n = 0; n < 20000 && !found; ++n) {
        writeArchive(path, {{"1", data, "other" + QByteArray::number(n)}, {"info", info}});
        found = slipsThrough(path, "1", Password);
    }
    QVERIFY2(found, "no data entry got through the library: the check below proves nothing");
    DeviceInfo record;
    QVERIFY(Configuration::readFile(settings(), path, true, true, &record, nullptr).isEmpty());
    QVERIFY(registered().isEmpty());
}

void TestConfigurationDatabase::databaseUnderConfiguredPassword()
{
    // The save below has to use this password too: the same file opens while it is set and gives
    // nothing once it is gone.
    setMachinePassword("jiné heslo");
    const QString path = file("own.kqb");
    QVERIFY(saveTo(path, device("31000003"), "{}"));
    QCOMPARE(Configuration::readFile(settings(), path, false, true), QByteArray("{}"));
    // A null value removes the setting, whereas the file stays encrypted under the earlier
    // password.
    setMachinePassword(QByteArray());
    QVERIFY(Configuration::readFile(settings(), path, false, true).isEmpty());
}

void TestConfigurationDatabase::infoOnlyArchiveYieldsNoData()
{
    const QString path = file("infoonly.kqb");
    QVERIFY(Configuration::writeInfoArchive(path, device("31000004"), sampleInstallation()));
    QCOMPARE(entryNames(path), QStringList{"info"});

    DeviceInfo record;
    Installation installation;
    // An empty result is no failure here: the archive has no data entry. The filled record and
    // installation are what sets this case apart from a damaged file, which leaves both empty.
    QVERIFY(Configuration::readFile(settings(), path, true, false, &record, &installation).isEmpty());
    // Its identity is intact: no question about deleting it.
    QVERIFY(m_dialogs->records().isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(record.serialNumber, QString("31000004"));
    QVERIFY(installation == sampleInstallation());

    // A default record is refused, and the refusal must not leave a file behind.
    QVERIFY(!Configuration::writeInfoArchive(file("notype.kqb"), DeviceInfo(), Installation()));
    QVERIFY(!QFile::exists(file("notype.kqb")));
}
