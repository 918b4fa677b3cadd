// Runs the relay simulator with a simulated remote KQ-57K behind it, on loopback, for
// trying the program's remote road by hand. Prints the host's "Remote" settings to use.

#include "eventsample.h"
#include "handkeys.h"
#include "handunit.h"
#include "relayserver.h"
#include "remotefaults.h"
#include "remoteunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Both names go into the path that QStandardPaths gives for AppDataLocation, so they have to
    // be set before the hand keys are looked up there.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalen"));
    QCoreApplication::setApplicationName(QStringLiteral("kq57k-remote-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Relay simulator with a remote KQ-57K behind it, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Relay UDP port (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption codeOption(
        QStringLiteral("code"), QStringLiteral("Programming code the unit asks for (none when empty)."),
        QStringLiteral("code"));
    const QCommandLineOption rkOption(QStringLiteral("rk"), QStringLiteral("Registration code to require."),
                                      QStringLiteral("code"),
                                      QLatin1String(kq57ksim::hand::registrationCode));
    const QCommandLineOption phoneOption(QStringLiteral("phone"),
                                         QStringLiteral("Phone number to require (any when not given)."),
                                         QStringLiteral("phone"));
    const QCommandLineOption eventsOption(
        QStringLiteral("events"), QStringLiteral("Fill the event log with this many records of every group."),
        QStringLiteral("count"));
    // Made before the options are parsed, because the switch table points into it and the help of
    // --faults is built from that table.
    kq57ksim::RemoteUnit unit;
    const QList<kq57ksim::FaultSwitch> switches = kq57ksim::remoteFaultSwitches(unit);
    const QCommandLineOption faultsOption(QStringLiteral("faults"),
                                          QStringLiteral("Fault switches, separated by commas:\n") +
                                              kq57ksim::describeFaultSwitches(switches),
                                          QStringLiteral("list"));
    parser.addOptions({portOption, codeOption, rkOption, phoneOption, eventsOption, faultsOption});
    parser.process(app);
    QString faultError;
    // The switches write straight into the unit, so unlike a separate fault object nothing has to
    // be handed over afterwards.
    if (!kq57ksim::applyFaultSwitches(parser.value(faultsOption), switches, &faultError)) {
        QTextStream(stderr) << faultError << '\n';
        return 2;
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    sim::HandKeys hand;
    QString error;
    // The keys come from the user's data directory, so later runs can find those of an earlier
    // one. Without keys there is no relay, and the program ends with 1.
    if (!sim::loadOrMakeHandKeys(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), &hand,
                                 &error)) {
        err << error << '\n';
        return 1;
    }
    const sim::RelayServer::Keys& keys = hand.keys;

    sim::RelayServer relay(keys);
    // When the option is not given the code is empty, and the unit then answers every command
    // without asking for authorisation.
    unit.knobs.requiredCode = parser.value(codeOption).toUtf8();
    unit.status.serial = kq57ksim::hand::serialNumber;
    // Without --events the unit keeps the four records of its factory log. With it they are
    // replaced, so --events 0 gives an empty log.
    if (parser.isSet(eventsOption)) {
        unit.eventLog.clear();
        const QList<QByteArray> records =
            kq57ksim::sampleEvents(parser.value(eventsOption).toInt(), QDateTime::currentDateTime());
        // sampleEvents returns the oldest record first, so the numbers grow with time, starting at
        // 1.
        quint32 sortNumber = 1;
        for (const QByteArray& record : records)
            unit.eventLog << kq57ksim::RemoteUnit::LogRecord{sortNumber++, record};
    }
    // The unit was constructed before the relay and is destroyed after it, so this pointer stays
    // valid for the relay's whole life.
    relay.setDevice(&unit);
    relay.expectRegistration(parser.value(rkOption).toLatin1());
    relay.expectPhone(parser.value(phoneOption).toUtf8());
    relay.expectMs(true); // the KQ-57K session asks for the flag
    // Each new session makes the unit forget the authorisation and the acknowledged status read of
    // the one before.
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit, &kq57ksim::RemoteUnit::sessionOpened);
    // Qt::endl flushes, so the line appears while the event loop is running.
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &app,
                     [&] { out << "Session opened" << Qt::endl; });
    if (!relay.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // The relay is asked for its port because the default option value 0 leaves the choice to the
    // system.
    out << "Relay with a remote KQ-57K on 127.0.0.1:" << relay.port() << '\n';
    sim::printRemoteSettings(out, hand);
    // The relay is found through the parameter server, which runs on this machine.
    out << "parameterServer=127.0.0.1\n";
    // The option has a default, so "any" is printed only when --rk was given with an empty value.
    const QString rk = parser.value(rkOption);
    // The phone number is shown as an example when --phone is missing. The closing Qt::endl
    // flushes the whole text before the event loop blocks.
    out << "Serial number of the unit: " << unit.status.serial << '\n'
        << "Registration code to type: " << (rk.isEmpty() ? QStringLiteral("any") : rk) << '\n'
        << "Phone number to type: "
        << (parser.isSet(phoneOption)
                ? parser.value(phoneOption)
                : QLatin1String(kq57ksim::hand::phoneNumber) + QStringLiteral(" (any number is taken)"))
        << '\n'
        << "Records in the event log: " << unit.eventLog.size() << '\n'
        << "Fault switches: "
        << (parser.isSet(faultsOption) ? parser.value(faultsOption) : QStringLiteral("none")) << '\n'
        << "Find the relay through the parameter server: build/sim/paramserver/morvane-paramserver --relay "
           "127.0.0.1:"
        << relay.port() << Qt::endl;
    return app.exec();
}
