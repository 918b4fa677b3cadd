#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

class QSslSocket;

namespace updatesim {

// One request as the server received it.
struct RequestRecord
{
    QString method;
    QString path; // with its query
    QString userAgent;
};

// How a route answers instead of a plain 200.
struct Fault
{
    enum Kind
    {
        None,
        Status,            // `status` with a short text body
        Redirect,          // 302 to `location`
        Truncate,          // Content-Length of the whole body, but only half of it is sent
        Silent,            // never answers; the connection stays open
        Delay,             // answers after `delayMs`
        Trickle,           // the head at once, then `chunk` bytes of the body every `delayMs`
        TrickleUnannounced // the same without Content-Length: the body ends when the connection does
    };
    Kind kind = None;
    int status = 0;
    QString location;
    int delayMs = 0;
    int chunk = 1;
};

// An HTTPS update server on loopback: a minimal HTTP/1.1 GET server over TLS that serves the
// manifest at "/morvane-release/", change logs, module, firmware and installer files, from
// routes set by tests or from a folder. Every request is logged.
class UpdateServer : public QTcpServer
{
    Q_OBJECT

public:
    UpdateServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: any free port).
    bool start(quint16 port = 0);
    // "https://127.0.0.1:<port>": the value of the host's Update/serverUrl setting.
    QString baseUrl() const;

    // Serves body at path; a path with "?query" answers only that query, a path without one
    // answers any query that has no route of its own.
    void setFile(const QString& path, const QByteArray& body,
                 const QByteArray& contentType = QByteArrayLiteral("application/octet-stream"));
    void setManifest(const QByteArray& json);
    void setFault(const QString& path, const Fault& fault);
    void clearFaults() { faults.clear(); }
    // Paths without a route are looked up in this folder; "/morvane-release/" is its manifest.json.
    void setFolder(const QString& folder) { root = folder; }

    const QList<RequestRecord>& requests() const { return log; }
    QStringList requestedPaths() const;
    void clearLog() { log.clear(); }

signals:
    void requestReceived(const updatesim::RequestRecord& record);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Route
    {
        QByteArray body;
        QByteArray contentType;
    };
    void readRequest(QSslSocket* socket);
    void answer(QSslSocket* socket, const QString& target);
    bool lookup(const QString& target, Route* route) const;
    void trickle(QSslSocket* socket, const Route& route, const Fault& fault);

    QSslCertificate certificate;
    QSslKey key;
    QHash<QString, Route> routes;
    QHash<QString, Fault> faults;
    QString root;
    QList<RequestRecord> log;
};

// A test CA and a server certificate for 127.0.0.1 and localhost signed by it, made with the
// openssl command in a folder.
struct TestCertificates
{
    QString caFile;
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
    QString error;

    bool isValid() const { return error.isEmpty() && !server.isNull() && !serverKey.isNull(); }
    static TestCertificates make(const QString& folder);
};

} // namespace updatesim
