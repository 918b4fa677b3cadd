// Serves a folder as the update server on loopback for trying the program by hand.
// The folder holds manifest.json (answered at "/morvane-release/") and the files it names.

#include "example.h"
#include "updateserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <cstdio>

// Checks the command line first, then loads or makes the certificates, starts the server, writes
// the example if asked and enters the event loop. Returns 2 for a wrong command line and 1 when
// certificates, listening or the example fail.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane-update-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("HTTPS update server on 127.0.0.1 serving a folder"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("folder with manifest.json and the files"));
    // The default 0 lets the system pick a free port; the one really used is printed further down
    // from serverPort().
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port to listen on"),
                                  QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    QCommandLineOption exampleOption(
        QStringLiteral("example"),
        QStringLiteral("first write into the folder a manifest offering the next version of the built "
                       "KQ-57K plug-in with a newer firmware file"));
    parser.addOption(exampleOption);
    QCommandLineOption pluginsOption(
        QStringLiteral("plugins"), QStringLiteral("plug-ins folder the example takes the plug-in from"),
        QStringLiteral("folder"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/plugins"));
    parser.addOption(pluginsOption);
    QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("answer requests for PATH (without its query, e.g. /kq57k-changelog.html) MS "
                       "milliseconds late; may be given more than once"),
        QStringLiteral("PATH=MS"));
    parser.addOption(delayOption);
    parser.process(app);
    // Exactly one folder is required. showHelp() prints the help and ends the process with code 2,
    // so first() below has an element to return.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    // Delays by path, read before anything is made so that a wrong value changes nothing.
    QHash<QString, int> delays;
    // Splitting at the last '=' lets the path contain one itself: "/a=b=250" gives the path "/a=b"
    // and 250 ms.
    for (const QString& delay : parser.values(delayOption)) {
        const int split = delay.lastIndexOf(QLatin1Char('='));
        bool number = false;
        const int ms = delay.mid(split + 1).toInt(&number);
        // split is -1 without '=' and 0 with an empty path. That test is needed besides the number
        // check, because for "500" mid(0) is the whole text and parses as a number.
        if (split <= 0 || !number || ms < 0) {
            std::fprintf(stderr, "--delay wants PATH=MS, not %s\n", qPrintable(delay));
            return 2;
        }
        // A path given twice keeps its last delay, since insert() replaces the value.
        delays.insert(delay.left(split), ms);
    }

    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();
    // The certificates are made once and kept, so the CA needs to be trusted only once.
    const QString certificates =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/certificates");
    updatesim::TestCertificates made;
    // The presence of server.pem alone decides whether the stored set is loaded; the isValid()
    // check below catches a set that cannot be read.
    if (QFile::exists(certificates + QStringLiteral("/server.pem"))) {
        // A file that cannot be opened gives an empty array, which becomes a null certificate or
        // key and so fails isValid().
        auto read = [&](const QString& name) {
            QFile file(certificates + '/' + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Only the path of the CA is needed here, for the message at the end. made.ca stays null,
        // which isValid() does not look at.
        made.caFile = certificates + QStringLiteral("/ca.pem");
        made.server = QSslCertificate(read(QStringLiteral("server.pem")));
        made.serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec);
    } else {
        made = updatesim::TestCertificates::make(certificates);
    }
    // Loading stored files sets no error text, so the general message stands in for it; make()
    // brings its own.
    if (!made.isValid()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(made.error.isEmpty() ? QStringLiteral("bad certificates") : made.error));
        return 1;
    }

    updatesim::UpdateServer server(made.server, made.serverKey);
    server.setFolder(folder);
    // A Delay fault uses only its kind and delayMs; status and location are just filled in to
    // reach the fourth member.
    for (auto it = delays.cbegin(); it != delays.cend(); ++it)
        server.setFault(it.key(), updatesim::Fault{updatesim::Fault::Delay, 0, {}, it.value()});
    if (!server.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Must come after start(): with port 0 the number in baseUrl() is known only once the server
    // listens. Files written now are still served, because the folder is read anew at each
    // request.
    if (parser.isSet(exampleOption)) {
        const updatesim::Example example = updatesim::Example::write(
            folder, server.baseUrl(), QDir(parser.value(pluginsOption)).absolutePath(),
            QStringLiteral(MORVANE_VERSION_TEXT));
        if (!example.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(example.error));
            return 1;
        }
        std::printf("wrote     %s: offers %s (version %s) with firmware KQ-57K.gwp (%s)\n",
                    qPrintable(example.written.join(QStringLiteral(", "))), qPrintable(example.offeredPlugin),
                    qPrintable(example.offeredVersion), qPrintable(example.firmwareVersion));
    }
    QObject::connect(
        &server, &updatesim::UpdateServer::requestReceived, [](const updatesim::RequestRecord& r) {
            // Flushed line by line so that requests show up at once when the output goes to a pipe
            // or a file.
            std::printf("%s %s  [%s]\n", qPrintable(r.method), qPrintable(r.path), qPrintable(r.userAgent));
            std::fflush(stdout);
        });
    std::printf("serving %s on port %d\n", qPrintable(folder), server.serverPort());
    std::printf("setting   [Update] serverUrl=%s\n", qPrintable(server.baseUrl()));
    std::printf("trust CA  %s\n", qPrintable(made.caFile));
    // exec() does not return while the server runs, so the address and CA lines are pushed out
    // before it.
    std::fflush(stdout);
    return app.exec();
}
