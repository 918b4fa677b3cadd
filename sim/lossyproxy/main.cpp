// Runs the lossy proxy between the program and a relay, for driving the remote road by hand
// over a link that loses datagrams.

#include "lossyproxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Turns the command line into a rule list and a relay address, starts the proxy with them and
// prints each applied rule while the event loop runs. The rules are parsed first, then the relay
// text is checked, and the socket is opened last, so a bad rule or relay text ends the run before
// a port is taken. Those two exit with 2, a failed listen with 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "UDP proxy on 127.0.0.1 between the program and the relay, losing datagrams by rule.\n"
        "A RULE is DIRECTION:SELECTOR; DIRECTION is to-relay, to-program or both; SELECTOR is\n"
        "every=N (the Nth, 2Nth, ... datagram of that direction), first=N (the first N), number=K\n"
        "(the Kth), type=NAME[*M] (the first M frames of that type) or type=NAME@K (the Kth frame\n"
        "of that type); NAME is INIT, AUTH, CON1, CON2, HB, TALK, CLOSE or BULK. The first rule\n"
        "that fits a datagram decides."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("UDP port the program talks to (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption relayOption(QStringLiteral("relay"), QStringLiteral("The relay, HOST:PORT."),
                                         QStringLiteral("host:port"), QStringLiteral("127.0.0.1:9000"));
    const QCommandLineOption dropOption(QStringLiteral("drop"),
                                        QStringLiteral("Lose the datagrams that RULE picks (repeatable)."),
                                        QStringLiteral("rule"));
    const QCommandLineOption doubleOption(
        QStringLiteral("double"), QStringLiteral("Send the datagrams that RULE picks twice (repeatable)."),
        QStringLiteral("rule"));
    parser.addOptions({portOption, relayOption, dropOption, doubleOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    sim::LossyProxy proxy;
    QString error;
    // Drop rules are appended before double rules, whatever their order on the command line. By
    // the first-fit rule in the help text, a datagram that fits both kinds is lost: with --double
    // both:every=2 --drop to-relay:number=2, the second datagram to the relay is dropped.
    for (const auto& [option, duplicate] : {std::pair{dropOption, false}, std::pair{doubleOption, true}}) {
        for (const QString& text : parser.values(option)) {
            sim::LossyProxy::Rule rule;
            if (!sim::LossyProxy::parse(text, duplicate, &rule, &error)) {
                err << error << '\n';
                return 2;
            }
            proxy.rules.append(rule);
        }
    }
    const QString relay = parser.value(relayOption);
    // Splitting at the last colon leaves the colons of an IPv6 address in the host part.
    const int colon = relay.lastIndexOf(QLatin1Char(':'));
    const QHostAddress relayAddress(relay.left(colon));
    const uint relayPort = relay.mid(colon + 1).toUInt();
    // QHostAddress resolves no names, so localhost is null here, and toUInt gives 0 for text that
    // is no number. Without a colon, left(-1) and mid(0) both give the whole text, so the colon
    // needs its own test. The upper bound protects the quint16 cast, where 70000 would become
    // 4464.
    if (colon < 0 || relayAddress.isNull() || relayPort == 0 || relayPort > 65535) {
        err << "--relay wants HOST:PORT with a literal address, not " << relay << '\n';
        return 2;
    }
    proxy.setRelay(relayAddress, quint16(relayPort));
    if (!proxy.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    QObject::connect(&proxy, &sim::LossyProxy::ruleApplied, &app,
                     [&out](const QString& event) { out << event << Qt::endl; });
    // The port is read back after listen because port 0 lets the system choose one.
    out << "Lossy proxy on 127.0.0.1:" << proxy.port() << " for the relay " << relay << '\n'
        << "Rules: " << proxy.rules.size() << '\n'
        << "Point the parameter server at it: build/sim/paramserver/morvane-paramserver --relay 127.0.0.1:"
        << proxy.port() << Qt::endl;
    return app.exec();
}
