#pragma once

#include "deviceinfo.h"
#include "instalationinfodialog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>

class QSettings;

namespace core {

// Configuration database files ("*.kqb"): a ZIP archive with an "info" entry (the
// device's identity and installation record) and one data entry (the configuration
// JSON), both encrypted with the database password. The per-user settings map each
// serial number to its file in the group "Configurations". GUI thread only.
//
// The ZIP encryption only keeps the file format readable by earlier versions; it
// protects nothing, the password being a fixed, widely shipped value.
class Configuration
{
    Q_DECLARE_TR_FUNCTIONS(core::Configuration)

public:
    using Installation = InstalationInfoDialog::Installation;

    // Machine-wide setting (system scope, organisation "Quorvalen", application
    // "Morvane") that overrides the database password.
    static const char* const PasswordKey;
    static const char* const DefaultPassword;

    // A save's new database content, prepared before the unit is written and held aside until
    // it is true: nothing of it is where the database is read from before writeRecord().
    struct Record
    {
        QString path;   // the database file it replaces or creates
        QString serial; // registered to `path` once written; empty: no registration
        QByteArray info;
        QString dataName;
        QByteArray data;
    };

    // Every step of a save before the write: asks for a file when saveAs is set or no existing
    // file is registered for the serial number; a file that exists but cannot be read (another
    // password, damage) is never replaced: the user is told and offered another file. Takes the
    // remote-access code and phone the file knows when the record lacks them. Writes nothing.
    // False when no file was chosen. `pathOut` (when given) receives the chosen file.
    static bool prepareSave(QSettings& settings, DeviceInfo& record, const QString& data,
                            const Installation& installation, bool saveAs, Record* out,
                            QString* pathOut = nullptr);
    // Puts the record in place at once (the previous file is replaced only by a complete file
    // that reads back; on false it is untouched), then registers it and syncs the settings.
    static bool writeRecord(QSettings& settings, const Record& record);
    // prepareSave() and writeRecord() in one step.
    static bool save(QSettings& settings, DeviceInfo& record, const QString& data,
                     const Installation& installation, bool saveAs, QString* pathOut = nullptr);
    // Creates (replaces) an archive holding only the "info" entry.
    static bool writeInfoArchive(const QString& path, const DeviceInfo& record,
                                 const Installation& installation);
    // Configuration JSON of the database registered for the record's serial number.
    static QByteArray loadBySerial(QSettings& settings, const DeviceInfo& record, bool quiet,
                                   QString* pathOut = nullptr, QSet<QString>* passwordTold = nullptr);
    // Configuration JSON of a database file; empty on any failure. Fills the
    // records (when given) from the file's "info". `toldUser` (when given) says whether a
    // failure was already put to the user in a box. `passwordTold` (when given): the files whose
    // password mismatch the user was already told of; they are not told again, a newly told one
    // is added.
    static QByteArray readFile(QSettings& settings, QString path, bool registerPath, bool quiet,
                               DeviceInfo* record = nullptr, Installation* installation = nullptr,
                               bool* toldUser = nullptr, QSet<QString>* passwordTold = nullptr);
    // Whole content of any file; empty when it cannot be read or is larger than
    // a database's data entry may be.
    static QByteArray readRawFile(const QString& path);
    // Open-file dialog for a database. `filters` in: extra name filters (";;"
    // separated); out: the filter the user selected.
    static QString choosePath(QSettings& settings, QString* filters = nullptr);

    // The database password: the machine-wide setting, else the default.
    static QByteArray password();

private:
    static QString startFolder(QSettings& settings);
    static void rememberFolder(QSettings& settings, const QString& path);
    static void updateRegistry(QSettings& settings, const QString& serial, const QString& path);
    static void warn(const QString& text);
    static bool askDeleteDamaged();
    // A database that exists but cannot be read: true when the user wants another file.
    static bool askSaveElsewhere(const QString& path);
};

} // namespace core
