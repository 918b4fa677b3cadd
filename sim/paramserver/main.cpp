// Runs the parameter-server simulator for trying the program by hand: every relay lookup
// is answered with the relay address given, and each request is printed.

#include "paramserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Starts a parameter server that has one answer for all devices and prints the setting that leads
// a host to it. The answer is set before the socket opens, and the port is read back afterwards,
// since port 0 lets the system choose. From then on the event loop drives the server, and its
// signal prints each request; a failed listen exits with 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-paramserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Parameter-server simulator for relay lookups, on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port (the host asks 8181)."),
                                        QStringLiteral("port"), QStringLiteral("8181"));
    const QCommandLineOption relayOption(QStringLiteral("relay"),
                                         QStringLiteral("Relay answered for every device, as host:port."),
                                         QStringLiteral("host:port"), QStringLiteral("127.0.0.1:9000"));
    parser.addOptions({portOption, relayOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    sim::ParamServer server;
    // No answer is set for a single device here, so each valid lookup falls through to this text.
    server.setFallbackAnswer(parser.value(relayOption));
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // The lambda holds references to the streams and the parser, which live in main until exec
    // returns. The server emits this signal before it sends its answer, so the line is printed
    // first.
    QObject::connect(&server, &sim::ParamServer::requestReceived, &app,
                     [&](const sim::ParamServer::Request& r) {
                         if (r.valid)
                             out << "Lookup for device " << r.deviceNumber << " answered "
                                 << parser.value(relayOption) << Qt::endl;
                         else
                             out << "Invalid request of " << r.datagram.size() << " bytes" << Qt::endl;
                     });

    out << "Parameter server listening on 127.0.0.1:" << server.port() << '\n'
        << "The host's setting, group [Remote]:\n"
        << "parameterServer=127.0.0.1" << Qt::endl;
    // The printed setting has no place for a port, so a server on another one needs this hint.
    if (server.port() != 8181)
        out << "The host asks port 8181 only." << Qt::endl;
    return app.exec();
}
