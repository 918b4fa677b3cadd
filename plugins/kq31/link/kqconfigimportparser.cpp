/*
 * Turns the hexadecimal text of a configuration file into bytes and passes them to
 * KQ31Command::parseConfig. decodeHex checks the text and leaves by exception on failure, so
 * parseFile writes to the caller's structure only after both steps have returned.
 */
#include "kqconfigimportparser.h"

#include "kq31command.h"

#include <QDebug>

#include <stdexcept>

namespace moduleKQ_31 {

namespace {
// Value 0 to 15 of a digit in either case, or -1 for any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}
} // namespace

QByteArray KQConfigImportParser::decodeHex(const QByteArray& bytes)
{
    // A single trailing newline after 2048 digits already fails here.
    if (bytes.size() % 2 != 0) {
        qDebug() << "Chybna delka souboru";
        fail(tr("Neplatný formát souboru."));
    }
    QByteArray image;
    image.reserve(bytes.size() / 2);
    // Noted instead of thrown at once; the break leaves image short, so the length test uses
    // bytes.size().
    bool badPair = false;
    // Strictly two digits a byte: no blanks, signs or prefixes.
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const int high = hexDigit(bytes.at(i));
        const int low = hexDigit(bytes.at(i + 1));
        if (high < 0 || low < 0) {
            qDebug() << "Chyba v konverzi";
            badPair = true;
            break;
        }
        // "3F" gives 3 << 4 | 15 = 0x3F.
        image.append(char(high << 4 | low));
    }
    // The length is judged on the whole file, before a bad pair.
    if (bytes.size() / 2 != ImageSize) {
        qDebug() << "Chybna delka dat.";
        fail(tr("Chybná délka dat souboru."));
    }
    if (badPair)
        fail(tr("Neplatný formát souboru."));
    return image;
}

bool KQConfigImportParser::parseFile(QByteArray bytes, KQ31_Config* config)
{
    const QByteArray image = decodeHex(bytes);
    const KQ31_Config decoded = KQ31Command::parseConfig(image);
    // With a null config the call only checks the file.
    if (config)
        *config = decoded;
    qDebug() << "Import from file";
    return true;
}

} // namespace moduleKQ_31
