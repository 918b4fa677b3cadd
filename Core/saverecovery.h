#pragma once

#include "configuration.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;
class QSettings;

namespace core {

// Puts a database back after the program stopped hard (killed, crashed, a power cut) between
// storing a configuration and the unit's answer to its write. Before the store replaces the file,
// a note with the file's previous bytes (or that there was none) and the "Configurations" group
// goes to the user's data folder, held under a lock file while this program runs; the note goes
// when the store is settled. A note whose program no longer runs is put back at the next start.
class SaveRecovery
{
    Q_DECLARE_TR_FUNCTIONS(core::SaveRecovery)

public:
    // Writes the note for a store about to replace (or create) `previous.path`.
    explicit SaveRecovery(const Configuration::Previous& previous);
    // The store is settled: the note goes.
    ~SaveRecovery();
    SaveRecovery(const SaveRecovery&) = delete;
    SaveRecovery& operator=(const SaveRecovery&) = delete;

    bool isWritten() const { return written; }

    struct Outcome
    {
        QString path;
        bool existed = false; // the store replaced a file; otherwise it created one
        bool restored = false;
    };
    // Puts back every database a program that no longer runs left unsettled, byte for byte, and
    // its registrations; the notes go. The outcomes name the files that had changed.
    static QList<Outcome> recoverAbandoned(QSettings& settings);
    // What to tell the user of them, one text; empty when there were none.
    static QString describe(const QList<Outcome>& outcomes);

    // Where the notes are: "unconfirmed-saves/" in the user's data folder.
    static QString folder();

private:
    QString base; // the note's path without its extension
    std::unique_ptr<QLockFile> lock;
    bool written = false;
};

} // namespace core
