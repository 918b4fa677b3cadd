#pragma once

#include "deviceinfo.h"
#include "instalationinfodialog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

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

    // What a save replaced: enough to put the configuration back when the unit did not take it.
    struct Previous
    {
        QString path;         // empty: nothing was written
        bool existed = false; // a readable database was at `path`
        QString dataName;     // its data entry ("" when it held "info" alone)
        QByteArray info;
        QByteArray data;
        QByteArray file;      // the whole file as it was
        QVariantMap registry; // the group "Configurations" before the save
    };

    // Writes the database of the record's device. Asks for a file when saveAs is
    // set or no existing file is registered for the serial number. A file that
    // exists but cannot be read (another password, damage) is never replaced: the
    // user is told and offered another file. The previous file is replaced only by
    // a complete file that reads back; on false it is untouched and nothing is left
    // beside it. `previous` (when given) receives what was replaced. `beforeWrite` (when given)
    // learns what is about to be replaced once the file is chosen; false from it writes nothing.
    static bool save(QSettings& settings, DeviceInfo& record, const QString& data,
                     const Installation& installation, bool saveAs, QString* pathOut = nullptr,
                     Previous* previous = nullptr,
                     const std::function<bool(const Previous&)>& beforeWrite = {});
    // Puts back the configuration a save replaced (or removes the file it created). When the file
    // held the same unit, the remote access and the installation record that save stored stay:
    // they concern the database, not the unit. A file of another unit goes back exactly as it was.
    // False when the file could not be put back or removed: it still holds what the save wrote.
    static bool restore(QSettings& settings, const Previous& previous);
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
