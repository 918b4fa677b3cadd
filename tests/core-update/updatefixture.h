#pragma once

// Shared by the update suites: certificates, a trusted and an untrusted server, manifests,
// a recording installer opener and the log.

#include "../core-tunnel/logcapture.h"
#include "downloader.h"
#include "installeropener.h"
#include "remotetiming.h"
#include "updateserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace updatetest {

// Answers the installer open and remembers what was opened.
struct InstallerRecorder
{
    QStringList opened;
    bool succeed = true;

    void install()
    {
        platform::setInstallerOpener([this](const QString& path) {
            opened << path;
            return succeed;
        });
    }
    ~InstallerRecorder() { platform::setInstallerOpener({}); }
};

inline QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray manifest(const QJsonObject& program, const QJsonArray& modules)
{
    QJsonObject sw = program;
    sw.insert(QStringLiteral("modules"), modules);
    return QJsonDocument(QJsonObject{{QStringLiteral("sw"), sw}}).toJson();
}

// Certificates made once per process; the trusted CA goes into the default configuration,
// the other one is never trusted.
struct Certificates
{
    QTemporaryDir dir;
    updatesim::TestCertificates trusted;
    updatesim::TestCertificates untrusted;

    bool make()
    {
        trusted = updatesim::TestCertificates::make(dir.filePath(QStringLiteral("trusted")));
        untrusted = updatesim::TestCertificates::make(dir.filePath(QStringLiteral("untrusted")));
        if (!trusted.isValid() || !untrusted.isValid())
            return false;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = config.caCertificates();
        cas << trusted.ca;
        config.setCaCertificates(cas);
        QSslConfiguration::setDefaultConfiguration(config);
        return true;
    }
    std::unique_ptr<updatesim::UpdateServer> server(bool trustedCa = true) const
    {
        const updatesim::TestCertificates& c = trustedCa ? trusted : untrusted;
        auto s = std::make_unique<updatesim::UpdateServer>(c.server, c.serverKey);
        return s->start() ? std::move(s) : nullptr;
    }
};

// Short enough for the silent-server cases, long enough for a loaded machine.
inline void shortenWaits()
{
    core::RemoteTiming timing;
    timing.updateTransferMs = 2000;
    timing.updateDownloadMs = 4000;
    core::RemoteTiming::set(timing);
}

} // namespace updatetest
