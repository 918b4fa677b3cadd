/*
 * Saves and loads a unit's configuration as a password-protected archive of an info JSON object
 * and a data text, with the dialogs this needs. A save has two halves: prepareSave() settles the
 * target and the content, then writeRecord() writes the file and registers it. A load goes through
 * readFile(), directly or from loadBySerial(), which looks the path up by serial number. The
 * QSettings object passed in links the two directions: it maps serial numbers to paths and holds
 * the last used folder. prepareSave() refuses a target that exists but cannot be read, and
 * readFile() deletes a damaged one only after the user agrees.
 */
#include "configuration.h"

#include "databasearchive.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace core {

const char* const Configuration::PasswordKey = "databasePassword";
const char* const Configuration::DefaultPassword = "5809QTVK";

namespace {

const QString RegistryGroup = QStringLiteral("Configurations");
const QString LastPathKey = QStringLiteral("lastConfigurationPath");

// A missing key and a value of another JSON type both give an empty string, so a serial number
// stored as a JSON number counts as absent.
QString stringValue(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// Fields the record already has win over the file's. The vorx pair is different: a non-empty vorx
// object replaces both rk and phone, so one holding just a phone leaves rk empty. An empty or
// absent vorx object changes nothing.
void fillRecord(const QJsonObject& info, DeviceInfo* record)
{
    const auto takeIfEmpty = [&info](QString& field, const char* key) {
        if (field.isEmpty())
            field = stringValue(info, key);
    };
    takeIfEmpty(record->serialNumber, "serial_number");
    takeIfEmpty(record->type, "type");
    takeIfEmpty(record->firmwareVersion, "firmware_version");
    takeIfEmpty(record->hardwareVersion, "hardware_version");
    takeIfEmpty(record->accessCode, "access_code");
    const QJsonObject vorx = info.value(QLatin1String("vorx")).toObject();
    if (!vorx.isEmpty()) {
        record->vorx.rk = stringValue(vorx, "rk");
        record->vorx.phone = stringValue(vorx, "phone");
    }
}

// A group found in the file replaces all its fields, while an absent group leaves them alone. The
// inner "installation" key sits inside the outer one of the same name and holds the address and
// the note.
void fillInstallation(const QJsonObject& info, Configuration::Installation* installation)
{
    if (!info.contains(QLatin1String("installation")))
        return;
    const QJsonObject all = info.value(QLatin1String("installation")).toObject();
    if (all.contains(QLatin1String("installer"))) {
        const QJsonObject o = all.value(QLatin1String("installer")).toObject();
        installation->installerName = stringValue(o, "name");
        installation->installerPhone = stringValue(o, "phone");
        installation->installerMail = stringValue(o, "mail");
    }
    if (all.contains(QLatin1String("user"))) {
        const QJsonObject o = all.value(QLatin1String("user")).toObject();
        installation->userName = stringValue(o, "name");
        installation->userPhone = stringValue(o, "phone");
        installation->userMail = stringValue(o, "mail");
    }
    if (all.contains(QLatin1String("installation"))) {
        const QJsonObject o = all.value(QLatin1String("installation")).toObject();
        installation->address = stringValue(o, "address");
        installation->note = stringValue(o, "note");
    }
}

// Counterpart of fillRecord() and fillInstallation(), so the key names have to match theirs. Empty
// vorx values are left out; the other fields are written even when empty.
QJsonObject infoObject(const DeviceInfo& record, const Configuration::Installation& i)
{
    QJsonObject vorx;
    if (!record.vorx.phone.isEmpty())
        vorx.insert(QStringLiteral("phone"), record.vorx.phone);
    if (!record.vorx.rk.isEmpty())
        vorx.insert(QStringLiteral("rk"), record.vorx.rk);

    QJsonObject installer{{QStringLiteral("name"), i.installerName},
                          {QStringLiteral("phone"), i.installerPhone},
                          {QStringLiteral("mail"), i.installerMail}};
    QJsonObject user{{QStringLiteral("name"), i.userName},
                     {QStringLiteral("phone"), i.userPhone},
                     {QStringLiteral("mail"), i.userMail}};
    QJsonObject place{{QStringLiteral("address"), i.address}, {QStringLiteral("note"), i.note}};

    QJsonObject info;
    info.insert(QStringLiteral("type"), record.type);
    info.insert(QStringLiteral("serial_number"), record.serialNumber);
    info.insert(QStringLiteral("firmware_version"), record.firmwareVersion);
    info.insert(QStringLiteral("hardware_version"), record.hardwareVersion);
    info.insert(QStringLiteral("configuration_version"), 1);
    info.insert(QStringLiteral("access_code"), record.accessCode);
    info.insert(QStringLiteral("vorx"), vorx);
    info.insert(QStringLiteral("installation"), QJsonObject{{QStringLiteral("installer"), installer},
                                                            {QStringLiteral("user"), user},
                                                            {QStringLiteral("installation"), place}});
    return info;
}

// Reads "info" and the data entry, and checks "info". On failure the log carries the failing step.
DatabaseArchive::Status readArchive(const QString& path, QJsonObject* info, QByteArray* data)
{
    DatabaseArchive::Content content;
    const DatabaseArchive::Status status =
        DatabaseArchive::readFile(path, Configuration::password(), &content);
    if (status != DatabaseArchive::Status::Complete && status != DatabaseArchive::Status::InfoOnly)
        return status;
    QJsonParseError parseError;
    // Info that is not a JSON object with a serial_number is reported as Damaged, the status for
    // which readFile() offers to delete the file. *data is assigned only once these checks have
    // passed.
    const QJsonDocument doc = QJsonDocument::fromJson(content.info, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Json parsing error: " << parseError.errorString() << parseError.error;
        return DatabaseArchive::Status::Damaged;
    }
    if (!doc.isObject()) {
        qDebug() << "Json is not an object";
        return DatabaseArchive::Status::Damaged;
    }
    *info = doc.object();
    if (!info->contains(QLatin1String("serial_number"))) {
        qDebug() << "Unable to parse info file";
        return DatabaseArchive::Status::Damaged;
    }
    *data = content.data;
    return status;
}

// The archive a save would replace, with its "info" checked like a reader's.
DatabaseArchive::Status readForSave(const QString& path, DatabaseArchive::Content* content)
{
    const DatabaseArchive::Status status =
        DatabaseArchive::readFile(path, Configuration::password(), content);
    if (status != DatabaseArchive::Status::Complete && status != DatabaseArchive::Status::InfoOnly)
        return status;
    // Parse errors need no separate test: fromJson() then returns a null document, for which
    // isObject() is false. The Damaged status makes prepareSave() refuse the target.
    const QJsonDocument doc = QJsonDocument::fromJson(content->info);
    if (!doc.isObject() || !doc.object().contains(QLatin1String("serial_number")))
        return DatabaseArchive::Status::Damaged;
    return status;
}

} // namespace

// Looked up in the system-wide INI settings on each call, with DefaultPassword as the fallback
// when the key is absent. Reading and writing share it, so archives written before a change of the
// setting no longer match it.
QByteArray Configuration::password()
{
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalen"),
                            QStringLiteral("Morvane"));
    return machine.value(QLatin1String(PasswordKey), QString::fromLatin1(DefaultPassword))
        .toString()
        .toUtf8();
}

// Writes an archive with the info object and sets no data entry. Unlike prepareSave(), it does not
// look at a file already at path, so the choice of a target that may be written is the caller's.
bool Configuration::writeInfoArchive(const QString& path, const DeviceInfo& record,
                                     const Installation& installation)
{
    if (record.type.isEmpty()) {
        qDebug() << "Device type is empty!";
        return false;
    }
    DatabaseArchive::Content content;
    content.info = QJsonDocument(infoObject(record, installation)).toJson();
    return DatabaseArchive::writeFile(path, content, password());
}

// Decides where and what to save but writes no archive: it fills *out for writeRecord(). It
// returns false when the user cancels a dialog. record can change as well, since a missing rk or
// phone is taken from the file about to be replaced. *pathOut is set only once a target is
// settled.
bool Configuration::prepareSave(QSettings& settings, DeviceInfo& record, const QString& data,
                                const Installation& installation, bool saveAs, Record* out, QString* pathOut)
{
    qDebug() << Q_FUNC_INFO;
    const QString serial = record.serialNumber;
    // Without a serial number there is nothing to look up, so the path stays empty and the dialog
    // opens.
    QString path = serial.isEmpty() ? QString() : settings.value(RegistryGroup + '/' + serial).toString();

    bool ask = saveAs || path.isEmpty() || !QFileInfo::exists(path);
    DatabaseArchive::Content old;
    for (;;) {
        if (ask) {
            QFileDialog dialog(QApplication::activeWindow(), QString(), startFolder(settings),
                               tr("Databáze Morvane") + QStringLiteral("(*.kqb)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // An existing file is replaced only after the dialog's own question: it may hold another device.
            dialog.setOptions(QFileDialog::DontUseNativeDialog);
            // Like the platform's own save dialog, a name typed without extension gets ".kqb".
            dialog.setDefaultSuffix(QStringLiteral("kqb"));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().value(0).isEmpty())
                return false;
            path = dialog.selectedFiles().value(0);
            rememberFolder(settings, path);
        }
        // Reset in each round, so that nothing from a refused file reaches the merge below.
        old = DatabaseArchive::Content();
        const DatabaseArchive::Status status = readForSave(path, &old);
        // Missing also ends the loop: a new file replaces nothing.
        if (status == DatabaseArchive::Status::Complete || status == DatabaseArchive::Status::InfoOnly ||
            status == DatabaseArchive::Status::Missing)
            break;
        // Written under another password, or damaged: what it holds (other configurations, the remote
        // access, the installation record) is unknown, so a save never replaces it.
        qDebug() << "Database cannot be read, not replaced" << path;
        if (!askSaveElsewhere(path))
            return false;
        // The path just tried was refused, so the next round opens the dialog even if the save
        // began with a registered path.
        ask = true;
    }
    if (pathOut)
        *pathOut = path;

    // Keep the remote-access code and phone the file already knows when the record lacks them.
    if (!old.info.isEmpty() && (record.vorx.rk.isEmpty() || record.vorx.phone.isEmpty())) {
        // Starts empty, so fillRecord() takes its values from the file. An old archive whose
        // serial number is empty or not a string contributes nothing.
        DeviceInfo known;
        fillRecord(QJsonDocument::fromJson(old.info).object(), &known);
        if (!known.serialNumber.isEmpty() && known.serialNumber != record.serialNumber) {
            // Another unit's remote access would lead a remote connect from this record to that unit.
            qDebug() << "Serial number of current configuration does not match new one!";
        } else if (!known.serialNumber.isEmpty()) {
            // rk and phone are filled one by one: a record with its own phone gets only the rk.
            if (record.vorx.rk.isEmpty() && !known.vorx.rk.isEmpty())
                record.vorx.rk = known.vorx.rk;
            if (record.vorx.phone.isEmpty() && !known.vorx.phone.isEmpty())
                record.vorx.phone = known.vorx.phone;
        }
    }

    out->path = path;
    out->serial = serial;
    out->info = QJsonDocument(infoObject(record, installation)).toJson();
    out->dataName = QString::number(QDateTime::currentMSecsSinceEpoch());
    out->data = data.toUtf8();
    return true;
}

// Second half of a save. A failed write returns false and leaves the registry as it was. A record
// without a serial number is written but not registered.
bool Configuration::writeRecord(QSettings& settings, const Record& record)
{
    qDebug() << Q_FUNC_INFO << record.path;
    DatabaseArchive::Content content;
    content.info = record.info;
    content.dataName = record.dataName;
    content.data = record.data;
    if (!DatabaseArchive::writeFile(record.path, content, password()))
        return false;
    // The file first: stopped in between, the registration still names the unit's previous file.
    if (!record.serial.isEmpty())
        updateRegistry(settings, record.serial, record.path);
    // Needed without a serial number too: the folder remembered during prepareSave() may still be
    // waiting to be stored.
    settings.sync();
    return true;
}

bool Configuration::save(QSettings& settings, DeviceInfo& record, const QString& data,
                         const Installation& installation, bool saveAs, QString* pathOut)
{
    Record prepared;
    return prepareSave(settings, record, data, installation, saveAs, &prepared, pathOut) &&
           writeRecord(settings, prepared);
}

// Limits the registry to five units after a save. With entries A to E the loop drops A and leaves
// four, and the new serial makes five; which one goes depends on the text order of the serials,
// not on their age. The loop can drop several, because readFile() adds entries without this limit.
// The group must be closed at the end, since other methods use keys that carry the group prefix
// themselves.
void Configuration::updateRegistry(QSettings& settings, const QString& serial, const QString& path)
{
    settings.beginGroup(RegistryGroup);
    QStringList keys = settings.allKeys();
    std::sort(keys.begin(), keys.end());
    while (keys.size() >= 5)
        settings.remove(keys.takeFirst());
    // The file now describes this unit, so another serial still pointing to it would load the
    // wrong configuration.
    for (const QString& key : qAsConst(keys)) {
        if (settings.value(key).toString() == path)
            settings.remove(key);
    }
    settings.setValue(serial, path);
    settings.endGroup();
}

// Finds the archive through the registry and hands over to readFile(). An entry whose file is gone
// is removed and the result is empty. readFile() registers the path again under the serial stored
// in the file, which need not be the one asked for.
QByteArray Configuration::loadBySerial(QSettings& settings, const DeviceInfo& record, bool quiet,
                                       QString* pathOut, QSet<QString>* passwordTold)
{
    if (record.serialNumber.isEmpty())
        return QByteArray();
    const QString key = RegistryGroup + '/' + record.serialNumber;
    const QString path = settings.value(key).toString();
    if (pathOut)
        *pathOut = path;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qDebug() << "Configuration entry removed" << path << record.serialNumber;
        settings.remove(key);
        return QByteArray();
    }
    return readFile(settings, path, true, quiet, nullptr, nullptr, nullptr, passwordTold);
}

// Returns the archive's data and fills record and installation if given, both only after a
// successful read. The loop repeats only when the user keeps a damaged file and picks another. An
// empty result does not say why it is empty; *toldUser tells the caller whether the user has been
// informed already.
QByteArray Configuration::readFile(QSettings& settings, QString path, bool registerPath, bool quiet,
                                   DeviceInfo* record, Installation* installation, bool* toldUser,
                                   QSet<QString>* passwordTold)
{
    if (toldUser)
        *toldUser = false;
    for (;;) {
        if (path.isEmpty()) {
            qDebug() << "Path is empty!";
            return QByteArray();
        }
        QJsonObject info;
        QByteArray data;
        const DatabaseArchive::Status status = readArchive(path, &info, &data);
        if (status == DatabaseArchive::Status::Complete || status == DatabaseArchive::Status::InfoOnly) {
            const QJsonValue serialValue = info.value(QLatin1String("serial_number"));
            const QString serial = serialValue.isString() ? serialValue.toString() : QString();
            // Stored as an absolute path, so the entry does not depend on the working directory.
            if (!serial.isEmpty() && registerPath)
                settings.setValue(RegistryGroup + '/' + serial, QFileInfo(path).absoluteFilePath());
            if (record)
                fillRecord(info, record);
            if (installation)
                fillInstallation(info, installation);
            return data;
        }

        // A file that vanished since the read is treated like a missing one, and quiet skips all
        // messages and questions below.
        if (status == DatabaseArchive::Status::Missing || !QFileInfo::exists(path) || quiet)
            return QByteArray();
        if (toldUser)
            *toldUser = true;
        // Only a damaged archive may go: a file that cannot be opened, or one
        // written under another password, is intact.
        if (status == DatabaseArchive::Status::Unreadable) {
            warn(tr("Soubor nelze přečíst") + QStringLiteral(" ") + QDir::toNativeSeparators(path));
            return QByteArray();
        }
        if (status == DatabaseArchive::Status::WrongPassword) {
            const QString file = QFileInfo(path).absoluteFilePath();
            // A set passed to several calls limits the warning to one per file; the absolute path
            // makes a relative spelling of the same file match. *toldUser is true for the skipped
            // repeats as well.
            if (passwordTold) {
                if (passwordTold->contains(file))
                    return QByteArray();
                passwordTold->insert(file);
            }
            warn(tr("Heslo databáze neodpovídá souboru %1.\nSoubor byl uložen s jiným heslem, než určuje "
                    "nastavení „%2“.")
                     .arg(QDir::toNativeSeparators(path), QLatin1String(PasswordKey)));
            return QByteArray();
        }
        if (askDeleteDamaged()) {
            // A registry entry for the file stays; loadBySerial() drops it when it finds the file
            // gone.
            if (!QFile::remove(path))
                qWarning() << "Unable to delete damaged database" << path;
            return QByteArray();
        }
        path = choosePath(settings, nullptr);
        if (path.isEmpty())
            return QByteArray();
    }
}

// No password, JSON check or registration is involved: the bytes come back as readBounded() gives
// them.
QByteArray Configuration::readRawFile(const QString& path)
{
    return DatabaseArchive::readBounded(path);
}

// *filters works both ways: on entry it holds extra name filters to append, and after an accepted
// dialog the filter the user had selected, from which the caller can tell the kind of file. On
// cancel it is unchanged and the returned path is empty.
QString Configuration::choosePath(QSettings& settings, QString* filters)
{
    QString filter = tr("Databáze Morvane") + QStringLiteral(" (*.kqb)");
    if (filters && !filters->isEmpty())
        filter += QStringLiteral(";;") + *filters;

    QFileDialog dialog(QApplication::activeWindow(), QString(), startFolder(settings), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    QString path;
    if (dialog.exec() == QDialog::Accepted) {
        path = dialog.selectedFiles().value(0);
        if (filters)
            *filters = dialog.selectedNameFilter();
    }
    if (!path.isEmpty())
        rememberFolder(settings, path);
    return path;
}

QString Configuration::startFolder(QSettings& settings)
{
    const QString last = settings.value(LastPathKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // A file dialog takes a folder that does not exist for a file name in its parent: a fresh
    // account gets its documents folder made, or the home folder when that cannot be.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

// Qt's file dialog returns paths with forward slashes on every platform, so cutting at the last
// '/' is enough: /home/u/a.kqb gives /home/u.
void Configuration::rememberFolder(QSettings& settings, const QString& path)
{
    settings.setValue(LastPathKey, path.left(path.lastIndexOf('/')));
}

void Configuration::warn(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, tr("Chyba"), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// True only for the save-as button; closing the box counts as cancel, and prepareSave() then gives
// up without writing.
bool Configuration::askSaveElsewhere(const QString& path)
{
    QMessageBox box(QMessageBox::Warning, tr("Chyba"),
                    tr("Databázi %1 nelze přečíst: byla uložena s jiným heslem, nebo je poškozená. Uložení "
                       "ji nepřepíše, soubor zůstane beze změny.\nUložte konfiguraci do jiného souboru.")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* elsewhere = box.addButton(tr("Uložit jako"), QMessageBox::AcceptRole);
    box.addButton(tr("Storno"), QMessageBox::RejectRole);
    box.setDefaultButton(elsewhere);
    box.exec();
    return box.clickedButton() == elsewhere;
}

bool Configuration::askDeleteDamaged()
{
    QMessageBox box(QMessageBox::Question, tr("Otázka"),
                    tr("Chybný databázový soubor, chcete jej smazat?") + '\n' +
                        tr("Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze."),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Deleting is not undoable: a stray Enter must not do it.
    box.setDefaultButton(QMessageBox::No);
    // Escape and closing the box give No, as it is the one button with the No role, so only Yes
    // returns true.
    return box.exec() != QMessageBox::No;
}

} // namespace core
