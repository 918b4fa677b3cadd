/*
 * Answers HTTPS GET requests on loopback from a table of bodies or from a folder, and can answer
 * wrongly, late or not at all for chosen paths. incomingConnection() starts TLS on a socket,
 * readRequest() gathers the request head, logs it and passes the target to answer(), which picks a
 * fault and gets the body through lookup(). Routes, faults and the log are shared by all
 * connections and consulted when a request is handled, so they can be changed while the server
 * runs. Sockets belong to the server and delete themselves on disconnect. A separate part creates
 * the test certificates by running openssl.
 */
#include "updateserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace updatesim {

namespace {
// A code outside the list gets the word "Status": a Status fault with 503 sends "HTTP/1.1 503
// Status" and the same word as its body.
const char* reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The C locale keeps day and month names English on any system, as HTTP dates require. The quotes
// make GMT literal text, which fits because the time is taken in UTC.
QByteArray httpDate()
{
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

// A negative length sends no Content-Length: the body then ends with the connection.
QByteArray response(int status, const QByteArray& contentType, const QByteArray& body, qint64 length,
                    const QByteArray& extra = QByteArray())
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    // The length is passed apart from the body so that the two may differ: Truncate announces more
    // than it sends, and trickle() sends the head with an empty body.
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Last-Modified: " + httpDate() + "\r\n";
    head += "Connection: close\r\n";
    // Extra header lines must end with their own CRLF, because the blank line that closes the head
    // follows directly.
    head += extra;
    return head + "\r\n" + body;
}
} // namespace

UpdateServer::UpdateServer(const QSslCertificate& cert, const QSslKey& privateKey, QObject* parent)
    : QTcpServer(parent), certificate(cert), key(privateKey)
{
}

bool UpdateServer::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

// serverPort() is 0 until the server listens, so the address is usable only after start() has
// succeeded.
QString UpdateServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

// The path is compared as text with the request target, so it needs its leading slash and any
// percent escapes as the client sends them. Setting a path again replaces its body.
void UpdateServer::setFile(const QString& path, const QByteArray& body, const QByteArray& contentType)
{
    routes.insert(path, Route{body, contentType});
}

void UpdateServer::setManifest(const QByteArray& json)
{
    setFile(QStringLiteral("/morvane-release/"), json, "application/json");
}

// A path takes one fault at a time, and the key may include a query. A fault of kind None on
// "/a?x=1" exempts that query from a fault set on "/a".
void UpdateServer::setFault(const QString& path, const Fault& fault)
{
    faults.insert(path, fault);
}

QStringList UpdateServer::requestedPaths() const
{
    QStringList paths;
    for (const RequestRecord& record : log)
        paths << record.path;
    return paths;
}

// Takes the raw descriptor before QTcpServer would wrap it in a plain QTcpSocket, so that the
// connection can speak TLS.
void UpdateServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    // Nothing is connected to the socket yet, so it can be deleted directly.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // The certificate and key must be in place before startServerEncryption(), as the handshake
    // presents them to the client.
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // Deleted through the event loop, because disconnected may be emitted from within the socket's
    // own code.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // A client that refuses the certificate ends the handshake; the socket goes with it.
    connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
            [socket](const QList<QSslError>&) { socket->abort(); });
    // Returns at once; the handshake goes on in the event loop, and readyRead then delivers
    // decrypted bytes.
    socket->startServerEncryption();
}

void UpdateServer::readRequest(QSslSocket* socket)
{
    // A request may arrive in several pieces. The part read so far is kept as a property of the
    // socket, so it is separate for each connection and goes away with it.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    // Whatever follows the blank line is dropped, as a GET needs no body.
    socket->setProperty("buffer", QByteArray());
    // Splitting at LF leaves a CR on each line, which trimmed() removes. "GET /a HTTP/1.1" gives
    // three parts; value() returns an empty array for a missing part, so a short line does no harm
    // here.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RequestRecord record;
    record.method = QString::fromLatin1(requestLine.value(0));
    record.path = QString::fromLatin1(requestLine.value(1));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Header names are compared in lower case because HTTP ignores their case. If the header
        // is repeated, the last one is kept.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            record.userAgent = QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    // Logged before the check below, so refused requests appear too. The signal comes before the
    // answer: a directly connected slot can still set a route or fault that applies to this
    // request.
    log << record;
    emit requestReceived(record);

    // A request line needs a method, a target and a version. The 11 is the length of "bad
    // request".
    if (record.method != QLatin1String("GET") || requestLine.size() < 3) {
        socket->write(response(400, "text/plain", "bad request", 11));
        socket->disconnectFromHost();
        return;
    }
    answer(socket, record.path);
}

// Tries the full target, then the path without its query, then the folder. For "/a.bin?v=2" a
// route with that query wins over one for "/a.bin". When nothing matches it returns false and
// leaves *route as it was.
bool UpdateServer::lookup(const QString& target, Route* route) const
{
    if (routes.contains(target)) {
        *route = routes.value(target);
        return true;
    }
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    if (routes.contains(path)) {
        *route = routes.value(path);
        return true;
    }
    if (root.isEmpty())
        return false;
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    // Checked after decoding, so "/%2e%2e/x" is refused like "/../x". Whole segments are compared,
    // so a name such as "a..b" still passes.
    if (decoded.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString file = decoded == QLatin1String("/morvane-release/")
                             ? root + QStringLiteral("/manifest.json")
                             : root + decoded;
    // Opened at each request, so a changed file is served without a restart. isFile() turns away
    // folders, for example the target "/".
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    route->body = in.readAll();
    route->contentType = file.endsWith(QLatin1String(".json"))   ? "application/json"
                         : file.endsWith(QLatin1String(".html")) ? "text/html; charset=utf-8"
                                                                 : "application/octet-stream";
    return true;
}

void UpdateServer::answer(QSslSocket* socket, const QString& target)
{
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    // A fault for the full target goes before one for the path alone; without either, the default
    // Fault has kind None.
    const Fault fault = faults.value(target, faults.value(path));
    Route route;
    const bool found = lookup(target, &route);

    switch (fault.kind) {
    // Neither writes nor closes, so the client is left to run into its own timeout.
    case Fault::Silent:
        return;
    case Fault::Delay: {
        // The client may leave during the delay, and the socket then deletes itself; the guarded
        // pointer becomes null and the timer does nothing.
        QPointer<QSslSocket> guard(socket);
        QTimer::singleShot(fault.delayMs, this, [this, guard, target] {
            if (!guard)
                return;
            // Looked up again when the time is up, so a route or file changed during the delay is
            // what gets sent.
            Route later;
            if (lookup(target, &later))
                guard->write(response(200, later.contentType, later.body, later.body.size()));
            else
                guard->write(response(404, "text/plain", "not found", 9));
            guard->disconnectFromHost();
        });
        return;
    }
    // The route plays no part here: the status is sent whether or not the path exists.
    case Fault::Status: {
        const QByteArray body = QByteArray(reasonOf(fault.status));
        socket->write(response(fault.status, "text/plain", body, body.size()));
        break;
    }
    case Fault::Redirect: {
        const QByteArray body = "moved";
        socket->write(
            response(302, "text/plain", body, body.size(), "Location: " + fault.location.toUtf8() + "\r\n"));
        break;
    }
    // A body of 101 bytes is announced as 101 but only 50 are sent before the connection closes,
    // which the client must notice as an incomplete download.
    case Fault::Truncate:
        socket->write(response(
            200, route.contentType.isEmpty() ? QByteArray("application/octet-stream") : route.contentType,
            route.body.left(route.body.size() / 2), route.body.size()));
        socket->flush();
        socket->disconnectFromHost();
        return;
    // Both kinds need a body to send; a path that is not found gets an ordinary 404.
    case Fault::Trickle:
    case Fault::TrickleUnannounced:
        if (found) {
            trickle(socket, route, fault);
            return;
        }
        socket->write(response(404, "text/plain", "not found", 9));
        break;
    case Fault::None:
        if (found)
            socket->write(response(200, route.contentType, route.body, route.body.size()));
        else
            socket->write(response(404, "text/plain", "not found", 9));
        break;
    }
    // Reached by the cases that break out of the switch. disconnectFromHost() still sends what is
    // waiting to be written before it closes.
    socket->disconnectFromHost();
}

void UpdateServer::trickle(QSslSocket* socket, const Route& route, const Fault& fault)
{
    const bool announced = fault.kind == Fault::Trickle;
    // The head goes out at once. With -1 no length is announced, and the client learns the end
    // only from the close.
    socket->write(response(200, route.contentType, QByteArray(), announced ? route.body.size() : -1));
    // A child of the socket, so a client that leaves also ends the timer.
    auto* timer = new QTimer(socket);
    // The count must live on between ticks, and the lambda's own copies are const, so it is held
    // through a shared pointer.
    auto sent = std::make_shared<int>(0);
    const QByteArray body = route.body;
    // At least one byte per tick, or the loop would never reach the end of the body.
    const int chunk = qMax(1, fault.chunk);
    // With 10 bytes and a chunk of 4, the ticks send 4, 4 and 2; the count is then 12, which ends
    // the transfer. An empty body closes on the first tick.
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, chunk] {
        socket->write(body.mid(*sent, chunk));
        *sent += chunk;
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(qMax(1, fault.delayMs));
}

// Runs openssl three times: a self-signed CA, a server key with its request, and the CA's
// signature on that request. Blocks until they finish, overwrites files of the same names, and
// reports failure through error.
TestCertificates TestCertificates::make(const QString& folder)
{
    TestCertificates result;
    QDir().mkpath(folder);
    // Running inside the folder lets the commands use bare file names for what they read and
    // write.
    auto run = [&](const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(folder);
        openssl.start(QStringLiteral("openssl"), arguments);
        // waitForFinished() also returns false if openssl cannot be started or takes over 60
        // seconds; the message may then lack any text from openssl.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            result.error =
                QStringLiteral("openssl %1 failed: %2")
                    .arg(arguments.join(' '), QString::fromLocal8Bit(openssl.readAllStandardError()));
            return false;
        }
        return true;
    };
    QFile ext(folder + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("cannot write ") + ext.fileName();
        return result;
    }
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();

    // -nodes leaves the private keys unencrypted, so that openssl and QSslKey read them without a
    // passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order is fixed, since signing needs the files of both earlier commands. The || chain
    // stops at the first failure, with error already set by run().
    if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
             QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                         QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Morvane update test CA")}) ||
        !run(QStringList{QStringLiteral("req")} + ecKey +
             QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                         QStringLiteral("server.csr"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=127.0.0.1")}) ||
        !run(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                         QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                         QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("30"),
                         QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
        return result;

    auto read = [&](const QString& name) {
        QFile file(folder + '/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    result.caFile = folder + QStringLiteral("/ca.pem");
    result.ca = QSslCertificate(read(QStringLiteral("ca.pem")));
    result.server = QSslCertificate(read(QStringLiteral("server.pem")));
    // QSslKey has to be told the algorithm; Ec matches the -newkey ec above.
    result.serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec);
    if (result.ca.isNull() || result.server.isNull() || result.serverKey.isNull())
        result.error = QStringLiteral("cannot read the certificates made in ") + folder;
    return result;
}

} // namespace updatesim
