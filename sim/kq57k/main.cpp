// Runs a simulated KQ-57K on a pseudo-terminal until interrupted, for trying the program by hand.
#include "eventsample.h"
#include "handunit.h"
#include "simulatedunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kq57k-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated KQ-57K on a pseudo-terminal."));
    parser.addHelpOption();
    QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Path of the port's symbolic link."),
                            QStringLiteral("path"), QStringLiteral("/tmp/kq57k-sim0"));
    QCommandLineOption bootloader(QStringLiteral("bootloader"), QStringLiteral("Start in the bootloader."));
    QCommandLineOption identification(QStringLiteral("appversion"),
                                      QStringLiteral("Application identification of the bootloader."),
                                      QStringLiteral("text"), QStringLiteral("TV70215"));
    QCommandLineOption restart(QStringLiteral("restart-ms"), QStringLiteral("Time a restart takes."),
                               QStringLiteral("ms"), QStringLiteral("3000"));
    QCommandLineOption events(QStringLiteral("events"),
                              QStringLiteral("Fill the event log with this many records of every group."),
                              QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({link, bootloader, identification, restart, events});
    parser.process(app);

    kq57ksim::SimulatedUnit unit(parser.value(link));
    unit.setMode(parser.isSet(bootloader) ? kq57ksim::SimulatedUnit::Mode::Bootloader
                                          : kq57ksim::SimulatedUnit::Mode::Application);
    unit.setApplicationIdentification(parser.value(identification).toUtf8() + "\r\n");
    unit.setRestartMs(parser.value(restart).toInt());
    unit.setStatus(QStringLiteral("status.system.serial_number"),
                   QLatin1Char('"') + QLatin1String(kq57ksim::hand::serialNumber) + QLatin1Char('"'));
    unit.setStatus(QStringLiteral("status.system.reg_key"),
                   QLatin1Char('"') + QLatin1String(kq57ksim::hand::registrationCode) + QLatin1Char('"'));
    QStringList log;
    const QList<QByteArray> records =
        kq57ksim::sampleEvents(parser.value(events).toInt(), QDateTime::currentDateTime());
    for (const QByteArray& record : records)
        log << QString::fromLatin1(record.toHex());
    unit.setEventLog(log);
    QString error;
    if (!unit.start(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "Simulated KQ-57K on " << unit.terminalPath() << ", port " << unit.linkPath() << '\n'
        << "List it for the program with MORVANE_KQ57K_PORTS=" << unit.linkPath()
        << " (or the setting KQ-57K/serialPorts). Ctrl+C ends it.\n"
        << "Serial number " << kq57ksim::hand::serialNumber << ", registration code "
        << kq57ksim::hand::registrationCode << ", " << records.size() << " records in the event log.\n";
    out.flush();

    // Ends cleanly on Ctrl+C so that the link is removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int code = app.exec();
    unit.stop();
    return code;
}
