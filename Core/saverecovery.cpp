#include "saverecovery.h"

#include "databasearchive.h"
#include "datafolder.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSettings>

namespace core {

namespace {

const QString RegistryGroup = QStringLiteral("Configurations");
const QString NoteSuffix = QStringLiteral(".json");
const QString LockSuffix = QStringLiteral(".lock");

// Takes the lock of a note whose program has ended; false while that program still runs.
bool takeAbandoned(QLockFile& lock)
{
    lock.setStaleLockTime(0); // a remote save may wait a long time: only a gone owner makes it stale
    if (lock.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, &application) &&
        pid == QCoreApplication::applicationPid()) {
        // Our own process id, from an earlier run (after a restart of the computer). A lock this
        // process holds survives: its native lock keeps removeStaleLockFile() from removing it.
        lock.removeStaleLockFile();
        return lock.tryLock(0);
    }
    return false;
}

// Undoes what the store did to the registrations: keys it added for this file go, keys it
// removed or re-pointed come back. Keys other programs changed meanwhile stay.
void restoreRegistry(QSettings& settings, const QString& path, const QJsonObject& before)
{
    settings.beginGroup(RegistryGroup);
    for (const QString& key : settings.childKeys()) {
        if (!before.contains(key) && settings.value(key).toString() == path)
            settings.remove(key);
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString now = settings.value(it.key()).toString();
        if (!settings.contains(it.key()) || (now == path && now != it.value().toString()))
            settings.setValue(it.key(), it.value().toString());
    }
    settings.endGroup();
}

} // namespace

QString SaveRecovery::folder()
{
    return platform::dataFolder() + QStringLiteral("unconfirmed-saves/");
}

SaveRecovery::SaveRecovery(const Configuration::Previous& previous)
{
    if (!QDir().mkpath(folder())) {
        qWarning() << "Unable to create" << folder();
        return;
    }
    const QString stem = folder() + QStringLiteral("%1-%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QDateTime::currentMSecsSinceEpoch());
    base = stem;
    for (int n = 1; QFileInfo::exists(base + NoteSuffix) || QFileInfo::exists(base + LockSuffix); ++n)
        base = stem + QStringLiteral("_%1").arg(n);
    lock = std::make_unique<QLockFile>(base + LockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        qWarning() << "Unable to lock" << base + LockSuffix;
        lock.reset();
        return;
    }

    QJsonObject registry;
    for (auto it = previous.registry.cbegin(); it != previous.registry.cend(); ++it)
        registry.insert(it.key(), it.value().toString());
    QJsonObject note{{QStringLiteral("path"), previous.path},
                     {QStringLiteral("existed"), previous.existed},
                     {QStringLiteral("registry"), registry}};
    if (previous.existed)
        note.insert(QStringLiteral("file"), QString::fromLatin1(previous.file.toBase64()));
    written =
        DatabaseArchive::writeWhole(base + NoteSuffix, QJsonDocument(note).toJson(QJsonDocument::Compact));
}

SaveRecovery::~SaveRecovery()
{
    if (!lock)
        return;
    // The note first: a stop in between leaves a lock without a note, which puts nothing back.
    if (QFileInfo::exists(base + NoteSuffix) && !QFile::remove(base + NoteSuffix))
        qWarning() << "Unable to remove" << base + NoteSuffix;
    lock->unlock();
}

QList<SaveRecovery::Outcome> SaveRecovery::recoverAbandoned(QSettings& settings)
{
    QList<Outcome> outcomes;
    const QDir dir(folder());
    const QStringList notes = dir.entryList({QLatin1Char('*') + NoteSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : notes) {
        const QString base = dir.filePath(name.left(name.size() - NoteSuffix.size()));
        QLockFile lock(base + LockSuffix);
        if (!takeAbandoned(lock))
            continue;
        QFile file(base + NoteSuffix);
        const QJsonObject note =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        file.close();
        Outcome outcome;
        outcome.path = note.value(QLatin1String("path")).toString();
        outcome.existed = note.value(QLatin1String("existed")).toBool();
        if (outcome.path.isEmpty()) {
            // A note cut short is never written over a database: QSaveFile puts only whole notes in place.
            qWarning() << "Unreadable save note" << file.fileName();
        } else {
            // Stopped before the store replaced the file: there is nothing to put back or to tell.
            bool changed = true;
            if (outcome.existed) {
                const QByteArray bytes =
                    QByteArray::fromBase64(note.value(QLatin1String("file")).toString().toLatin1());
                QFile current(outcome.path);
                changed = !current.open(QIODevice::ReadOnly) || current.readAll() != bytes;
                current.close();
                outcome.restored = !changed || DatabaseArchive::writeWhole(outcome.path, bytes);
            } else {
                changed = QFileInfo::exists(outcome.path);
                outcome.restored = !changed || QFile::remove(outcome.path);
            }
            restoreRegistry(settings, outcome.path, note.value(QLatin1String("registry")).toObject());
            if (changed) {
                qDebug() << "Put back the database of an unconfirmed save" << outcome.path
                         << outcome.restored;
                outcomes << outcome;
            }
        }
        if (!QFile::remove(file.fileName()))
            qWarning() << "Unable to remove" << file.fileName();
    }
    return outcomes;
}

QString SaveRecovery::describe(const QList<Outcome>& outcomes)
{
    if (outcomes.isEmpty())
        return QString();
    QStringList lines{
        tr("Program byl ukončen během ukládání konfigurace, dříve než zařízení zápis potvrdilo.")};
    for (const Outcome& o : outcomes) {
        const QString path = QDir::toNativeSeparators(o.path);
        if (!o.restored)
            lines
                << tr("Databázi %1 se nepodařilo vrátit do stavu před uložením. Stále obsahuje konfiguraci, "
                      "která nebyla zapsána do zařízení.")
                       .arg(path);
        else if (o.existed)
            lines << tr("Databáze %1 byla vrácena do stavu před tímto uložením.").arg(path);
        else
            lines << tr("Databáze %1 vzniklá tímto uložením byla odstraněna.").arg(path);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace core
