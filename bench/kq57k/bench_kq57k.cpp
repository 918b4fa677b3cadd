// A full "config" reply (about 1,600 lines) read and parsed by readValues from the
// simulated unit, against a plain read of the same bytes through the same
// pseudo-terminal in the same run. Prints medians and their ratio.

#include "localconnector.h"
#include "portlister.h"
#include "simulatedunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using moduleKQ_57K::LocalConnector;

namespace {

class OnePortLister : public moduleKQ_57K::PortLister
{
public:
    explicit OnePortLister(QString path) : path(std::move(path)) {}
    QList<moduleKQ_57K::SerialPortEntry> availablePorts() const override
    {
        return {{path, QString::fromLatin1(LocalConnector::portDescription)}};
    }

private:
    QString path;
};

// 100 users of 16 fields: the bulk of a real configuration.
QMap<QString, QString> fullConfiguration()
{
    QMap<QString, QString> c = kq57ksim::SimulatedUnit::defaultConfiguration();
    for (int u = 1; u <= 100; ++u) {
        const QString prefix = QStringLiteral("config.user[%1].").arg(u);
        c.insert(prefix + "name", QStringLiteral("\"Uživatel číslo %1\"").arg(u));
        c.insert(prefix + "phone_number", QStringLiteral("\"+420%1\"").arg(600000000 + u));
        for (int i = 1; i <= 4; ++i) {
            c.insert(prefix + QStringLiteral("input_permissions[%1].report_on").arg(i),
                     u % 2 ? "true" : "false");
            c.insert(prefix + QStringLiteral("input_permissions[%1].report_off").arg(i),
                     u % 3 ? "true" : "false");
        }
        for (int r = 1; r <= 2; ++r) {
            c.insert(prefix + QStringLiteral("relay_permissions[%1].can_sms").arg(r), "true");
            c.insert(prefix + QStringLiteral("relay_permissions[%1].can_call").arg(r), "false");
            c.insert(prefix + QStringLiteral("relay_permissions[%1].usage_limit").arg(r),
                     QString::number(u * r));
        }
    }
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qSetMessagePattern(QString());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    QTemporaryDir dir;
    kq57ksim::SimulatedUnit unit(dir.filePath(QStringLiteral("kq57k-bench")));
    unit.setConfigurationStore(fullConfiguration());
    QString error;
    if (!unit.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    LocalConnector link;
    link.setPortLister(std::make_shared<OnePortLister>(unit.linkPath()));
    DeviceInfo found;
    QObject::connect(&link, &LocalConnector::deviceFound, [&](DeviceInfo d) { found = d; });
    link.getSerialDevices();
    link.deviceSelected(found);

    const int rounds = 5;
    const int perRound = 6;
    std::vector<double> linkMs, plainMs;
    int keys = 0;
    qint64 bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        link.connectDevice();
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer t;
            t.start();
            keys = link.readValues(QStringLiteral("config")).size();
            linkMs.push_back(t.nsecsElapsed() / 1e6);
        }
        link.disconnectDevice();

        QSerialPort port;
        port.setPortName(unit.linkPath());
        if (!port.open(QIODevice::ReadWrite)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(unit.linkPath()));
            return 1;
        }
        port.setBaudRate(115200);
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer t;
            t.start();
            port.write("config?\r\n");
            port.waitForBytesWritten(5000);
            QByteArray data;
            while (!data.endsWith("\r\nOK\r\n")) {
                if (!port.waitForReadyRead(5000))
                    break;
                data += port.readAll();
            }
            plainMs.push_back(t.nsecsElapsed() / 1e6);
            bytes = data.size();
        }
        port.close();
    }
    unit.stop();

    // The first round warms caches on both sides.
    linkMs.erase(linkMs.begin(), linkMs.begin() + perRound);
    plainMs.erase(plainMs.begin(), plainMs.begin() + perRound);
    const double l = median(linkMs);
    const double p = median(plainMs);
    std::printf("KQ-57K full configuration read: %d keys, %lld bytes\n", keys, static_cast<long long>(bytes));
    std::printf("readValues (read + parse): median %.2f ms over %zu reads\n", l, linkMs.size());
    std::printf("plain read of the same bytes: median %.2f ms over %zu reads\n", p, plainMs.size());
    std::printf("ratio readValues / plain read: %.2f\n", l / p);
    return keys > 1500 ? 0 : 1;
}
