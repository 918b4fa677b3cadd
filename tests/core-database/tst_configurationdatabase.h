/*
 * Builds the ground the suite's tests share: archives and raw files written straight to disk,
 * sample devices and installations, and readers that turn archives, folders and dialog records
 * into comparable values. A test puts its input into the folder held by m_dir, queues its answers
 * in m_dialogs, calls Configuration, then compares the returned bytes, the registered serial
 * numbers and the recorded dialogs. Answers must be queued before the call that opens the dialog.
 * The helpers dereference the three pointers without a check, so these must be set before a helper
 * is used.
 */
#pragma once

// The configuration database suite: one test class over several files, each of one area.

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
#include <memory>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using core::Configuration;
using core::DatabaseArchive;
using testsupport::PlainFileAccess;
using Installation = core::InstalationInfoDialog::Installation;

namespace configurationdatabasetest {

inline const QByteArray Password = "5809QTVK";
inline const QString QuestionText =
    QString::fromUtf8("Chybný databázový soubor, chcete jej smazat?\n"
                      "Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze.");
// Compared byte for byte with what earlier.kqb yields, so spacing and key order must match that
// fixture.
inline const QByteArray EarlierData =
    R"({"settings":{"name":{"_value":"Chata u lesa"},"delay":{"_value":30000}}})";

// Tests fill this by position, so the field order matters: {"1", "{}"} takes the default password
// and deflate, while {"1", "{}", Password, 0} is stored.
struct Entry
{
    QString name;
    QByteArray bytes;
    // An empty password writes the entry unencrypted, because writeArchive then passes a null
    // pointer to the library.
    QByteArray password = Password;
    int method = Z_DEFLATED;
};
} // namespace configurationdatabasetest
// The macro must stand in the global namespace, which is why the namespace closes and reopens
// around it. It lets QList<Entry> serve as a test data column.
Q_DECLARE_METATYPE(configurationdatabasetest::Entry)
namespace configurationdatabasetest {

// Writes an archive directly through the ZIP library, so that tests can make
// files the database code itself would never write.
inline void writeArchive(const QString& path, const QList<Entry>& entries)
{
    QuaZip zip(path);
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
    // runs on. mdCreate replaces an archive already at the path.
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const Entry& e : entries) {
        QuaZipFile f(&zip);
        // bzip2 takes its level from 1 to 9.
        QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name),
                       e.password.isEmpty() ? nullptr : e.password.constData(), 0, e.method,
                       e.method == Z_DEFLATED ? Z_DEFAULT_COMPRESSION : 9));
        QCOMPARE(f.write(e.bytes), qint64(e.bytes.size()));
        f.close();
        // Closing finishes the entry, so its final error code can be read only afterwards; the
        // same holds for the whole archive below.
        QCOMPARE(f.getZipError(), ZIP_OK);
    }
    zip.close();
    QCOMPARE(zip.getZipError(), ZIP_OK);
}

inline QByteArray infoJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

inline QStringList entryNames(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

// A file that cannot be opened gives the same empty result as an empty one, so restore read
// permission before comparing contents.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline void setMachinePassword(const QByteArray& password)
{
    QSettings machine(QSettings::IniFormat, QSettings::SystemScope, "Quorvalen", "Morvane");
    // Null and empty differ here: QByteArray() removes the key, while an empty but non-null value
    // would be stored as an empty string.
    if (password.isNull())
        machine.remove(Configuration::PasswordKey);
    else
        machine.setValue(Configuration::PasswordKey, QString::fromUtf8(password));
    machine.sync();
}

inline DeviceInfo device(const QString& serial)
{
    DeviceInfo d;
    d.type = "KQ-31";
    d.serialNumber = serial;
    d.firmwareVersion = "1.08";
    d.hardwareVersion = "C";
    d.accessCode = "4321";
    // Code and phone follow from the serial number, so a test can tell whose values were kept:
    // device("800") gets "RK800" and "+420 700 800".
    d.vorx.rk = "RK" + serial;
    d.vorx.phone = "+420 700 " + serial;
    return d;
}

inline Installation sampleInstallation()
{
    Installation i;
    i.installerName = QString::fromUtf8("Zabezpečení s.r.o.");
    i.installerPhone = "+420 601 000 111";
    i.installerMail = "servis@example.cz";
    i.userName = QString::fromUtf8("Jan Novák");
    i.userPhone = "+420 602 000 222";
    i.userMail = "novak@example.cz";
    i.address = QString::fromUtf8("Dlouhá 12, Říčany");
    // Line breaks, a blank line, leading spaces and accented letters all have to survive a write
    // and a read.
    i.note = QString::fromUtf8("Ústředna ve sklepě\nklíč u souseda\n\n  odsazený řádek");
    return i;
}

// The file dialogs have an empty caption, so Qt titles them by their mode.
inline QString kind(const testsupport::ModalAnswerer::Record& r)
{
    if (r.className == "QMessageBox")
        return "question";
    if (r.className == "QFileDialog")
        return r.title == "Save As" ? "save" : r.title == "Open" ? "open" : "file dialog titled " + r.title;
    return r.className;
}

inline QString programPath(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

inline QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries are included so that a leftover temporary file shows up too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace configurationdatabasetest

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
        // The group must be closed again, or later lookups through the same settings object would
        // be resolved inside it.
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
        // Answers are queued in the order the dialogs appear: the path first, then consent if the
        // file exists.
        m_dialogs->chooseFile(path);
        if (QFileInfo::exists(path))
            m_dialogs->press(QMessageBox::Yes);
        // The final true forces the save dialog even for a registered device, so the queued path
        // is used.
        return Configuration::save(settings(), record, QString::fromUtf8(data), installation, true);
    }

private slots:
    void init();
    void cleanup();
    void saveThenReadGivesBackEverything();
    void ourFilesOpenWithOtherReaders();
    void readsFileWrittenByAnotherTool();
    void infoVariantsFillRecords_data();
    void infoVariantsFillRecords();
    void damagedFileQuietlyGivesNothing_data();
    void damagedFileQuietlyGivesNothing();
    void damagedFileQuestion_data();
    void damagedFileQuestion();
    void intactFileIsNeverOfferedForDeletion_data();
    void intactFileIsNeverOfferedForDeletion();
    void entrySizeAndMethodAreBounded_data();
    void entrySizeAndMethodAreBounded();
    // Qt Test runs only slots that return void and take no arguments, so this helper is not run as
    // a test.
    static bool slipsThrough(const QString& path, const QString& entry, const QByteArray& password);
    void wrongPasswordNeverYieldsData();
    void garbledDataEntryIsRefused();
    void databaseUnderConfiguredPassword();
    void infoOnlyArchiveYieldsNoData();
    void saveLeavesNeighboursAlone();
    void saveIntoReadOnlyFolderFails();
    void saveCutByFileSizeLimit();
    void saveAsksForPathOnlyWhenNeeded_data();
    void saveAsksForPathOnlyWhenNeeded();
    void saveKeepsKnownRemoteAccess_data();
    void saveKeepsKnownRemoteAccess();
    void saveAsAsksBeforeReplacing();
    void saveNeverReplacesAnUnreadableDatabase_data();
    void saveNeverReplacesAnUnreadableDatabase();
    void registryKeepsFiveDevices();
    void loadBySerial();
    void choosePathOffersFiltersAndRemembersFolder();
    void saveAsOnAFreshAccountStartsInARealFolder();
    void readRawFile();
};
