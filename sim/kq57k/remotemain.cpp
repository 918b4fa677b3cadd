// Runs the relay simulator with a simulated remote KQ-57K behind it, on loopback, for
// trying the program's remote road by hand. Prints the host's "Remote" settings to use.

#include "relaykeys.h"
#include "relayserver.h"
#include "remoteunit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {
QByteArray randomText(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return text;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePrivate(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(data) == data.size();
}

QString iniText(QString text)
{
    return '"' + text.replace('\\', QStringLiteral("\\\\")).replace('\n', QStringLiteral("\\n")) + '"';
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
                                      QStringLiteral("code"));
    const QCommandLineOption phoneOption(QStringLiteral("phone"), QStringLiteral("Phone number to require."),
                                         QStringLiteral("phone"));
    parser.addOptions({portOption, codeOption, rkOption, phoneOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(folder)) {
        err << "Cannot create " << folder << '\n';
        return 1;
    }
    const QString privatePath = folder + QStringLiteral("/relay-private.pem");
    const QString publicPath = folder + QStringLiteral("/relay-public.pem");
    const QString keysPath = folder + QStringLiteral("/keys.ini");
    if (!QFile::exists(privatePath) || !QFile::exists(publicPath) || !QFile::exists(keysPath)) {
        const sim::RelayKeyPair pair = sim::generateRelayKeyPair();
        QSettings texts(keysPath, QSettings::IniFormat);
        texts.setValue(QStringLiteral("keyText"), QString::fromLatin1(randomText(8)));
        texts.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(randomText(10)));
        texts.sync();
        QFile::setPermissions(keysPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (pair.privatePem.isEmpty() || !writePrivate(privatePath, pair.privatePem) ||
            !writePrivate(publicPath, pair.publicPem) || texts.status() != QSettings::NoError) {
            err << "Cannot make the relay keys in " << folder << '\n';
            return 1;
        }
    }
    const QSettings texts(keysPath, QSettings::IniFormat);
    sim::RelayServer::Keys keys;
    keys.privatePem = readFile(privatePath);
    keys.keyText = texts.value(QStringLiteral("keyText")).toString().toLatin1();
    keys.keyText8082 = texts.value(QStringLiteral("keyText8082")).toString().toLatin1();

    sim::RelayServer relay(keys);
    kq57ksim::RemoteUnit unit;
    unit.knobs.requiredCode = parser.value(codeOption).toUtf8();
    relay.setDevice(&unit);
    relay.expectRegistration(parser.value(rkOption).toLatin1());
    relay.expectPhone(parser.value(phoneOption).toUtf8());
    relay.expectMs(true); // the KQ-57K session asks for the flag
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &unit, &kq57ksim::RemoteUnit::sessionOpened);
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &app,
                     [&] { out << "Session opened" << Qt::endl; });
    if (!relay.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    out << "Relay with a remote KQ-57K on 127.0.0.1:" << relay.port() << '\n'
        << "The host's settings, group [Remote]:\n"
        << "keyText=" << keys.keyText << '\n'
        << "keyText8082=" << keys.keyText8082 << '\n'
        << "relayPublicKey=" << iniText(QString::fromLatin1(readFile(publicPath))) << '\n'
        << "Serial number of the unit: " << unit.status.serial << Qt::endl;
    return app.exec();
}
