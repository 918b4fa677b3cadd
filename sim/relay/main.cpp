// Runs the relay simulator on a loopback port for trying the program by hand.
// The key pair and the two key texts are made on the first run and kept in this
// program's own data folder; the program prints the settings the host needs.

#include "relaykeys.h"
#include "relayserver.h"
#include "scripteddevice.h"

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

bool writePrivate(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The form a QSettings INI file keeps a text in.
QString iniText(QString text)
{
    return '"' + text.replace('\\', QStringLiteral("\\\\")).replace('\n', QStringLiteral("\\n")) + '"';
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
        out << "Made a new key pair and key texts in " << folder << '\n';
    }

    const QSettings texts(keysPath, QSettings::IniFormat);
    sim::RelayServer::Keys keys;
    keys.privatePem = readFile(privatePath);
    keys.keyText = texts.value(QStringLiteral("keyText")).toString().toLatin1();
    keys.keyText8082 = texts.value(QStringLiteral("keyText8082")).toString().toLatin1();
    const QByteArray publicPem = readFile(publicPath);

    sim::RelayServer relay(keys);
    sim::ScriptedDevice device;
    relay.setDevice(&device);
    relay.expectRegistration(parser.value(rkOption).toLatin1());
    relay.expectPhone(parser.value(phoneOption).toUtf8());
    if (!relay.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "Cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    QObject::connect(&relay, &sim::RelayServer::sessionOpened, &app,
                     [&] { out << "Session opened" << Qt::endl; });

    out << "Relay listening on 127.0.0.1:" << relay.port() << '\n'
        << "The host's settings, group [Remote]:\n"
        << "keyText=" << keys.keyText << '\n'
        << "keyText8082=" << keys.keyText8082 << '\n'
        << "relayPublicKey=" << iniText(QString::fromLatin1(publicPem)) << '\n'
        << "The device behind it echoes every TALK packet." << Qt::endl;
    return app.exec();
}
