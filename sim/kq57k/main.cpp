// Runs a simulated KQ-57K on a pseudo-terminal until interrupted, for trying the program by hand.
#include "eventsample.h"
#include "faultswitches.h"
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
// End 1 is written by the signal handler and end 0 is watched by the event loop. Both stay -1
// until main has opened the pair.
int signalPipe[2] = {-1, -1};

// A signal handler may make only async-signal-safe calls, which rules out quitting Qt from here.
// It writes one byte instead, which makes the other end readable, and the event loop does the
// rest.
void onSignal(int)
{
    const char byte = 1;
    // The result is taken only to satisfy a compiler that warns about ignored results; a handler
    // has nowhere to report a failed write.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
} // namespace

// Returns 2 for a bad fault switch, 1 when the unit or the signal pair cannot be set up, and
// otherwise the event loop's code.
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
    QCommandLineOption serial(QStringLiteral("serial"),
                              QStringLiteral("Serial number of the unit (14 characters, without dashes)."),
                              QStringLiteral("text"), QLatin1String(kq57ksim::hand::serialNumber));
    // The number is the total passed to sampleEvents: 28 gives 28 records, each of its fourteen
    // kinds twice, reaching back 27 * 37 minutes from now.
    QCommandLineOption events(QStringLiteral("events"),
                              QStringLiteral("Fill the event log with this many records of every group."),
                              QStringLiteral("count"), QStringLiteral("0"));
    // The switch table below holds pointers to these fields, so this object has to outlive the
    // table and be filled in before it goes to setFaults().
    kq57ksim::Faults faults;
    // Each row ties a name to a field. "late=200,silent" sets lateMs to 200 and silent to true,
    // and fields without an entry keep their defaults. A comma separates entries, so no value can
    // contain one.
    const QList<kq57ksim::FaultSwitch> switches = {
        kq57ksim::flagSwitch(QStringLiteral("refuse-writes"), &faults.refuseWrites,
                             QStringLiteral("every configuration write is answered ERROR and not taken")),
        kq57ksim::flagSwitch(QStringLiteral("refuse-commit"), &faults.refuseCommit,
                             QStringLiteral("the commit is answered ERROR and nothing is stored")),
        kq57ksim::numberSwitch(QStringLiteral("stop-after-writes"), &faults.stopAfterWrites,
                               QStringLiteral("after taking N configuration writes the unit stops answering "
                                              "and loses what it had not committed (mid-save)")),
        kq57ksim::flagSwitch(QStringLiteral("silent"), &faults.silent, QStringLiteral("nothing is answered")),
        kq57ksim::keyedNumberSwitch(
            QStringLiteral("late-reply"), &faults.lateReplies,
            QStringLiteral("KEY:MS, the reply to a line beginning with KEY leaves MS "
                           "late (config?:8000: a configuration read the program gives up on)")),
        kq57ksim::numberSwitch(QStringLiteral("late"), &faults.lateMs,
                               QStringLiteral("every reply waits MS before it leaves")),
        kq57ksim::flagSwitch(QStringLiteral("error-replies"), &faults.errorReplies,
                             QStringLiteral("reads and writes answer ERROR")),
        kq57ksim::flagSwitch(QStringLiteral("bad-value"), &faults.badValue,
                             QStringLiteral("reads carry a value of digits and letters")),
        kq57ksim::flagSwitch(QStringLiteral("unsolicited-line"), &faults.unsolicitedLine,
                             QStringLiteral("every answer to a write begins with a line of the unit's own")),
        kq57ksim::flagSwitch(QStringLiteral("own-line-first"), &faults.ownLineBeforeRead,
                             QStringLiteral("every answer to a read begins with a line of the unit's own, "
                                            "sent apart")),
        kq57ksim::numberSwitch(QStringLiteral("keeps-talking"), &faults.talkEveryMs,
                               QStringLiteral("the unit sends a line of its own every MS, unasked")),
        kq57ksim::flagSwitch(QStringLiteral("talk-in-pieces"), &faults.talkInPieces,
                             QStringLiteral("with keeps-talking, each such line goes out in two pieces, "
                                            "MS apart: part of a line is on the line most of the time")),
        kq57ksim::flagSwitch(QStringLiteral("talk-status"), &faults.talkStatus,
                             QStringLiteral("with keeps-talking, each such line is a status value line, "
                                            "as if the unit pushed its status")),
        kq57ksim::flagSwitch(QStringLiteral("byte-by-byte"), &faults.byteByByte,
                             QStringLiteral("every reply is written one byte at a time")),
        kq57ksim::flagSwitch(QStringLiteral("log-silent"), &faults.logSilent,
                             QStringLiteral("the event-log request is taken and nothing answered")),
        kq57ksim::flagSwitch(QStringLiteral("log-read-error"), &faults.logReadError,
                             QStringLiteral("the unit drops off the line in the middle of its event log")),
        kq57ksim::flagSwitch(QStringLiteral("never-comes-back"), &faults.neverComesBack,
                             QStringLiteral("after a restart the port stays away")),
        kq57ksim::numberSwitch(
            QStringLiteral("gone-at-block"), &faults.goneAtBlock,
            QStringLiteral("on firmware block N (from 0) the unit drops off the line for good, "
                           "as if unplugged")),
        kq57ksim::flagSwitch(QStringLiteral("refuse-check"), &faults.checkFails,
                             QStringLiteral("the bootloader's image check after an upload answers ERROR")),
    };
    // The help is built from the table, so a new row shows up in --help without further work. This
    // is why the table has to exist before the option.
    QCommandLineOption faultsOption(QStringLiteral("faults"),
                                    QStringLiteral("Fault switches, separated by commas:\n") +
                                        kq57ksim::describeFaultSwitches(switches),
                                    QStringLiteral("list"));
    parser.addOptions({link, bootloader, identification, restart, serial, events, faultsOption});
    // Ends the program itself on --help or an unknown option, so the code below runs only with
    // options the parser knows.
    parser.process(app);
    QString faultError;
    // Without --faults the text is empty, no entry is applied and this succeeds. Entries ahead of
    // a bad one have already changed faults, which does not matter because the program ends here.
    if (!kq57ksim::applyFaultSwitches(parser.value(faultsOption), switches, &faultError)) {
        QTextStream(stderr) << faultError << '\n';
        return 2;
    }

    kq57ksim::SimulatedUnit unit(parser.value(link));
    unit.setMode(parser.isSet(bootloader) ? kq57ksim::SimulatedUnit::Mode::Bootloader
                                          : kq57ksim::SimulatedUnit::Mode::Application);
    // The line ending is added here, so the option is typed without it: TV70215 becomes TV70215
    // followed by CR LF.
    unit.setApplicationIdentification(parser.value(identification).toUtf8() + "\r\n");
    // toInt() gives 0 for text that is not a number, which sets a restart time of 0 ms.
    unit.setRestartMs(parser.value(restart).toInt());
    // The double quotes are part of the stored value, here and for the registration code below.
    unit.setStatus(QStringLiteral("status.system.serial_number"),
                   QLatin1Char('"') + parser.value(serial) + QLatin1Char('"'));
    unit.setStatus(QStringLiteral("status.system.reg_key"),
                   QLatin1Char('"') + QLatin1String(kq57ksim::hand::registrationCode) + QLatin1Char('"'));
    // The unit takes its log as hex text, two digits a byte. A power failure record is the bare
    // 7-byte header and becomes 14 digits; sampleEvents cuts at 60 bytes, so no entry exceeds 120.
    QStringList log;
    const QList<QByteArray> records =
        kq57ksim::sampleEvents(parser.value(events).toInt(), QDateTime::currentDateTime());
    for (const QByteArray& record : records)
        log << QString::fromLatin1(record.toHex());
    unit.setEventLog(log);
    unit.setFaults(faults);
    QString error;
    // Mode, status values, log and faults are all set before the start, so the unit has its whole
    // setup from its first moment.
    if (!unit.start(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "Simulated KQ-57K on " << unit.terminalPath() << ", port " << unit.linkPath() << '\n'
        << "List it for the program with MORVANE_KQ57K_PORTS=" << unit.linkPath()
        << " (or the setting KQ-57K/serialPorts). Ctrl+C ends it.\n"
        << "Serial number " << parser.value(serial) << ", registration code "
        << kq57ksim::hand::registrationCode << ", " << records.size() << " records in the event log.\n";
    if (parser.isSet(faultsOption))
        out << "Fault switches: " << parser.value(faultsOption) << '\n';
    // The event loop below blocks until a signal arrives, so without the flush these lines could
    // sit in the stream's buffer and the user would not learn the port.
    out.flush();

    // Ends cleanly on Ctrl+C so that the link is removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    // Turns the handler's byte into a normal Qt signal, so quit() runs in the event loop and not
    // in signal context. The byte is never read, since the first one already ends the program.
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed after the pair is open, because the handler writes to it. SIGTERM takes the same
    // road, so a plain kill also reaches unit.stop().
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int code = app.exec();
    // Runs after the loop has ended, on the main thread, where ordinary calls are allowed again.
    unit.stop();
    return code;
}
