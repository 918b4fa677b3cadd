/*
 * Keeps the state of a simulated bootloader upload. An init line empties the body, block lines
 * decode their hex and append to it, and checkPasses() and run() compare it with the image given
 * to expect(). Blocks are refused until an init was accepted, and run() ends that phase, so the
 * next upload needs a new init.
 */
#include "programming.h"

namespace kq57ksim {

namespace {
const QByteArray ok = QByteArrayLiteral("OK\r\n");

// Two lower-case hex digits a byte, nothing else.
bool isBlockHex(const QString& text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}
} // namespace

void Programming::expect(const QByteArray& image, const QString& version)
{
    expecting = true;
    expected = image;
    expectedVersion = version;
}

bool Programming::isProgramLine(const QString& line)
{
    return line == QLatin1String("program init") || line.startsWith(QLatin1String("program "));
}

QByteArray Programming::answer(const QString& line)
{
    if (line == QLatin1String("program init")) {
        // A silent or refused init returns before the reset below, so the state of an earlier
        // upload stays as it was.
        switch (switches.init) {
        case ProgrammingFaults::InitAnswer::Silent:
            return QByteArray();
        case ProgrammingFaults::InitAnswer::Error:
            return QByteArrayLiteral("ERROR: program init refused\r\n");
        case ProgrammingFaults::InitAnswer::Ok:
            break;
        }
        initialised = true;
        blocksSeen = 0;
        collected.clear();
        sizes.clear();
        return ok;
    }
    if (!initialised)
        return QByteArrayLiteral("ERROR: program init first\r\n");
    const QString hex = line.mid(int(qstrlen("program ")));
    if (!isBlockHex(hex))
        return QByteArrayLiteral("ERROR: bad block\r\n");
    // Refused blocks count too: with refusedBlock 2 the third block fails, and sending it again
    // makes it number 3, which is taken. The default -1 never matches.
    if (blocksSeen++ == switches.refusedBlock)
        return QByteArrayLiteral("ERROR: block refused\r\n");
    const QByteArray block = QByteArray::fromHex(hex.toLatin1());
    collected += block;
    sizes += block.size();
    return ok;
}

bool Programming::checkPasses() const
{
    if (!initialised || !expecting)
        return true;
    return collected == expected;
}

QString Programming::run()
{
    // Compared before initialised is cleared, since the result depends on it.
    const bool flashed = initialised && expecting && collected == expected;
    initialised = false;
    return flashed ? expectedVersion : QString();
}

} // namespace kq57ksim
