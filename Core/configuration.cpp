#include "configuration.h"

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
#include <QSettings>
#include <QStandardPaths>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include <algorithm>

namespace core {

const char* const Configuration::PasswordKey = "databasePassword";
const char* const Configuration::DefaultPassword = "5809QTVK";

namespace {

const QString RegistryGroup = QStringLiteral("Configurations");
const QString LastPathKey = QStringLiteral("lastConfigurationPath");
const QString InfoEntry = QStringLiteral("info");

// Deflate settings of both entries: method 8, default level, not raw, window bits
// -15, memory level 8, default strategy.
bool openEntryForWriting(QuaZipFile& file, const QString& name, const QByteArray& password)
{
    return file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), password.constData(), 0, Z_DEFLATED,
                     Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

bool writeEntry(QuaZip& zip, const QString& name, const QByteArray& bytes, const QByteArray& password,
                const char* openFailure)
{
    QuaZipFile file(&zip);
    if (!openEntryForWriting(file, name, password)) {
        qDebug() << openFailure << file.getZipError();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        qDebug() << "Write failed" << file.getZipError();
        file.close();
        return false;
    }
    file.close();
    if (file.getZipError() != ZIP_OK) {
        qDebug() << "Write failed" << file.getZipError();
        return false;
    }
    return true;
}

// Reads the archive's current entry. Traditional ZIP encryption lets about one
// wrong password in 256 through its check byte, and the inflater then sometimes
// yields a few garbage bytes without an error: only an entry whose size and
// CRC-32 match the directory is taken.
bool readCurrentEntry(QuaZip& zip, const QByteArray& password, QByteArray* out)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly, password.constData()))
        return false;
    const QByteArray bytes = file.readAll();
    const int readError = file.getZipError();
    file.close();
    if (readError != UNZ_OK || file.getZipError() != UNZ_OK)
        return false;
    if (quint64(bytes.size()) != info.uncompressedSize)
        return false;
    const quint32 crc = quint32(::crc32(
        ::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    if (crc != info.crc)
        return false;
    *out = bytes;
    return true;
}

QString stringValue(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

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

enum class ReadOutcome
{
    Failed,
    InfoOnly,
    Complete
};

// Reads "info" and the data entry. On failure the log carries the failing step.
ReadOutcome readArchive(const QString& path, QJsonObject* info, QByteArray* data)
{
    const QByteArray password = Configuration::password();
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        qDebug() << "Unable to open zip for reading" << path;
        return ReadOutcome::Failed;
    }
    if (!zip.setCurrentFile(InfoEntry)) {
        qDebug() << "Zip does not contain info file";
        return ReadOutcome::Failed;
    }
    QByteArray infoBytes;
    if (!readCurrentEntry(zip, password, &infoBytes)) {
        qDebug() << "Unable to open info file";
        return ReadOutcome::Failed;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(infoBytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug() << "Json parsing error: " << parseError.errorString() << parseError.error;
        return ReadOutcome::Failed;
    }
    if (!doc.isObject()) {
        qDebug() << "Json is not an object";
        return ReadOutcome::Failed;
    }
    *info = doc.object();
    if (!info->contains(QLatin1String("serial_number"))) {
        qDebug() << "Unable to parse info file";
        return ReadOutcome::Failed;
    }

    // Data entries are named by digits, so they sort before "info"; "info" itself
    // is never taken for data.
    QStringList names = zip.getFileNameList();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    names.removeAll(InfoEntry);
    if (names.isEmpty()) {
        qDebug() << "Zip does not contain configuration file";
        return ReadOutcome::InfoOnly;
    }
    if (!zip.setCurrentFile(names.first()) || !readCurrentEntry(zip, password, data)) {
        qDebug() << "Unable to open configuration file";
        return ReadOutcome::Failed;
    }
    zip.close();
    return ReadOutcome::Complete;
}

} // namespace

QByteArray Configuration::password()
{
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Quorvalen"),
                            QStringLiteral("Morvane"));
    return machine.value(QLatin1String(PasswordKey), QString::fromLatin1(DefaultPassword))
        .toString()
        .toUtf8();
}

bool Configuration::writeInfoArchive(const QString& path, const DeviceInfo& record,
                                     const Installation& installation)
{
    if (record.type.isEmpty()) {
        qDebug() << "Device type is empty!";
        return false;
    }
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) {
        qDebug() << "Unable to create zip!";
        return false;
    }
    const QByteArray json = QJsonDocument(infoObject(record, installation)).toJson();
    const bool written = writeEntry(zip, InfoEntry, json, password(), "Unable to create info file");
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        qDebug() << "Unable to close zip" << zip.getZipError();
        return false;
    }
    return written;
}

bool Configuration::save(QSettings& settings, DeviceInfo& record, const QString& data,
                         const Installation& installation, bool saveAs, QString* pathOut)
{
    qDebug() << Q_FUNC_INFO;
    const QString serial = record.serialNumber;
    QString path = serial.isEmpty() ? QString() : settings.value(RegistryGroup + '/' + serial).toString();

    if (saveAs || path.isEmpty() || !QFileInfo::exists(path)) {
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
    if (pathOut)
        *pathOut = path;

    // Keep the remote-access code and phone the file already knows when the record lacks them.
    if (record.vorx.rk.isEmpty() || record.vorx.phone.isEmpty()) {
        DeviceInfo old;
        Installation oldInstallation;
        readFile(settings, path, true, false, &old, &oldInstallation);
        if (!old.serialNumber.isEmpty()) {
            if (old.serialNumber != record.serialNumber)
                qDebug() << "Serial number of current configuration does not match new one!";
            if (record.vorx.rk.isEmpty() && !old.vorx.rk.isEmpty())
                record.vorx.rk = old.vorx.rk;
            if (record.vorx.phone.isEmpty() && !old.vorx.phone.isEmpty())
                record.vorx.phone = old.vorx.phone;
        }
    }

    // The new database is completed beside the old one, which stays until the very end.
    const QString temp = path + '_';
    if (!writeInfoArchive(temp, record, installation)) {
        QFile::remove(temp);
        return false;
    }
    {
        QuaZip zip(temp);
        if (!zip.open(QuaZip::mdAdd)) {
            qDebug() << "Unable to open zip for writing";
            QFile::remove(temp);
            return false;
        }
        const QString entryName = QString::number(QDateTime::currentMSecsSinceEpoch());
        const bool written =
            writeEntry(zip, entryName, data.toUtf8(), password(), "Unable to create zip file");
        zip.close();
        if (!written || zip.getZipError() != ZIP_OK) {
            if (written)
                qDebug() << "Unable to close zip" << zip.getZipError();
            QFile::remove(temp);
            return false;
        }
    }
    if (!replaceFile(temp, path)) {
        // With the old file back in place the half-way copy is of no use; without
        // it, the new copy is all that is left and stays.
        if (QFileInfo::exists(path))
            QFile::remove(temp);
        return false;
    }

    if (!serial.isEmpty())
        updateRegistry(settings, serial, path);
    return true;
}

bool Configuration::replaceFile(const QString& newFile, const QString& target, const RenameFunction& rename)
{
    const RenameFunction doRename =
        rename
            ? rename
            : RenameFunction([](const QString& from, const QString& to) { return QFile::rename(from, to); });

    QString backup;
    if (QFileInfo::exists(target)) {
        backup = target + QStringLiteral(".bak");
        for (int n = 1; QFileInfo::exists(backup); ++n)
            backup = target + QStringLiteral(".bak") + QString::number(n);
        if (!doRename(target, backup)) {
            qWarning() << "Unable to move the previous database aside" << target;
            return false;
        }
    }
    if (!doRename(newFile, target)) {
        qWarning() << "Unable to move the new database into place" << newFile << target;
        if (!backup.isEmpty() && !doRename(backup, target))
            qWarning() << "Unable to restore the previous database; it is kept as" << backup;
        return false;
    }
    if (!backup.isEmpty() && !QFile::remove(backup))
        qWarning() << "Unable to remove the previous database" << backup;
    return true;
}

void Configuration::updateRegistry(QSettings& settings, const QString& serial, const QString& path)
{
    settings.beginGroup(RegistryGroup);
    QStringList keys = settings.allKeys();
    std::sort(keys.begin(), keys.end());
    while (keys.size() >= 5)
        settings.remove(keys.takeFirst());
    for (const QString& key : qAsConst(keys)) {
        if (settings.value(key).toString() == path)
            settings.remove(key);
    }
    settings.setValue(serial, path);
    settings.endGroup();
}

QByteArray Configuration::loadBySerial(QSettings& settings, const DeviceInfo& record, bool quiet,
                                       QString* pathOut)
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
    return readFile(settings, path, true, quiet, nullptr, nullptr);
}

QByteArray Configuration::readFile(QSettings& settings, QString path, bool registerPath, bool quiet,
                                   DeviceInfo* record, Installation* installation)
{
    for (;;) {
        if (path.isEmpty()) {
            qDebug() << "Path is empty!";
            return QByteArray();
        }
        QJsonObject info;
        QByteArray data;
        const ReadOutcome outcome = readArchive(path, &info, &data);
        if (outcome != ReadOutcome::Failed) {
            const QJsonValue serialValue = info.value(QLatin1String("serial_number"));
            const QString serial = serialValue.isString() ? serialValue.toString() : QString();
            if (!serial.isEmpty() && registerPath)
                settings.setValue(RegistryGroup + '/' + serial, QFileInfo(path).absoluteFilePath());
            if (record)
                fillRecord(info, record);
            if (installation)
                fillInstallation(info, installation);
            return data;
        }

        if (!QFileInfo::exists(path) || quiet)
            return QByteArray();
        if (askDeleteDamaged()) {
            if (!QFile::remove(path))
                qWarning() << "Unable to delete damaged database" << path;
            return QByteArray();
        }
        path = choosePath(settings, nullptr);
        if (path.isEmpty())
            return QByteArray();
    }
}

QByteArray Configuration::readRawFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open file for reading" << path << file.errorString();
        return QByteArray();
    }
    return file.readAll();
}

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
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void Configuration::rememberFolder(QSettings& settings, const QString& path)
{
    settings.setValue(LastPathKey, path.left(path.lastIndexOf('/')));
}

bool Configuration::askDeleteDamaged()
{
    QMessageBox box(QMessageBox::Question, tr("Otázka"),
                    tr("Chybný databázový soubor, chcete jej smazat?") + '\n' +
                        tr("Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze."),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    // Deleting is not undoable: a stray Enter must not do it.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() != QMessageBox::No;
}

} // namespace core
