// Runs the relay simulator on a loopback port for trying the program by hand.
// The key pair and the two key texts are made on the first run and kept in this
// program's own data folder; the program prints the settings the host needs.

#include "handkeys.h"
#include "relayserver.h"
#include "scripteddevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTextStream>

// Sets up a relay with stored or new keys and an echoing device behind it, prints the host's
// settings and then serves from the event loop. The keys must be loaded before the relay is
// constructed with them, and the device and the expected values are set before the socket opens,
// so the first datagram meets a complete relay. A failure of the keys or of listen exits with 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The organization and application names form part of the AppDataLocation path, so they must
    // be set before the folder is looked up. Changing either one moves the folder, and the next
    // run would make new keys that the host's settings do not match.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvalen"));
    QCoreApplication::setApplicationName(QStringLiteral("morvane-relay"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Relay simulator for the remote tunnel, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("UDP port (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption rkOption(QStringLiteral("rk"), QStringLiteral("Registration code to require."),
                                      QStringLiteral("code"));
    const QCommandLineOption phoneOption(
        QStringLiteral("phone"), QStringLiteral("Phone number to require (as the host normalises it)."),
        QStringLiteral("phone"));
    parser.addOptions({portOption, rkOption, phoneOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    sim::HandKeys hand;
    QString error;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!sim::loadOrMakeHandKeys(folder, &hand, &error)) {
        err << error << '\n';
        return 1;
    }
    if (hand.made)
        out << "Made a new key pair and key texts in " << folder << '\n';
    const sim::RelayServer::Keys& keys = hand.keys;

    sim::RelayServer relay(keys);
    sim::ScriptedDevice device;
    relay.setDevice(&device);
    // An option that is not given yields an empty text. The relay's INIT and CON2 handlers compare
    // against a non-empty expectation only, so leaving out --rk or --phone switches that test off.
    relay.expectRegistration(parser.value(rkOption).toLatin1());
    relay.expectPhone(parser.value(phoneOption).toUtf8());
    if (!relay.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &app,
                     [&] { out << "Session opened" << Qt::endl; });

    out << "Relay listening on 127.0.0.1:" << relay.port() << '\n';
    sim::printRemoteSettings(out, hand);
    // Qt::endl flushes the lines buffered so far, which would otherwise stay unseen while exec
    // runs.
    out << "The device behind it echoes every TALK packet." << Qt::endl;
    return app.exec();
}
