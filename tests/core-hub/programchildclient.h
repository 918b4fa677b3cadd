#pragma once

#include "testenvironment.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <csignal>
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

} // namespace programchild
