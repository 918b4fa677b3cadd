#include "configuration.h"
#include "databasearchive.h"
#include "modalanswerer.h"
#include "plainfileaccess.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <memory>

using core::Configuration;
using core::DatabaseArchive;
using testsupport::PlainFileAccess;
using Installation = core::InstalationInfoDialog::Installation;

namespace {

const QByteArray Password = "5809QTVK";
const QString QuestionText =
    QString::fromUtf8("Chybný databázový soubor, chcete jej smazat?\n"
                      "Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze.");
const QByteArray EarlierData = R"({"settings":{"name":{"_value":"Chata u lesa"},"delay":{"_value":30000}}})";

struct Entry
{
    QString name;
    QByteArray bytes;
    QByteArray password = Password;
    int method = Z_DEFLATED;
};
} // namespace
Q_DECLARE_METATYPE(Entry)
namespace {

// Writes an archive directly through the ZIP library, so that tests can make
// files the database code itself would never write.
void writeArchive(const QString& path, const QList<Entry>& entries)
{
    QuaZip zip(path);
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const Entry& e : entries) {
        QuaZipFile f(&zip);
        // bzip2 takes its level from 1 to 9.
        QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name),
                       e.password.isEmpty() ? nullptr : e.password.constData(), 0, e.method,
                       e.method == Z_DEFLATED ? Z_DEFAULT_COMPRESSION : 9));
        QCOMPARE(f.write(e.bytes), qint64(e.bytes.size()));
        f.close();
        QCOMPARE(f.getZipError(), ZIP_OK);
    }
    zip.close();
    QCOMPARE(zip.getZipError(), ZIP_OK);
}

QByteArray infoJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

QStringList entryNames(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void setMachinePassword(const QByteArray& password)
{
    QSettings machine(QSettings::IniFormat, QSettings::SystemScope, "Quorvalen", "Morvane");
    if (password.isNull())
        machine.remove(Configuration::PasswordKey);
    else
        machine.setValue(Configuration::PasswordKey, QString::fromUtf8(password));
    machine.sync();
}

DeviceInfo device(const QString& serial)
{
    DeviceInfo d;
    d.type = "KQ-31";
    d.serialNumber = serial;
    d.firmwareVersion = "1.08";
    d.hardwareVersion = "C";
    d.accessCode = "4321";
    d.vorx.rk = "RK" + serial;
    d.vorx.phone = "+420 700 " + serial;
    return d;
}

Installation sampleInstallation()
{
    Installation i;
    i.installerName = QString::fromUtf8("Zabezpečení s.r.o.");
    i.installerPhone = "+420 601 000 111";
    i.installerMail = "servis@example.cz";
    i.userName = QString::fromUtf8("Jan Novák");
    i.userPhone = "+420 602 000 222";
    i.userMail = "novak@example.cz";
    i.address = QString::fromUtf8("Dlouhá 12, Říčany");
    i.note = QString::fromUtf8("Ústředna ve sklepě\nklíč u souseda\n\n  odsazený řádek");
    return i;
}

// The file dialogs have an empty caption, so Qt titles them by their mode.
QString kind(const testsupport::ModalAnswerer::Record& r)
{
    if (r.className == "QMessageBox")
        return "question";
    if (r.className == "QFileDialog")
        return r.title == "Save As" ? "save" : r.title == "Open" ? "open" : "file dialog titled " + r.title;
    return r.className;
}

QString programPath(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestConfigurationDatabase : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<testsupport::ModalAnswerer> m_dialogs;

    QString file(const QString& name) const { return m_dir->filePath(name); }
    QSettings& settings() { return *m_settings; }
    QStringList registered()
    {
        m_settings->beginGroup("Configurations");
        QStringList keys = m_settings->allKeys();
        m_settings->endGroup();
        keys.sort();
        return keys;
    }
    // Saves a device through the save dialog into `path`, agreeing to replace an existing file.
    bool saveTo(const QString& path, DeviceInfo record, const QByteArray& data,
                const Installation& installation = Installation())
    {
        m_dialogs->chooseFile(path);
        if (QFileInfo::exists(path))
            m_dialogs->press(QMessageBox::Yes);
        return Configuration::save(settings(), record, QString::fromUtf8(data), installation, true);
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_settings.reset(
            new QSettings(QSettings::IniFormat, QSettings::UserScope, "Quorvalen/Morvane", "Morvane"));
        m_settings->clear();
        setMachinePassword(QByteArray());
        m_dialogs.reset(new testsupport::ModalAnswerer);
    }

    void cleanup()
    {
        // Every scripted answer used, and no dialog that the test did not expect.
        if (!QTest::currentTestFailed())
            QVERIFY2(m_dialogs->allAnswered(), qPrintable(m_dialogs->problems().join('\n')));
        m_dialogs.reset();
        m_settings.reset();
        m_dir.reset();
    }

    void saveThenReadGivesBackEverything()
    {
        DeviceInfo record = device("31000001");
        const Installation installation = sampleInstallation();
        const QString data = QString::fromUtf8(R"({"a":{"_value":"žluťoučký"}})");

        m_dialogs->chooseFile(file("unit"));
        QString pathOut;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(Configuration::save(settings(), record, data, installation, false, &pathOut));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // A name typed without extension gets ".kqb"; the dialog offered the database filter.
        const QString path = file("unit.kqb");
        QCOMPARE(pathOut, path);
        QCOMPARE(m_dialogs->records().size(), 1);
        QCOMPARE(kind(m_dialogs->records()[0]), QString("save"));
        QCOMPARE(m_dialogs->records()[0].nameFilters,
                 QStringList{QString::fromUtf8("Databáze Morvane(*.kqb)")});
        QCOMPARE(settings().value("lastConfigurationPath").toString(), m_dir->path());
        QCOMPARE(settings().value("Configurations/31000001").toString(), path);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"unit.kqb"});

        QStringList names = entryNames(path);
        QCOMPARE(names.size(), 2);
        QVERIFY(names.removeOne("info"));
        bool numeric = false;
        const qint64 stamp = names[0].toLongLong(&numeric);
        QVERIFY(numeric && names[0] == QString::number(stamp));
        QVERIFY(stamp >= before && stamp <= after);

        DeviceInfo read;
        Installation readInstallation;
        QCOMPARE(Configuration::readFile(settings(), path, false, true, &read, &readInstallation),
                 data.toUtf8());
        QCOMPARE(read.type, record.type);
        QCOMPARE(read.serialNumber, record.serialNumber);
        QCOMPARE(read.firmwareVersion, record.firmwareVersion);
        QCOMPARE(read.hardwareVersion, record.hardwareVersion);
        QCOMPARE(read.accessCode, record.accessCode);
        QCOMPARE(read.vorx.rk, record.vorx.rk);
        QCOMPARE(read.vorx.phone, record.vorx.phone);
        QVERIFY(readInstallation == installation);
        QCOMPARE(Configuration::readRawFile(path), fileBytes(path));
    }

    // Independent readers: Info-ZIP's unzip and Python's zipfile.
    void ourFilesOpenWithOtherReaders()
    {
        const QString unzip = programPath("unzip");
        const QString python = programPath("python3");
        if (unzip.isEmpty() || python.isEmpty())
            QSKIP("unzip or python3 not installed");

        const QByteArray data = QByteArray(R"({"big":")") + QByteArray(5000, 'x') + "\u00e9\"}";
        const QString path = file("other.kqb");
        QVERIFY(saveTo(path, device("31000002"), data, sampleInstallation()));
        QString dataEntry = entryNames(path).filter(QRegularExpression("^\\d+$")).value(0);
        QVERIFY(!dataEntry.isEmpty());

        QProcess p;
        p.start(unzip, {"-P", Password, "-p", path, dataEntry});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), data);

        p.start(unzip, {"-P", Password, "-p", path, "info"});
        QVERIFY(p.waitForFinished());
        const QJsonObject info = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(info.value("serial_number").toString(), QString("31000002"));
        QCOMPARE(info.value("configuration_version").toInt(), 1);
        QCOMPARE(
            info.value("installation").toObject().value("installation").toObject().value("note").toString(),
            sampleInstallation().note);

        p.start(unzip, {"-P", "not-the-password", "-t", path});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.exitCode() != 0);

        // Both entries deflated and encrypted.
        const char* script = "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "for i in z.infolist():\n"
                             "    print(i.filename, i.compress_type, i.flag_bits & 1, len(z.read(i, "
                             "pwd=sys.argv[2].encode())))\n";
        p.start(python, {"-c", script, path, Password});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("%1 8 1 %2").arg(dataEntry).arg(data.size()));
        QVERIFY(lines[1].startsWith("info 8 1 "));
    }

    // A database made by Info-ZIP's zip stands for files of earlier program versions.
    void readsFileWrittenByAnotherTool()
    {
        const QString path = file("earlier.kqb");
        QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), path));

        DeviceInfo record;
        record.type = "kept";
        Installation installation;
        QCOMPARE(Configuration::readFile(settings(), path, true, false, &record, &installation), EarlierData);
        QCOMPARE(record.type, QString("kept"));
        QCOMPARE(record.serialNumber, QString("31000777"));
        QCOMPARE(record.firmwareVersion, QString("1.07"));
        QCOMPARE(record.hardwareVersion, QString("B"));
        QCOMPARE(record.accessCode, QString("1234"));
        QCOMPARE(record.vorx.rk, QString("AB12CD34"));
        QCOMPARE(record.vorx.phone, QString("+420 603 000 333"));
        QCOMPARE(installation.note, QString::fromUtf8("Ústředna ve sklepě\nklíč u souseda"));
        QCOMPARE(installation.userName, QString::fromUtf8("Jan Novák"));
        QCOMPARE(registered(), QStringList{"31000777"});
        QCOMPARE(settings().value("Configurations/31000777").toString(), path);
        QVERIFY(m_dialogs->records().isEmpty());

        // Not registered when asked not to (imports).
        settings().remove("Configurations");
        QCOMPARE(Configuration::readFile(settings(), path, false, true), EarlierData);
        QVERIFY(registered().isEmpty());
    }

    void infoVariantsFillRecords_data()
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
        emptyVorx.insert("vorx", QJsonObject());
        QTest::newRow("empty vorx keeps code and phone") << emptyVorx << "oldRk"
                                                         << "oldPhone"
                                                         << "oldUser"
                                                         << "oldAddress" << QStringList{"500"};
        QJsonObject phoneOnly = base;
        phoneOnly.insert("vorx", QJsonObject{{"phone", "123"}});
        QTest::newRow("vorx with phone only clears the code") << phoneOnly << ""
                                                              << "123"
                                                              << "oldUser"
                                                              << "oldAddress" << QStringList{"500"};
        QJsonObject userOnly = base;
        userOnly.insert("installation", QJsonObject{{"user", QJsonObject{{"phone", "9"}}}});
        QTest::newRow("only the present installation parts overwrite") << userOnly << "oldRk"
                                                                       << "oldPhone"
                                                                       << ""
                                                                       << "oldAddress" << QStringList{"500"};
        QJsonObject numericSerial{{"serial_number", 500}, {"type", "KQ-31"}};
        QTest::newRow("serial not a string: read but not registered") << numericSerial << "oldRk"
                                                                      << "oldPhone"
                                                                      << "oldUser"
                                                                      << "oldAddress" << QStringList{};
    }

    void infoVariantsFillRecords()
    {
        QFETCH(QJsonObject, info);
        const QString path = file("variant.kqb");
        writeArchive(path, {{"1", "{}"}, {"info", infoJson(info)}});

        DeviceInfo record;
        record.vorx.rk = "oldRk";
        record.vorx.phone = "oldPhone";
        Installation installation;
        installation.userName = "oldUser";
        installation.address = "oldAddress";
        QCOMPARE(Configuration::readFile(settings(), path, true, false, &record, &installation),
                 QByteArray("{}"));
        QTEST(record.vorx.rk, "rk");
        QTEST(record.vorx.phone, "phone");
        QTEST(installation.userName, "userName");
        QTEST(installation.address, "address");
        QTEST(registered(), "registered");
        QCOMPARE(record.type, QString("KQ-31"));
    }

    void damagedFileQuietlyGivesNothing_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QByteArray>("plainBytes");

        const QByteArray goodInfo = infoJson({{"serial_number", "600"}, {"type", "KQ-31"}});
        QTest::newRow("not a zip") << QList<Entry>{} << QByteArray("PK\x03\x04 this is not an archive");
        QTest::newRow("empty file") << QList<Entry>{} << QByteArray("");
        QTest::newRow("no info") << QList<Entry>{{"1", "{}"}} << QByteArray();
        QTest::newRow("info not json") << QList<Entry>{{"1", "{}"}, {"info", "{serial"}} << QByteArray();
        QTest::newRow("info not an object") << QList<Entry>{{"1", "{}"}, {"info", "[1]"}} << QByteArray();
        QTest::newRow("no serial_number")
            << QList<Entry>{{"1", "{}"}, {"info", infoJson({{"type", "KQ-31"}})}} << QByteArray();
        QTest::newRow("other password")
            << QList<Entry>{{"1", "{}", "1234"}, {"info", goodInfo, "1234"}} << QByteArray();
        QTest::newRow("data under other password")
            << QList<Entry>{{"1", QByteArray(300, 'd'), "other"}, {"info", goodInfo}} << QByteArray();
    }

    void damagedFileQuietlyGivesNothing()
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
        QVERIFY(Configuration::readFile(settings(), path, true, true, &record, &installation).isEmpty());
        QVERIFY(QFile::exists(path));
        QVERIFY(m_dialogs->records().isEmpty());
        QVERIFY(registered().isEmpty());
        QCOMPARE(record.serialNumber, QString());
        QVERIFY(installation == Installation());
    }

    void damagedFileQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooseOther");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("kept");
        QTest::newRow("yes deletes") << int(QMessageBox::Yes) << false << QByteArray() << false;
        QTest::newRow("no, other file") << int(QMessageBox::No) << true << EarlierData << true;
        QTest::newRow("no, cancelled") << int(QMessageBox::No) << false << QByteArray() << true;
    }

    void damagedFileQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, chooseOther);
        const QString damaged = file("damaged.kqb");
        writeBytes(damaged, "garbage");
        const QString other = file("earlier.kqb");
        QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), other));

        m_dialogs->press(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::No && chooseOther)
            m_dialogs->chooseFile(other);
        else if (answer == QMessageBox::No)
            m_dialogs->reject();
        DeviceInfo record;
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
        QCOMPARE(registered(), chooseOther ? QStringList{"31000777"} : QStringList{});
    }

    // Only a damaged archive may be deleted: neither a file that cannot be
    // opened nor a sound archive under another password is offered for it.
    void intactFileIsNeverOfferedForDeletion_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("text");

        const QString passwordText = QString::fromUtf8(
            "Heslo databáze neodpovídá souboru %1.\nSoubor byl uložen s jiným heslem, než určuje nastavení "
            "„databasePassword“.");
        const QByteArray info = infoJson({{"serial_number", "602"}, {"type", "KQ-31"}});
        QTest::newRow("no read permission") << QList<Entry>{{"1", "{}"}, {"info", info}} << true
                                            << QString::fromUtf8("Soubor nelze přečíst %1");
        QTest::newRow("other password")
            << QList<Entry>{{"1", QByteArray(300, 'd'), "jiné"}, {"info", info, "jiné"}} << false
            << passwordText;
        QTest::newRow("info only, other password")
            << QList<Entry>{{"info", info, "jiné"}} << false << passwordText;
        QTest::newRow("stored entries, other password")
            << QList<Entry>{{"1", "{}", "jiné", 0}, {"info", info, "jiné", 0}} << false << passwordText;
    }

    void intactFileIsNeverOfferedForDeletion()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, unreadable);
        QFETCH(QString, text);
        const QString path = file("intact.kqb");
        writeArchive(path, entries);
        const QByteArray before = fileBytes(path);
        if (unreadable)
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

        m_dialogs->accept();
        QByteArray data;
        DeviceInfo record;
        {
            PlainFileAccess plain;
            if (unreadable)
                QVERIFY2(!QFile(path).open(QIODevice::ReadOnly),
                         "readable all the same: the test proves nothing");
            data = Configuration::readFile(settings(), path, true, false, &record, nullptr);
        }
        QVERIFY(data.isEmpty());
        QCOMPARE(record.serialNumber, QString());
        QCOMPARE(m_dialogs->records().size(), 1);
        const auto& box = m_dialogs->records()[0];
        QCOMPARE(box.className, QString("QMessageBox"));
        QCOMPARE(box.title, QString("Chyba"));
        QCOMPARE(box.text, text.arg(path));
        QCOMPARE(box.buttons, QStringList{"OK"});
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(fileBytes(path), before);
        QVERIFY(registered().isEmpty());
    }

    // A database is refused as damaged when an entry is larger than its limit or
    // uses a method other than stored or deflate.
    void entrySizeAndMethodAreBounded_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("accepted");

        const QByteArray info = infoJson({{"serial_number", "603"}, {"type", "KQ-31"}});
        // Valid JSON of exactly `size` bytes, so that only the size decides.
        const auto infoOfSize = [&info](qint64 size) {
            QByteArray padded = info;
            padded.insert(1, QByteArray(int(size - info.size()), ' '));
            return padded;
        };
        const QByteArray maxData(int(DatabaseArchive::MaxDataSize), 'x');
        QTest::newRow("info at its limit")
            << QList<Entry>{{"1", "{}"}, {"info", infoOfSize(DatabaseArchive::MaxInfoSize)}} << true;
        QTest::newRow("info above its limit")
            << QList<Entry>{{"1", "{}"}, {"info", infoOfSize(DatabaseArchive::MaxInfoSize + 1)}} << false;
        QTest::newRow("data at its limit") << QList<Entry>{{"1", maxData}, {"info", info}} << true;
        QTest::newRow("data above its limit") << QList<Entry>{{"1", maxData + 'x'}, {"info", info}} << false;
        QTest::newRow("stored") << QList<Entry>{{"1", "{}", Password, 0}, {"info", info, Password, 0}}
                                << true;
        QTest::newRow("bzip2 data") << QList<Entry>{{"1", "{}", Password, 12}, {"info", info}} << false;
        QTest::newRow("bzip2 info") << QList<Entry>{{"1", "{}"}, {"info", info, Password, 12}} << false;
    }

    void entrySizeAndMethodAreBounded()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, accepted);
        const QString path = file("bounded.kqb");
        writeArchive(path, entries);

        DeviceInfo record;
        const QByteArray data = Configuration::readFile(settings(), path, false, true, &record, nullptr);
        QCOMPARE(data.size(), accepted ? entries[0].bytes.size() : 0);
        QCOMPARE(record.serialNumber, accepted ? QString("603") : QString());
        // Refused as damage: offered for deletion when not quiet.
        if (!accepted) {
            m_dialogs->press(QMessageBox::No).reject();
            QVERIFY(Configuration::readFile(settings(), path, false, false).isEmpty());
            QCOMPARE(m_dialogs->records().value(0).text, QuestionText);
        }
    }

    // Traditional ZIP encryption lets some wrong passwords through its one-byte
    // check, and the inflater then now and then ends cleanly on a few garbage bytes.
    static bool slipsThrough(const QString& path, const QString& entry, const QByteArray& password)
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
            return false;
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly, password.constData()))
            return false;
        f.readAll();
        const bool clean = f.getZipError() == UNZ_OK;
        f.close();
        return clean && f.getZipError() == UNZ_OK;
    }

    void wrongPasswordNeverYieldsData()
    {
        const QString path = file("earlier.kqb");
        QVERIFY(QFile::copy(testsupport::fixturePath("core-database/earlier.kqb"), path));

        // The fixture is fixed, so the same wrong passwords get through every run.
        QList<QByteArray> slipping;
        for (int n = 0; n < 30000 && slipping.size() < 4; ++n) {
            const QByteArray candidate = "wrong" + QByteArray::number(n);
            if (slipsThrough(path, "info", candidate))
                slipping.append(candidate);
        }
        QVERIFY2(!slipping.isEmpty(),
                 "no wrong password got through the library: the check below proves nothing");
        for (const QByteArray& candidate : qAsConst(slipping)) {
            setMachinePassword(candidate);
            DeviceInfo record;
            QVERIFY(Configuration::readFile(settings(), path, true, true, &record, nullptr).isEmpty());
            QCOMPARE(record.serialNumber, QString());
        }
        QVERIFY(registered().isEmpty());
        // Not taken for damage either: no offer to delete the file.
        m_dialogs->accept();
        QVERIFY(Configuration::readFile(settings(), path, true, false).isEmpty());
        QCOMPARE(m_dialogs->records().value(0).title, QString("Chyba"));
        QVERIFY(QFile::exists(path));

        // The setting is what the reader uses: the right value opens the file again.
        setMachinePassword(Password);
        QCOMPARE(Configuration::readFile(settings(), path, false, true), EarlierData);
    }

    // The opaque data entry has no JSON check of its own to stop garbage: a data
    // entry that slips through under the database password must still be refused.
    void garbledDataEntryIsRefused()
    {
        const QString path = file("slip.kqb");
        const QByteArray info = infoJson({{"serial_number", "601"}, {"type", "KQ-31"}});
        const QByteArray data = R"({"settings":{"name":{"_value":"Chata"}}})";
        bool found = false;
        for (int n = 0; n < 20000 && !found; ++n) {
            writeArchive(path, {{"1", data, "other" + QByteArray::number(n)}, {"info", info}});
            found = slipsThrough(path, "1", Password);
        }
        QVERIFY2(found, "no data entry got through the library: the check below proves nothing");
        DeviceInfo record;
        QVERIFY(Configuration::readFile(settings(), path, true, true, &record, nullptr).isEmpty());
        QVERIFY(registered().isEmpty());
    }

    void databaseUnderConfiguredPassword()
    {
        setMachinePassword("jiné heslo");
        const QString path = file("own.kqb");
        QVERIFY(saveTo(path, device("31000003"), "{}"));
        QCOMPARE(Configuration::readFile(settings(), path, false, true), QByteArray("{}"));
        setMachinePassword(QByteArray());
        QVERIFY(Configuration::readFile(settings(), path, false, true).isEmpty());
    }

    void infoOnlyArchiveYieldsNoData()
    {
        const QString path = file("infoonly.kqb");
        QVERIFY(Configuration::writeInfoArchive(path, device("31000004"), sampleInstallation()));
        QCOMPARE(entryNames(path), QStringList{"info"});

        DeviceInfo record;
        Installation installation;
        QVERIFY(Configuration::readFile(settings(), path, true, false, &record, &installation).isEmpty());
        // Its identity is intact: no question about deleting it.
        QVERIFY(m_dialogs->records().isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(record.serialNumber, QString("31000004"));
        QVERIFY(installation == sampleInstallation());

        QVERIFY(!Configuration::writeInfoArchive(file("notype.kqb"), DeviceInfo(), Installation()));
        QVERIFY(!QFile::exists(file("notype.kqb")));
    }

    // A save writes under a name of its own beside the database: a user's files
    // named like the database with a suffix stay as they are.
    void saveLeavesNeighboursAlone()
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

    void saveIntoReadOnlyFolderFails()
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
    void saveCutByFileSizeLimit()
    {
        const QString helper = QCoreApplication::applicationDirPath() + "/database_save_child";
        QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
        const QString path = file("limit.kqb");
        QVERIFY(saveTo(path, device("31000008"), "{\"v\":1}"));
        settings().sync();
        const QByteArray old = fileBytes(path);
        const QString systemFolder =
            QFileInfo(
                QSettings(QSettings::IniFormat, QSettings::SystemScope, "Quorvalen", "Morvane").fileName())
                .dir()
                .absolutePath()
                .section('/', 0, -2);
        QString data = "{";
        for (int i = 0; i < 200; ++i)
            data += QString("\"k%1\":{\"_value\":%2},").arg(i).arg(i * 7919 % 1000);
        data += "\"end\":{}}";
        const auto saveUnder = [&](qint64 limit) {
            QProcess child;
            child.start(helper,
                        {settings().fileName(), systemFolder, "31000008", data, QString::number(limit)});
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

    void saveAsksForPathOnlyWhenNeeded_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("deleteRegistered");
        QTest::addColumn<bool>("asks");
        QTest::newRow("registered file exists") << false << false << false;
        QTest::newRow("save as") << true << false << true;
        QTest::newRow("registered file deleted") << false << true << true;
    }

    void saveAsksForPathOnlyWhenNeeded()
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
                 asks ? (deleteRegistered ? QByteArray() : QByteArray("{\"v\":1}"))
                      : QByteArray("{\"v\":2}"));
        if (asks)
            QCOMPARE(kind(m_dialogs->records()[0]), QString("save"));
    }

    void saveKeepsKnownRemoteAccess()
    {
        const QString path = file("remote.kqb");
        QVERIFY(saveTo(path, device("800"), "{}"));

        DeviceInfo record = device("800");
        record.vorx.rk.clear();
        record.vorx.phone = "+420 999";
        QVERIFY(Configuration::save(settings(), record, "{}", Installation(), false));
        QCOMPARE(record.vorx.rk, QString("RK800"));
        QCOMPARE(record.vorx.phone, QString("+420 999"));

        DeviceInfo read;
        Configuration::readFile(settings(), path, false, true, &read);
        QCOMPARE(read.vorx.rk, QString("RK800"));
        QCOMPARE(read.vorx.phone, QString("+420 999"));
    }

    // Another device's database is replaced only when the user agrees.
    void saveAsAsksBeforeReplacing()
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

    void registryKeepsFiveDevices()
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

    void loadBySerial()
    {
        const QString path = file("lookup.kqb");
        QVERIFY(saveTo(path, device("901"), "{\"x\":1}"));
        m_dialogs.reset(new testsupport::ModalAnswerer);

        QString pathOut = "untouched";
        QVERIFY(Configuration::loadBySerial(settings(), DeviceInfo(), false, &pathOut).isEmpty());
        QCOMPARE(pathOut, QString("untouched"));

        QCOMPARE(Configuration::loadBySerial(settings(), device("901"), true, &pathOut),
                 QByteArray("{\"x\":1}"));
        QCOMPARE(pathOut, path);

        // A registered file that disappeared drops its registration.
        QVERIFY(QFile::remove(path));
        QVERIFY(Configuration::loadBySerial(settings(), device("901"), false, &pathOut).isEmpty());
        QCOMPARE(pathOut, path);
        QVERIFY(registered().isEmpty());
        QVERIFY(m_dialogs->records().isEmpty());
    }

    void choosePathOffersFiltersAndRemembersFolder()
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
        QCOMPARE(
            m_dialogs->records()[0].nameFilters,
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
    void saveAsOnAFreshAccountStartsInARealFolder()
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

    void readRawFile()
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
};

MORVANE_TEST_MAIN(TestConfigurationDatabase)
#include "tst_configurationdatabase.moc"
