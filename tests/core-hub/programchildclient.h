#pragma once

#include "configuration.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

// The suites' side of morvane_program_child (programchild.cpp): starts it, reads its lines, stops it.
namespace programchild {

constexpr int ChildWaitMs = 60000;

// The settings file the child program opens.
inline std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

// The user's settings of a child: Czech, the one unit found connected at start, no update check.
inline void resetUserSettings()
{
    auto settings = userSettings();
    settings->clear();
    settings->setValue(QStringLiteral("autoconnect"), true);
    settings->setValue(QStringLiteral("autoUpdate"), false);
    settings->setValue(QStringLiteral("lastLanguage"), QStringLiteral("cs"));
}

// The database registered for that serial number.
inline QString registered(const QString& serial)
{
    return userSettings()->value(QStringLiteral("Configurations/") + serial).toString();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The configuration a database file holds, and its "info" into `record`.
inline QByteArray readDatabase(const QString& path, DeviceInfo* record)
{
    auto settings = userSettings();
    return core::Configuration::readFile(*settings, path, false, true, record);
}

// A program folder's languages: the Czech translation the child starts in.
inline bool installLanguages(const QString& folder)
{
    return QDir().mkpath(folder + QStringLiteral("/languages")) &&
           QFile::copy(testsupport::buildPath(QStringLiteral("bin/languages/cs.qm")),
                       folder + QStringLiteral("/languages/cs.qm"));
}

struct Child
{
    QProcess process;
    QStringList lines;

    Child() { process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(ChildWaitMs);
        }
    }

    // `environment`: variables that differ from this process's.
    void start(const QStringList& args, const QMap<QString, QString>& environment = {})
    {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            variables.insert(it.key(), it.value());
        process.setProcessEnvironment(variables);
        process.start(testsupport::buildPath(QStringLiteral("tests/bin/morvane_program_child")), args);
    }
    void read()
    {
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    // Reads lines until one equals `line`; false on time-out or when the child ended first. The
    // event loop runs meanwhile: simulators of this process answer the child.
    bool waitForLine(const QString& line)
    {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return lines.contains(line) || process.state() == QProcess::NotRunning;
                   },
                   ChildWaitMs) &&
               lines.contains(line);
    }
    // Killed hard once it printed `line`; false when the line never came or the child did not end.
    bool stopHard(const QString& line = QStringLiteral("stopped"))
    {
        return waitForLine(line) && kill(SIGKILL) && finish();
    }
    // Started and ended by itself, normally (a next start, which quits once loaded).
    bool run(const QStringList& args, const QMap<QString, QString>& environment = {})
    {
        start(args, environment);
        return finish() && process.exitStatus() == QProcess::NormalExit;
    }
    // A line for the child's standard input ("done", "quit").
    void tell(const QByteArray& command) { process.write(command + '\n'); }
    bool kill(int signal) { return ::kill(pid_t(process.processId()), signal) == 0; }
    bool finish()
    {
        const bool ended =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ChildWaitMs);
        read();
        const QByteArray rest = process.readAll();
        if (!rest.isEmpty())
            lines << QString::fromUtf8(rest).trimmed();
        return ended;
    }
    // Every message box the child met.
    QStringList boxes() const { return lines.filter(QRegExp(QStringLiteral("^box:"))); }
    QString output() const { return lines.join(QLatin1Char('\n')); }
};

// A save stopped hard into the unit's database `db`, or (Save as) into a new file `fresh`. Before
// the unit took the save, `db` holds its previous bytes, stays registered and no new file exists;
// from then on the target holds the edit for the unit's serial number and is registered to it.
struct StoppedSave
{
    QString db;
    QString fresh;
    bool newFile = false;
    QByteArray before;
    QString serial;

    QString target() const { return newFile ? fresh : db; }

    // Before the save: `db`'s bytes and serial number, registered to that unit; no `fresh` file.
    void begin(const QString& database, const QString& newDatabase, bool intoNewFile)
    {
        db = database;
        fresh = newDatabase;
        newFile = intoNewFile;
        before = fileBytes(db);
        DeviceInfo record;
        readDatabase(db, &record);
        serial = record.serialNumber;
        QVERIFY(!serial.isEmpty());
        QCOMPARE(registered(serial), db);
        QFile::remove(fresh);
    }

    // The child's arguments for the file: Save as into the target when the save asks for a file.
    QStringList saveAsArgs(const QString& stop) const
    {
        if (!newFile && stop != QLatin1String("dialog"))
            return {};
        return {QStringLiteral("saveas"), QStringLiteral("file=") + target()};
    }

    // The files and registration after the stop; `holdsEdit` tells the edit in a stored configuration.
    void checkFiles(bool previous, const std::function<bool(const QByteArray& json)>& holdsEdit) const
    {
        if (previous) {
            QCOMPARE(fileBytes(db), before);
            QVERIFY(!QFileInfo::exists(fresh));
            QCOMPARE(registered(serial), db);
            return;
        }
        DeviceInfo record;
        const QByteArray json = readDatabase(target(), &record);
        QCOMPARE(record.serialNumber, serial);
        QVERIFY2(holdsEdit(json), json.constData());
        QCOMPARE(registered(serial), target());
        if (newFile)
            QCOMPARE(fileBytes(db), before);
    }
};

} // namespace programchild
