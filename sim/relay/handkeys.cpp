/*
 * Keeps one set of relay keys in a folder: a private PEM, a public PEM and an INI file with two
 * random key texts. loadOrMakeHandKeys makes the whole set when one of the three files is absent,
 * and then reads the keys back from disk in both cases, so a first run and a later run take them
 * from the same place. printRemoteSettings writes the host's share of them, without the private
 * key.
 */
#include "handkeys.h"

#include "relaykeys.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextStream>

namespace sim {

namespace {
QByteArray randomText(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QByteArray text;
    // sizeof counts the closing zero byte, so 1 is taken off; bounded excludes its upper limit,
    // which gives indexes 0 to 56 for the 57 characters. The alphabet leaves out I, O, l, 0 and 1.
    for (int i = 0; i < length; ++i)
        text.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return text;
}

bool writePrivate(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The permissions are narrowed while the file is still empty, before the key data goes in.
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
    // Backslashes are doubled before newlines become \n; in the other order the backslash of each
    // new \n would be doubled as well.
    return '"' + text.replace('\\', QStringLiteral("\\\\")).replace('\n', QStringLiteral("\\n")) + '"';
}
} // namespace

bool loadOrMakeHandKeys(const QString& folder, HandKeys* out, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create ") + folder;
        return false;
    }
    const QString privatePath = folder + QStringLiteral("/relay-private.pem");
    const QString publicPath = folder + QStringLiteral("/relay-public.pem");
    const QString keysPath = folder + QStringLiteral("/keys.ini");
    // One absent file replaces all three, since a new private key would not fit an old public one.
    if (!QFile::exists(privatePath) || !QFile::exists(publicPath) || !QFile::exists(keysPath)) {
        const RelayKeyPair pair = generateRelayKeyPair();
        QSettings texts(keysPath, QSettings::IniFormat);
        texts.setValue(QStringLiteral("keyText"), QString::fromLatin1(randomText(8)));
        texts.setValue(QStringLiteral("keyText8082"), QString::fromLatin1(randomText(10)));
        // sync writes the INI file now, so that it exists when its permissions are set and
        // status() can report a failed write.
        texts.sync();
        QFile::setPermissions(keysPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (pair.privatePem.isEmpty() || !writePrivate(privatePath, pair.privatePem) ||
            !writePrivate(publicPath, pair.publicPem) || texts.status() != QSettings::NoError) {
            *error = QStringLiteral("Cannot make the relay keys in ") + folder;
            return false;
        }
        out->made = true;
    }
    // These texts are plain ASCII when made here, so the Latin-1 conversions give back the same
    // bytes.
    const QSettings texts(keysPath, QSettings::IniFormat);
    out->keys.privatePem = readFile(privatePath);
    out->keys.keyText = texts.value(QStringLiteral("keyText")).toString().toLatin1();
    out->keys.keyText8082 = texts.value(QStringLiteral("keyText8082")).toString().toLatin1();
    out->publicPem = readFile(publicPath);
    return true;
}

void printRemoteSettings(QTextStream& out, const HandKeys& keys)
{
    out << "The host's settings, group [Remote]:\n"
        << "keyText=" << keys.keys.keyText << '\n'
        << "keyText8082=" << keys.keys.keyText8082 << '\n'
        << "relayPublicKey=" << iniText(QString::fromLatin1(keys.publicPem)) << '\n';
}

} // namespace sim
