/*
 * Talks to a KQ-57K unit over a serial port in a line protocol, where a command is answered by
 * value lines, "OK" or "ERROR". Search and selection settle the port name, connectDevice opens the
 * port and, in run mode 0, starts the unit's application, and load and save then carry values
 * between unit and item tree. Exchanges pass through beginExchange, which puts the line back in
 * step before the next command. They share connected, outOfStep, pendingConfirmations and
 * lastStatus, which also decides what counts as a changed status. Tree access is handed to
 * GuiPass, while port and poll timer belong to the worker thread.
 */
#include "localconnector.h"

#include "guipass.h"
#include "item.h"
#include "linktiming.h"
#include "linuxportlister.h"
#include "secretredaction.h"
#include "sectionpasses.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <array>

namespace moduleKQ_57K {

// Compared as a whole with the description the lister reports, so a port whose text differs in one
// character is not probed.
const char* const LocalConnector::portDescription = "KQ-57K USB Interface";

namespace {
const qint32 baudRate = 115200;
// Lines of its own that the unit may put between the answers before it counts as out of step.
constexpr int maxStrayLines = 64;

// Checks the form alone: an optional minus and at least one digit. An empty text, a lone "-" and
// "+5" are refused; whether the number fits a type is settled in convertValue.
bool isDecimal(const QStringRef& text)
{
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

// Converts one reply value; an invalid variant when no rule accepts the text.
QVariant convertValue(const QStringRef& text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    // Quotes are tested before digits, so a quoted 12 stays text while a bare 12 becomes a number.
    // The length test refuses a lone quote character, which both starts and ends with a quote and
    // would otherwise be read as an empty text.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2).toString();
    if (isDecimal(text)) {
        // Signed comes first, so a number is unsigned only when it has to be: 2147483647 gives an
        // int, 2147483648 overflows toInt and gives a uint. Code that looks at the variant's type,
        // as readRunMode does, must accept both.
        bool ok = false;
        const qint32 value = text.toInt(&ok);
        if (ok)
            return value;
        return text.toUInt(&ok); // 0 when it fits neither
    }
    // This ends more than one value: parseReply throws the whole reply away when a single text,
    // such as 12.5 or an empty one, ends up here.
    return QVariant();
}

// The text of a line up to its first zero byte, without CR and LF.
QString lineText(const QByteArray& line)
{
    QByteArray text = line;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    text.replace('\r', QByteArray()).replace('\n', QByteArray());
    // Latin-1 turns each byte into one character, so noise on the line cannot break the decoding
    // and simply fails the comparison with the expected answer.
    return QString::fromLatin1(text);
}

// Whether a reply key can answer a read of key: the key itself or one under it.
bool isUnder(const QString& replyKey, const QString& key)
{
    if (!replyKey.startsWith(key))
        return false;
    if (replyKey.size() == key.size())
        return true;
    // Equal lengths have returned already, so this index lies inside replyKey. The next character
    // must open a sub-key or an index: a read of "status.relay" accepts "status.relay[1]" but not
    // "status.relay_counter[1]".
    const QChar next = replyKey.at(key.size());
    return next == QLatin1Char('.') || next == QLatin1Char('[');
}

// Whether received text holds a line other than an empty one or "OK".
bool hasValueLine(const QByteArray& text)
{
    for (QByteArray line : text.split('\n')) {
        line.replace('\r', QByteArray());
        if (!line.isEmpty() && line != "OK")
            return true;
    }
    return false;
}

// A key missing from lastStatus arrives here as an invalid variant, whose toBool() is false, so an
// unreported input or relay shows as inactive.
IoState stateOf(const QVariant& value)
{
    return value.toBool() ? IoStateActive : IoStateInactive;
}
} // namespace

LocalConnector::LocalConnector(QObject* parent)
    : Connector(parent), lister(std::make_shared<LinuxPortLister>())
{
}

LocalConnector::~LocalConnector()
{
    qDebug() << Q_FUNC_INFO;
    if (port.isOpen())
        port.close();
}

// Replaces the LinuxPortLister set by the constructor. The pointer must not be null, since
// qualifyingPorts dereferences it without a test.
void LocalConnector::setPortLister(std::shared_ptr<PortLister> portLister)
{
    lister = std::move(portLister);
}

void LocalConnector::moveToWorkerThread(QThread* thread)
{
    // The timer is stopped first because a running QTimer can be stopped only from its own thread.
    // Timer and port are moved one by one, and the call has to come from the thread that owns them
    // now, as Qt lets an object be pushed to another thread but not pulled from it.
    pollTimer.stop();
    pollTimer.moveToThread(thread);
    moveToThread(thread);
    port.moveToThread(thread);
}

// ---- protocol primitives -------------------------------------------------------------------

bool LocalConnector::openPort()
{
    qDebug().noquote() << "Opening port " << port.portName();
    if (!port.open(QIODevice::ReadWrite)) {
        qDebug().noquote() << "Unable to open port!" << port.errorString();
        emit communicationError();
        return false;
    }
    if (!port.setBaudRate(baudRate)) {
        qDebug() << "Unable to set baud rate!";
        port.close();
        emit communicationError();
        return false;
    }
    qDebug() << "Port opened";
    portOpened();
    // With nothing remembered, the first status read after opening finds every key new and emits
    // its signals even without force.
    lastStatus.clear();
    return true;
}

// Follows each successful open. Confirmations owed before the port was closed will not be waited
// for, and a line that was out of step starts afresh. The count of refusals is left alone; save
// resets that itself.
void LocalConnector::portOpened()
{
    pendingConfirmations = 0;
    outOfStep = false;
}

void LocalConnector::closePort()
{
    if (port.isOpen())
        port.close();
}

// Leaves pollActive set, which is how resumePoll knows that polling is still wanted. Pauses are
// not counted: the first resumePoll ends them, and since start() restarts a QTimer, the full
// interval runs again from the end of the exchange.
void LocalConnector::pausePoll()
{
    pollTimer.stop();
}

void LocalConnector::resumePoll()
{
    if (pollActive)
        pollTimer.start();
}

void LocalConnector::stopPoll()
{
    // Clearing the flag matters as much as stopping the timer: a resumePoll that comes later, at
    // the end of an exchange already under way, must not bring polling back.
    pollActive = false;
    pollTimer.stop();
}

bool LocalConnector::writeLine(const QString& command, bool countConfirmation)
{
    // One command is one line: no value may start a second device command.
    QString line = command;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0));
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (!port.isOpen() || port.write(bytes) != bytes.size()) {
        qDebug().noquote() << "Write failed!" << port.errorString();
        // Part of the line may have left, and its remains would run into the next command. The
        // flag makes the next beginExchange resynchronise before anything else is sent.
        outOfStep = true;
        return false;
    }
    if (!port.waitForBytesWritten(LinkTiming::current().writeWaitMs)) {
        qDebug() << "Write timed out!";
        // Sent later, the rest would reach the unit in front of the next command.
        port.clear(QSerialPort::Output);
        outOfStep = true;
        return false;
    }
    // Counted only once the whole line has left, since a line that did not go out earns no
    // confirmation. Callers that read the answer themselves, or drop it, pass false; counting
    // there would make drainConfirmations wait for an "OK" that is already gone.
    if (countConfirmation)
        ++pendingConfirmations;
    return true;
}

LocalConnector::LineResult LocalConnector::readLine(QByteArray& line, int waitMs)
{
    // A piece may arrive without its line end, so the wait repeats until a whole line is buffered;
    // waitMs therefore limits the silence between pieces, not the total time. Errors are cleared
    // before each wait so that the one examined afterwards belongs to that wait. The caller's line
    // is written only for LineResult::Line, and keeps its line end.
    while (!port.canReadLine()) {
        port.clearError();
        if (!port.waitForReadyRead(waitMs)) {
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
                return LineResult::ReadError;
            return LineResult::Timeout;
        }
    }
    line = port.readLine();
    return LineResult::Line;
}

// True means that each counted write was answered, not that it was accepted. With three writes
// pending and the answers "OK", "ERROR", "OK" it returns true with refusedConfirmations raised by
// one, so a caller that cares for refusals, as save does, must look at that count too. With
// nothing pending it returns at once without reading.
bool LocalConnector::drainConfirmations()
{
    // Writes that read no reply leave their confirmations behind; a reply read after them
    // must not take those for its own. A line of the unit's own among them is passed over.
    int strayLines = 0;
    while (pendingConfirmations > 0) {
        QByteArray raw;
        if (readLine(raw, LinkTiming::current().pieceWaitMs) != LineResult::Line) {
            qDebug() << "Confirmations missing:" << pendingConfirmations;
            // The count is given up along with the failure; otherwise the next reading exchange
            // would wait again for answers that did not come.
            pendingConfirmations = 0;
            outOfStep = true;
            return false;
        }
        const QString text = lineText(raw);
        if (text.isEmpty())
            continue;
        if (text == QLatin1String("OK")) {
            --pendingConfirmations;
            continue;
        }
        if (text.startsWith(QLatin1String("ERROR"))) {
            qDebug().noquote() << "Refused:" << redactSecrets(text);
            ++refusedConfirmations;
            --pendingConfirmations;
            continue;
        }
        qDebug().noquote() << "Unexpected line instead of a confirmation:" << redactSecrets(text);
        // The 65th stray line ends the wait, so a unit that keeps sending lines of its own cannot
        // hold the worker thread here for good.
        if (++strayLines > maxStrayLines) {
            pendingConfirmations = 0;
            outOfStep = true;
            return false;
        }
    }
    return true;
}

// Returns true once no byte has come for quietMs, and false when the port fails or when data still
// flows after pieceWaitMs. What was thrown away is appended to dropped, which must not be null:
// resynchronise logs it and, after the probe, uses its emptiness as the proof of silence.
bool LocalConnector::dropUntilQuiet(int quietMs, QByteArray* dropped)
{
    // A unit that never falls silent is not in step either.
    QElapsedTimer talking;
    talking.start();
    forever
    {
        if (port.bytesAvailable() > 0) {
            *dropped += port.readAll();
            if (talking.elapsed() > LinkTiming::current().pieceWaitMs)
                return false;
            continue;
        }
        port.clearError();
        if (!port.waitForReadyRead(quietMs))
            return port.error() == QSerialPort::NoError || port.error() == QSerialPort::TimeoutError;
    }
}

bool LocalConnector::resynchronise()
{
    // An answer that came after its wait may still be on its way, and the next command must not
    // take it for its own. What comes is dropped until the line is quiet; then a question whose
    // answer is known goes out, and everything before that answer is dropped. The unit answers
    // in order, so the line is in step once that answer came and nothing followed it.
    static const QRegularExpression probeAnswer(QStringLiteral("^status\\.runmode = -?\\d+$"));
    const LinkTiming& timing = LinkTiming::current();
    // Answers still owed are among what gets dropped below, so waiting for them later would time
    // out.
    pendingConfirmations = 0;
    // A further attempt follows only when the unit did answer but something other than its "OK"
    // came behind the answer. Silence, endless talk or a failed write leave the loop at once.
    for (int attempt = 0; attempt < timing.resyncTries; ++attempt) {
        QByteArray dropped;
        const bool quiet = dropUntilQuiet(timing.settleMs, &dropped);
        if (!dropped.isEmpty())
            qDebug().noquote() << "Dropped:" << redactSecrets(QString::fromUtf8(dropped));
        if (!quiet || !writeLine(QStringLiteral("status.runmode?"), false))
            break;
        bool answered = false;
        for (int lines = 0; !answered && lines <= maxStrayLines; ++lines) {
            QByteArray raw;
            if (readLine(raw, timing.pieceWaitMs) != LineResult::Line)
                break;
            const QString text = lineText(raw);
            answered = probeAnswer.match(text).hasMatch();
            if (!answered && !text.isEmpty())
                qDebug().noquote() << "Dropped:" << redactSecrets(text);
        }
        if (!answered)
            break; // a unit that does not answer is not brought back by asking again
        // The run-mode answer may end without its "OK".
        QByteArray raw;
        // A timeout here counts as an answer without "OK" and goes on to the silence test. Any
        // other line means older output is still coming, so the probe is repeated.
        if (readLine(raw, timing.pieceWaitMs) == LineResult::Line && lineText(raw) != QLatin1String("OK"))
            continue;
        QByteArray after;
        if (dropUntilQuiet(timing.settleMs, &after) && after.isEmpty()) {
            qDebug() << "Line in step again";
            outOfStep = false;
            return true;
        }
        qDebug().noquote() << "Dropped:" << redactSecrets(QString::fromUtf8(after));
    }
    qDebug() << "Line not in step!";
    outOfStep = true;
    return false;
}

// Resynchronising comes first and zeroes pendingConfirmations, so the drain after it has nothing
// left to wait for. Commands that read no reply skip the drain and let their confirmations pile
// up, which spares a round trip per written line. If the drain fails, resynchronising is the
// second chance before the exchange is refused.
bool LocalConnector::beginExchange(bool readsReply)
{
    if (!port.isOpen()) {
        qDebug() << "Port is not open!";
        connected = false;
        return false;
    }
    if (outOfStep && !resynchronise())
        return false;
    if (readsReply && !drainConfirmations() && !resynchronise())
        return false;
    return true;
}

// What true means depends on readReply. With it, the unit answered "OK"; without it, the line
// merely left the port, and a refusal shows up later in drainConfirmations.
bool LocalConnector::sendCommand(const QString& command, bool readReply)
{
    if (!connected)
        return false;
    pausePoll();
    const bool ok = exchangeCommand(command, readReply);
    resumePoll();
    return ok;
}

bool LocalConnector::exchangeCommand(const QString& command, bool readReply)
{
    // The two flags are opposites so that the "OK" is taken exactly once: by the loop below when
    // the reply is read, otherwise by a later drain through pendingConfirmations.
    if (!beginExchange(readReply) || !writeLine(command, !readReply))
        return false;
    if (!readReply)
        return true;

    // A reply is judged line by line, once its line end has arrived.
    forever
    {
        QByteArray raw;
        const LineResult result = readLine(raw, LinkTiming::current().pieceWaitMs);
        if (result != LineResult::Line) {
            qDebug() << (result == LineResult::ReadError ? "Read failed!" : "nothing recieved");
            outOfStep = true; // its answer may still come
            return false;
        }
        QByteArray text = raw;
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        text.replace('\r', QByteArray());
        if (text == "\n")
            continue;
        if (text.endsWith("OK\n"))
            return true;
        if (text.startsWith("ERROR:")) {
            // A refusal is still the answer to this command, so outOfStep stays false and the next
            // command can follow without resynchronising.
            qDebug().noquote() << "ERROR (" + redactSecrets(command) + ")";
            return false;
        }
        // Not an answer to this command: the line is out of step.
        qDebug().noquote() << redactSecrets(QString::fromLatin1(text));
        outOfStep = true;
        return false;
    }
}

// An empty result stands for a closed port, a lost connection, a refusal, a timeout or an
// unreadable value alike; callers cannot tell them apart. With lineEnds a reply counts as finished
// at the end of its value line, for answers that may come without a closing "OK".
QHash<QString, QVariant> LocalConnector::readValues(const QString& key, bool lineEnds)
{
    if (!port.isOpen()) {
        qDebug() << "Port is not open!";
        connected = false;
        return {};
    }
    if (!connected)
        return {};
    pausePoll();
    const QHash<QString, QVariant> values = exchangeRead(key, lineEnds);
    resumePoll();
    return values;
}

// Collects pieces until the reply is finished, then parses it in one go. The end is judged only
// when the data ends in a line feed, and only after a value line was seen; otherwise an "OK" left
// from an earlier write would pass for an empty reply.
QHash<QString, QVariant> LocalConnector::exchangeRead(const QString& key, bool lineEnds)
{
    if (!beginExchange(true) || !writeLine(key + QLatin1Char('?'), false))
        return {};

    QByteArray data;
    bool valueSeen = false;
    bool complete = false;
    const int pieceWaitMs = LinkTiming::current().pieceWaitMs;
    forever
    {
        const QByteArray piece = port.readAll();
        if (piece.isEmpty()) {
            port.clearError();
            if (port.waitForReadyRead(pieceWaitMs))
                continue;
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError) {
                qDebug() << "Read failed!";
                data.clear();
            } else {
                qDebug() << "nothing recieved";
            }
            outOfStep = true; // the rest may still come
            break;
        }
        data += piece;
        // Lines are judged only once whole: a value may hold "ERROR:" and end a piece there.
        if (!data.endsWith('\n'))
            continue;
        const int lineStart = data.lastIndexOf('\n', data.size() - 2) + 1;
        if (data.mid(lineStart, 6) == "ERROR:")
            break;
        // Confirmations of earlier writes that came late are no reply.
        valueSeen = valueSeen || hasValueLine(data);
        if (!valueSeen)
            continue;
        QByteArray tail = data.right(6);
        tail.replace('\r', QByteArray());
        if (tail.endsWith("\nOK\n") || lineEnds) {
            // The last six bytes are just enough to hold CR LF, "OK", CR LF. A reply ending "=
            // 1\r\nOK\r\n" leaves "\nOK\n" once the CRs are removed, whereas with lineEnds
            // "status.runmode = 1\r\n" is complete already.
            complete = true;
            break;
        }
    }

    if (complete) {
        if (lineEnds && !data.endsWith("OK\r\n") && !data.endsWith("OK\n"))
            takeLateOk();
        QString text = QString::fromUtf8(data);
        text.remove(QLatin1Char('\r'));
        // Only the closing "OK" line goes; a value line ending the data stays.
        if (text.endsWith(QLatin1String("\nOK\n")))
            text.chop(3);
        const QHash<QString, QVariant> values = parseReply(text);
        // One foreign key condemns the whole reply: if "config.system" was asked and
        // "status.runmode" is among the answers, nothing is returned, not even the keys that fit.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!isUnder(it.key(), key)) {
                // Another command's answer, come late: this one's is still to come.
                qDebug().noquote() << "Reply to another command dropped:" << key << redactSecrets(text);
                outOfStep = true;
                return {};
            }
        }
        return values;
    }
    // Reached by a refusal and by a reply that broke off. A partial reply is not parsed, since its
    // missing keys would look like keys the unit does not have; both buffers are emptied instead.
    if (!port.clear())
        qDebug() << "Clear failed";
    qDebug().noquote() << "command:" << key;
    qDebug().noquote() << "Error response:" << redactSecrets(QString::fromUtf8(data));
    return {};
}

void LocalConnector::takeLateOk()
{
    // A reply taken at its value's line end may still be followed by its "OK"; left in
    // the buffer it would answer the next command.
    QElapsedTimer waited;
    waited.start();
    while (!port.canReadLine()) {
        // The time already spent is subtracted before each wait, so all pieces together get
        // lateOkWaitMs, unlike in readLine, where each piece starts a new wait.
        const qint64 left = LinkTiming::current().lateOkWaitMs - waited.elapsed();
        if (left <= 0 || !port.waitForReadyRead(int(left)))
            return;
    }
    // Peeked rather than read, so that a line other than "OK" stays in the buffer for whoever
    // reads next. canReadLine() has just held, so a line end is there to be found.
    const QByteArray buffered = port.peek(port.bytesAvailable());
    if (lineText(buffered.left(buffered.indexOf('\n') + 1)) == QLatin1String("OK"))
        port.readLine();
}

// A line without "=" is skipped, but a value that cannot be converted voids the whole reply, so
// callers do not work with a silently reduced set. When a key occurs twice, the later line wins.
QHash<QString, QVariant> LocalConnector::parseReply(const QString& text)
{
    QHash<QString, QVariant> values;
    if (text.isEmpty())
        return values;
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef& line : lines) {
        if (line.isEmpty() || line == QLatin1String("OK"))
            continue;
        // The first "=" splits the line, so a value may contain more of them. In "status.runmode =
        // 1" it stands at index 15: the key is the 14 characters before the blank, and the value
        // starts at index 17. A line that ends right after "=" gives an empty value, which no rule
        // accepts.
        const int p = line.indexOf(QLatin1Char('='));
        if (p < 0) {
            qDebug().noquote() << "Wrong pos!" << redactSecrets(line.toString()) << redactSecrets(text);
            continue;
        }
        // The format has one blank on each side of '='; those two characters are dropped.
        const QString key = p >= 1 ? line.left(p - 1).toString() : QString();
        const QStringRef valueText = p + 2 <= line.size() ? line.mid(p + 2) : QStringRef();
        const QVariant value = convertValue(valueText);
        if (!value.isValid()) {
            qDebug().noquote() << "Unable to parse value!"
                               << (isSecretKey(key) ? QStringLiteral("***") : valueText.toString()) + "\n\n" +
                                      redactSecrets(text);
            return {};
        }
        values.insert(key, value);
    }
    return values;
}

// ---- search and selection ------------------------------------------------------------------

QList<SerialPortEntry> LocalConnector::qualifyingPorts(bool* anyPort)
{
    // The caller learns separately whether there were any ports at all, because an empty result
    // may also mean that ports exist but none carries the unit's description.
    const QList<SerialPortEntry> all = lister->availablePorts();
    *anyPort = !all.isEmpty();
    QList<SerialPortEntry> result;
    for (const SerialPortEntry& entry : all) {
        if (entry.description == QLatin1String(portDescription))
            result += entry;
    }
    return result;
}

// Unlike openPort this emits no communicationError: during a search, a port that cannot be opened
// is just passed over.
bool LocalConnector::openForProbe(const QString& name, const char* openFailureText)
{
    port.setPortName(name);
    if (!port.open(QIODevice::ReadWrite)) {
        qDebug().noquote() << openFailureText << name << port.errorString();
        return false;
    }
    portOpened();
    // Another unit may answer here: nothing kept from the last one may stand for its values.
    lastStatus.clear();
    return true;
}

// Rebuilds the map from a unit's serial number, or its identification in run mode 0, to its port
// name. deviceSelected later looks the chosen unit up there. allDevicesFound is emitted even when
// nothing was found, so a waiting receiver gets its end signal.
void LocalConnector::getSerialDevices()
{
    ports.clear();
    bool anyPort = false;
    const QList<SerialPortEntry> candidates = qualifyingPorts(&anyPort);
    if (!anyPort)
        qDebug() << "Unable to found any port";
    for (const SerialPortEntry& entry : candidates)
        probePort(entry.portName);
    emit allDevicesFound();
}

void LocalConnector::probePort(const QString& name)
{
    if (!openForProbe(name, "Unable to open port "))
        return;
    if (!port.setBaudRate(baudRate)) {
        qDebug() << "Unable to set baud rate!";
        port.close();
        return;
    }
    // Set before anything has answered because readValues returns nothing while connected is
    // false.
    connected = true;

    // A unit in run mode 0 is in its bootloader and is told apart by its "appversion" answer. In
    // any other mode, or when that answer stays empty, the serial number from the status is tried
    // below.
    const std::optional<int> runMode = readRunMode();
    if (runMode && *runMode == 0) {
        qDebug() << "runmode:" << *runMode;
        writeLine(QStringLiteral("appversion"), false);
        const QString identification = readApplicationIdentification();
        if (!identification.isEmpty()) {
            DeviceInfo device;
            device.type = QStringLiteral("KQ-57K");
            device.firmwareVersion = identification;
            ports.insert(identification, name);
            // The port is closed before the signal goes out, so a receiver that runs directly
            // finds it free.
            closePort();
            emit deviceFound(device);
            return;
        }
    }

    // A unit that does not answer leaves the serial number empty and is not reported, since there
    // would be no key to find it by.
    const DeviceInfo device = readDeviceInfo();
    if (!device.serialNumber.isEmpty()) {
        ports.insert(device.serialNumber, name);
        closePort();
        emit deviceFound(device);
        return;
    }
    closePort();
}

void LocalConnector::deviceSelected(DeviceInfo di)
{
    // Must follow the rule by which probePort filled the map: the serial number if there is one,
    // otherwise the identification held in firmwareVersion. The map serves a single selection; a
    // unit not in it is searched for again by its serial number.
    const QString key = di.serialNumber.isEmpty() ? di.firmwareVersion : di.serialNumber;
    if (ports.contains(key)) {
        port.setPortName(ports.value(key));
        ports.clear();
        emit deviceSelectionResult(true, di);
        return;
    }
    ports.clear();
    const std::optional<QString> found = findPortBySerial(di);
    if (!found) {
        qDebug().noquote() << "Unable to find selected device!" << di.serialNumber;
        emit deviceSelectionResult(false, di);
        return;
    }
    port.setPortName(*found);
    emit deviceSelectionResult(true, di);
}

// di is both the search key and the result: only on a match is it replaced with freshly read
// information. Its serial number is compared in the dashed form of formatSerialNumber, so it has
// to be given that way.
std::optional<QString> LocalConnector::findPortBySerial(DeviceInfo& di)
{
    bool anyPort = false;
    const QList<SerialPortEntry> candidates = qualifyingPorts(&anyPort);
    if (!anyPort) {
        qDebug() << "Unable to found any port";
        emit allDevicesFound();
        return std::nullopt;
    }
    for (const SerialPortEntry& entry : candidates) {
        if (!openForProbe(entry.portName, "Unable to open port"))
            continue;
        if (!port.setBaudRate(baudRate)) {
            qDebug() << "Unable to set baud rate!";
            port.close();
        }
        connected = true;
        const QHash<QString, QVariant> reply = readValues(QStringLiteral("status.system.serial_number"));
        const QString serial =
            formatSerialNumber(reply.value(QStringLiteral("status.system.serial_number")).toString());
        // A port that gave no answer yields an empty serial number, which must not match a di that
        // has none.
        if (!serial.isEmpty() && serial == di.serialNumber) {
            di = readDeviceInfo();
            closePort();
            return entry.portName;
        }
        closePort();
    }
    return std::nullopt;
}

// ---- connection ----------------------------------------------------------------------------

void LocalConnector::connectDevice()
{
    // Needs a port name set beforehand, which deviceSelected does. Either way connectionResult is
    // emitted exactly once, and here a missing port and a silent unit both count as NoAnswer.
    connected = openPort();
    if (!connected) {
        emit connectionResult(NoAnswer);
        return;
    }
    emit connectionResult(checkRunMode());
}

// Asks with lineEnds, as this answer may lack its "OK". Both integer types are accepted because
// convertValue picks one by size; a missing key, a text or a bool gives nullopt, which callers
// treat differently from run mode 0.
std::optional<int> LocalConnector::readRunMode()
{
    const QHash<QString, QVariant> reply = readValues(QStringLiteral("status.runmode"), true);
    const QVariant value = reply.value(QStringLiteral("status.runmode"));
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    if (value.userType() == QMetaType::UInt)
        return static_cast<int>(value.toUInt());
    return std::nullopt;
}

// Reads raw bytes instead of a line: the first piece to arrive, at most nine bytes, is the answer.
// "TV47290" with CR LF is exactly nine. An empty string means that none came in time, and the line
// is then marked out of step in case it still does.
QString LocalConnector::readApplicationIdentification()
{
    QByteArray piece;
    while (piece.isEmpty()) {
        piece = port.read(9);
        if (!piece.isEmpty())
            break;
        port.clearError();
        if (!port.waitForReadyRead(LinkTiming::current().appVersionWaitMs)) {
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
                qDebug() << "Read failed!";
            else
                qDebug() << "nothing recieved";
            outOfStep = true;
            return QString();
        }
    }
    const QString identification = lineText(piece);
    qDebug().noquote() << "appversion:" << identification;
    return identification;
}

Connector::ConnectionResult LocalConnector::checkRunMode()
{
    const std::optional<int> runMode = readRunMode();
    if (!runMode)
        return NoAnswer;
    qDebug() << "runmode:" << *runMode;
    // Any run mode but 0 means that the application is already running, so neither the
    // identification nor a restart is needed.
    if (*runMode != 0)
        return Connected;

    writeLine(QStringLiteral("appversion"), false);
    const QString identification = readApplicationIdentification();
    if (identification.isEmpty())
        return NoAnswer;
    // The identification is judged before the application is started, so a unit refused here stays
    // in its bootloader. Of the identifications that begin with "TV", only "TV47290" itself is
    // turned down.
    if (!identification.startsWith(QLatin1String("TV")) || identification == QLatin1String("TV47290"))
        return UnsupportedFirmware;

    switch (startApplication()) {
    case 0:
        emit deviceInfoChanged(readDeviceInfo());
        return Connected;
    case 1:
        return UnsupportedFirmware;
    default:
        return NoAnswer;
    }
}

// Retries because the port may be away while the unit restarts. It blocks the calling thread for
// up to about reopenTries times reopenPauseMs, and a success resets the confirmation state through
// portOpened.
bool LocalConnector::reopenPort()
{
    emit setLoaderMax(30);
    const LinkTiming& timing = LinkTiming::current();
    for (int attempt = 0; attempt < timing.reopenTries; ++attempt) {
        if (port.open(QIODevice::ReadWrite)) {
            portOpened();
            return true;
        }
        qDebug() << "ne";
        QThread::msleep(static_cast<unsigned long>(timing.reopenPauseMs));
        emit setLoaderValue(attempt);
    }
    return false;
}

// Returns 0 when the application answers, 1 when the firmware check was not confirmed, and 2 when
// the port or the status did not come back after the restart. checkRunMode maps these to its
// connection results.
int LocalConnector::startApplication()
{
    emit showLoaderSignal(true, tr("Restartování zařízení"));
    // Only the check's own "OK" lets the unit leave its bootloader.
    if (!sendCommand(QStringLiteral("check"), true)) {
        qDebug() << "Firmware check failed!";
        emit firmwareWasUploaded(UploadDeviceError);
        emit showLoaderSignal(false);
        return 1;
    }
    qDebug() << "check OK";
    qDebug() << "run";
    // No confirmation is counted, as the port is closed right after. writeLine returns only after
    // the bytes were written or the wait failed, so closing does not cut the command short.
    writeLine(QStringLiteral("run"), false);
    closePort();
    QThread::msleep(static_cast<unsigned long>(LinkTiming::current().afterRunPauseMs));
    if (!reopenPort()) {
        qDebug() << "run failed!";
        emit showLoaderSignal(false);
        return 2;
    }
    // A port that came back is not yet an application that runs: it must answer.
    if (!refreshStatus(false)) {
        qDebug() << "run failed! No status after the restart";
        emit showLoaderSignal(false);
        return 2;
    }
    // refreshStatus has just filled lastStatus, so collecting is enough; readDeviceInfo would ask
    // for the status a second time.
    emit deviceInfoChanged(collectDeviceInfo());
    emit showLoaderSignal(false);
    return 0;
}

bool LocalConnector::enterBootloader()
{
    qDebug() << "status.runmode=0";
    // Not counted as a confirmation: whatever the unit answers is lost with the closed port or
    // dropped by the clear further down.
    writeLine(QStringLiteral("status.runmode=0"), false);
    closePort();
    QThread::msleep(static_cast<unsigned long>(LinkTiming::current().afterRunModeZeroPauseMs));
    if (!reopenPort()) {
        qDebug() << "Unable to set runmode";
        return false;
    }
    // A unit already in its bootloader refuses the line instead of restarting; that answer
    // must not be taken for the bootloader's next one.
    port.clear(QSerialPort::Input);
    return true;
}

void LocalConnector::disconnectDevice()
{
    qDebug() << Q_FUNC_INFO << sender();
    stopPoll();
    connected = false;
    closePort();
}

// ---- device information and status ---------------------------------------------------------

QString LocalConnector::formatSerialNumber(const QString& serial)
{
    // Each position allows for the dashes already inserted: 12345678901234 becomes
    // 1234-5678901234, then 1234-56-78901234, then 1234-56-7890-1234. Any other length is returned
    // as it came, which leaves an already dashed number (17 characters) unchanged.
    if (serial.size() != 14)
        return serial;
    QString formatted = serial;
    formatted.insert(4, QLatin1Char('-'));
    formatted.insert(7, QLatin1Char('-'));
    formatted.insert(12, QLatin1Char('-'));
    return formatted;
}

// The text is a run of three-character groups: a name, a state and one character that is ignored.
// In "A0 B1 C0 D1 X1 Y0", A is inactive at index 1 and Y inactive at index 16. Four groups are
// inputs and two are outputs; the size tests keep the indexes in range, and a text that is too
// short leaves the map empty.
QPair<QMap<QString, IoState>, QMap<QString, IoState>> LocalConnector::decodeIoSummary(const QString& summary)
{
    const auto stateAt = [&summary](int i) {
        return summary.at(i) == QLatin1Char('0') ? IoStateInactive : IoStateActive;
    };
    QMap<QString, IoState> inputs;
    QMap<QString, IoState> outputs;
    if (summary.size() > 12) {
        for (int i : {0, 3, 6, 9})
            inputs.insert(summary.at(i), stateAt(i + 1));
    }
    if (summary.size() > 16) {
        for (int i : {12, 15})
            outputs.insert(summary.at(i), stateAt(i + 1));
    }
    return {inputs, outputs};
}

// If the status read fails, decodeStatus clears connected, the configuration read then returns
// nothing, and the result holds only what lastStatus already had.
DeviceInfo LocalConnector::readDeviceInfo()
{
    decodeStatus(false);
    return collectDeviceInfo();
}

// Takes the status values from lastStatus without asking the unit, so a status read has to come
// before it; only "config.system" is read here.
DeviceInfo LocalConnector::collectDeviceInfo()
{
    const QHash<QString, QVariant> config = readValues(QStringLiteral("config.system"));
    DeviceInfo info;
    info.type = QStringLiteral("KQ-57K");
    info.name = config.value(QStringLiteral("config.system.device_name")).toString();
    info.serialNumber =
        formatSerialNumber(lastStatus.value(QStringLiteral("status.system.serial_number")).toString());
    info.firmwareVersion = lastStatus.value(QStringLiteral("status.system.fw_version")).toString();
    info.hardwareVersion = lastStatus.value(QStringLiteral("status.system.hw_version")).toString();
    const auto indicators = decodeIoSummary(lastStatus.value(QStringLiteral("status.io_summary")).toString());
    info.inputs = indicators.first;
    info.outputs = indicators.second;
    info.vorx.rk = lastStatus.value(QStringLiteral("status.system.reg_key")).toString();
    info.vorx.address = config.value(QStringLiteral("config.system.gprs.server_url")).toString();
    info.vorx.port =
        static_cast<quint16>(config.value(QStringLiteral("config.system.gprs.server_port")).toInt());
    info.vorx.enc = 1;
    info.vorx.ms = false;
    info.vorx.sessionHack = false;
    qDebug().noquote() << "serial: " << info.serialNumber;
    return info;
}

// Drops a sign and two digits at the very end: "10:20:30+04" becomes "10:20:30".
QString LocalConnector::removeZoneSuffix(const QString& time)
{
    static const QRegularExpression suffix(QStringLiteral("(\\+\\d\\d$|-\\d\\d$)"));
    QString result = time;
    result.remove(suffix);
    return result;
}

void LocalConnector::ping()
{
    ping(false);
}

void LocalConnector::ping(bool force)
{
    if (!connected) {
        stopPoll();
        return;
    }
    decodeStatus(force);
}

// Treats one failed status read as the end of the connection. startApplication calls refreshStatus
// directly instead, so that a failure there comes back as a return code and not as
// communicationError.
void LocalConnector::decodeStatus(bool force)
{
    if (refreshStatus(force))
        return;
    stopPoll();
    connected = false;
    emit communicationError();
}

bool LocalConnector::refreshStatus(bool force)
{
    const QHash<QString, QVariant> reply = readValues(QStringLiteral("status"));
    if (reply.isEmpty())
        return false;

    // Inputs and relays are only marked inside the loop and reported once after it, so four
    // changed inputs give one signal. flash stays false when nothing but voltages or the clock
    // changed.
    bool inputStates = false, inputCounters = false, outputStates = false, outputCounters = false,
         inputVoltages = false, flash = false;
    static const QString prefix = QStringLiteral("status.");
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        // An unchanged value is skipped unless force is set. Keys missing from the reply keep
        // their last value, as lastStatus is merged and not replaced.
        const auto known = lastStatus.constFind(it.key());
        if (!force && known != lastStatus.constEnd() && known.value() == it.value())
            continue;
        lastStatus.insert(it.key(), it.value());
        if (!it.key().startsWith(prefix))
            continue;
        const QStringRef key = it.key().midRef(prefix.size());
        const QVariant& value = it.value();
        // The longer names are tested first: "relay_counter[1]" also begins with "relay", and
        // "input_voltage[1]" with "input", so in the opposite order counters and voltages would be
        // taken for states.
        if (key.startsWith(QLatin1String("relay_counter"))) {
            outputCounters = flash = true;
        } else if (key.startsWith(QLatin1String("relay"))) {
            outputStates = flash = true;
        } else if (key.startsWith(QLatin1String("input_counter"))) {
            inputCounters = flash = true;
        } else if (key.startsWith(QLatin1String("input_voltage"))) {
            inputVoltages = true;
        } else if (key.startsWith(QLatin1String("input"))) {
            inputStates = flash = true;
        } else if (key == QLatin1String("gsm.rssi")) {
            emit rssiChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.operator_name")) {
            emit operatorChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("gsm.last_credit")) {
            emit lastCreditChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.sms_sent")) {
            emit smsSentChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("gsm.service_sms_sent")) {
            emit serviceSmsSentChanged(value.toInt());
            flash = true;
        } else if (key == QLatin1String("system.voltage")) {
            emit voltageChanged(value.toInt());
        } else if (key == QLatin1String("gsm.imei")) {
            emit imeiChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("system.time")) {
            emit timeChanged(removeZoneSuffix(value.toString()));
        } else if (key == QLatin1String("system.protocol_version")) {
            emit protocolVersionChanged(value.toString());
            flash = true;
        } else if (key == QLatin1String("system.fw_version")) {
            emit firmwareChanged(value.toString());
            flash = true;
        }
    }

    // Reads from lastStatus and not from the reply, so a group signal carries all its members even
    // if one changed. at("input", 3) looks up "status.input[3]"; the unit counts from 1.
    const auto at = [this](const char* name, int n) {
        return lastStatus.value(QStringLiteral("status.%1[%2]").arg(QLatin1String(name)).arg(n));
    };
    if (inputStates) {
        QList<IoState> states;
        for (int n = 1; n <= 4; ++n)
            states << stateOf(at("input", n));
        emit inputStatesChanged(states);
    }
    if (inputCounters)
        emit inputsCountersChanged(Inputs{at("input_counter", 1).toInt(), at("input_counter", 2).toInt(),
                                          at("input_counter", 3).toInt(), at("input_counter", 4).toInt()});
    if (outputStates)
        emit outputStatesChanged({stateOf(at("relay", 1)), stateOf(at("relay", 2))});
    if (outputCounters)
        emit outputsCountersChanged(Outputs{at("relay_counter", 1).toInt(), at("relay_counter", 2).toInt()});
    if (inputVoltages)
        emit inputsVoltageChanged(Inputs{at("input_voltage", 1).toInt(), at("input_voltage", 2).toInt(),
                                         at("input_voltage", 3).toInt(), at("input_voltage", 4).toInt()});
    if (flash)
        emit flashIndicator();
    return true;
}

void LocalConnector::startPolling()
{
    pollTimer.setSingleShot(false);
    pollTimer.setInterval(LinkTiming::current().pollIntervalMs);
    // load runs this each time; without the unique connection a second load would make every tick
    // poll twice.
    connect(&pollTimer, &QTimer::timeout, this, qOverload<>(&LocalConnector::ping), Qt::UniqueConnection);
    pollActive = true;
    ping(true);
    // The forced ping may have failed and called stopPoll, in which case the timer must stay off.
    if (pollActive)
        pollTimer.start();
}

// ---- clock ---------------------------------------------------------------------------------

QString LocalConnector::timeCommand(const QDateTime& dateTime)
{
    if (dateTime.isNull() || !dateTime.isValid())
        return QString();
    // Quarter hours, so that half-hour zones come out right.
    const int zone = dateTime.offsetFromUtc() / 900;
    // An offset of 7200 seconds gives 8 quarter hours and "+08" in the end; 19800 seconds, five
    // and a half hours, gives "+22". The leading zero is added before the sign so that one digit
    // becomes two.
    QString zoneText = QString::number(zone);
    if (zoneText.size() == 1)
        zoneText.prepend(QLatin1Char('0'));
    QString time = dateTime.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
    if (!zoneText.startsWith(QLatin1Char('-')))
        time += QLatin1Char('+');
    time += zoneText;
    return QStringLiteral("status.system.time = \"") + time + QLatin1Char('"');
}

void LocalConnector::setTime(QDateTime dateTime)
{
    qDebug() << Q_FUNC_INFO;
    emit showLoaderSignal(true, tr("Ukládání konfigurace"));
    QTimer minimum;
    minimum.setSingleShot(true);
    minimum.setTimerType(Qt::PreciseTimer); // a coarse timer may end up to 5 % early
    // Started before the commands, so the time they take counts towards the minimum the overlay
    // stays up.
    minimum.start(LinkTiming::current().clockOverlayMinMs);

    const QString line = timeCommand(dateTime);
    if (line.isEmpty()) {
        sendCommand(QStringLiteral("config.system.clock_sync_source = 1"), false);
    } else {
        // The source is set to 0 before the time is written. Without a valid time, the other
        // branch sets it to 1 and writes no time.
        sendCommand(QStringLiteral("config.system.clock_sync_source = 0"), false);
        qDebug().noquote() << line;
        sendCommand(line, false);
    }

    if (minimum.isActive()) {
        // The timeout needs an event loop to be delivered. While it runs, other events of this
        // thread, such as poll ticks, are handled too. If the commands outlasted the minimum, the
        // overdue timeout ends the loop straight away.
        QEventLoop loop;
        connect(&minimum, &QTimer::timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    emit showLoaderSignal(false);
}

// ---- output test and counters ---------------------------------------------------------------

void LocalConnector::testOutput(int indext)
{
    const int relay = indext == 0 ? 1 : 2;
    // The relay is toggled from the last known state, not from a fresh read; one not yet reported
    // counts as off and is switched on. The status read at the end takes the write's confirmation
    // first and then reports the new state.
    const bool on = lastStatus.value(QStringLiteral("status.relay[%1]").arg(relay)).toBool();
    sendCommand(QStringLiteral("status.relay[%1]=%2").arg(relay).arg(on ? "false" : "true"), false);
    decodeStatus(false);
}

void LocalConnector::resetInputCounter(int index)
{
    // The index counts from 0, the unit's keys from 1. The new count reaches the pages with the
    // next status read.
    sendCommand(QStringLiteral("status.input_counter[%1]=0").arg(index + 1), false);
}

void LocalConnector::resetOutputCounter(int index)
{
    sendCommand(QStringLiteral("status.relay_counter[%1]=0").arg(index + 1), false);
}

void LocalConnector::resetSentSms()
{
    sendCommand(QStringLiteral("status.gsm.sms_sent = 0"), false);
}

void LocalConnector::resetSentServiceSms()
{
    sendCommand(QStringLiteral("status.gsm.service_sms_sent = 0"), false);
}

void LocalConnector::resetDevice()
{
    qDebug() << Q_FUNC_INFO;
    pausePoll();
    sendCommand(QStringLiteral("config.reset = 1"), true);
    // The unit is restarted by way of its bootloader; startApplication then leads it out again
    // with "check" and "run", and is skipped if the port did not come back.
    if (enterBootloader())
        startApplication();
    resumePoll();
}

// ---- configuration ---------------------------------------------------------------------------

void LocalConnector::load(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    // Polls once at once. If the unit does not answer, connected is false from here on, the reads
    // below return nothing, and the load ends with loadedSignal(false).
    startPolling();
    // The reply is not read here; the "config" read below first takes this write's confirmation
    // off the line.
    sendCommand(QStringLiteral("status.hostname=") + QSysInfo::machineHostName().left(30), false);
    emit setLoaderMax(7);
    if (!topItem) {
        emit loadedSignal(false);
        return;
    }

    SectionPasses::Records records;
    records.config = readValues(QStringLiteral("config"));
    // Without the unit's values the tree would pass its defaults off as the unit's.
    if (!connected || records.config.isEmpty()) {
        qDebug() << "Configuration not read!";
        emit loadedSignal(false);
        return;
    }

    SectionPasses::LoadPlan plan;
    // The tree may be touched only in its own thread, so the plan is made there in one pass and
    // the serial reads stay here. When run() reports failure, no section is filled.
    bool ok = Framework::GuiPass(topItem).run([&] { plan = SectionPasses::planLoad(topItem); });
    for (int section : qAsConst(plan.sections)) {
        if (!ok)
            break;
        // These keys are read before the fill because fill runs in the GUI thread and works from
        // the records alone. A key without an answer is left out of them instead of being stored
        // as an empty value.
        if (section == SectionPasses::Settings) {
            for (const QString& key : qAsConst(plan.separateKeys)) {
                const QHash<QString, QVariant> reply = readValues(key);
                const auto found = reply.constFind(key);
                if (found != reply.constEnd())
                    records.separate.insert(key, found.value());
            }
        }
        if (section < SectionPasses::Events) {
            ok = Framework::GuiPass(topItem).run([&] { SectionPasses::fill(topItem, section, records); });
        } else {
            const EventsResult events = readEvents(plan.events);
            emit eventsLoaded(events == EventsResult::Loaded);
            // A log that did not come fails alone; a line that broke while it came leaves a
            // read that cannot count as the unit's.
            ok = events != EventsResult::Abandoned && events != EventsResult::LineLost;
        }
        if (section == SectionPasses::Texts)
            decodeStatus(true); // every live value once more, for the freshly filled pages
        // Section indexes run from 0 to 6, so the last step is 7, the maximum set at the start.
        emit setLoaderValue(section + 1);
    }
    // connected is tested again because a read in the middle of the load may have lost the unit
    // while the passes themselves went well.
    emit loadedSignal(ok && connected);
}

// ---- event log -------------------------------------------------------------------------------

QVector<QVector<quint8>> LocalConnector::eventRecords(const QByteArray& logText)
{
    // Maps a character to its hex value, with -1 for everything else. It covers all 256 byte
    // values, so any received byte can serve as an index.
    static const auto digits = [] {
        std::array<qint8, 256> table;
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            table[c] = qint8(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) {
            table[c] = qint8(c - 'a' + 10);
            table[c - 'a' + 'A'] = qint8(c - 'a' + 10);
        }
        return table;
    }();

    QVector<QVector<quint8>> records;
    const char* text = logText.constData();
    const int size = logText.size();
    bool lastIsOk = false;
    for (int start = 0; start < size;) {
        int end = logText.indexOf('\n', start);
        // A last line without its line end is still taken, up to the end of the text.
        if (end < 0)
            end = size;
        const int length = end - start;
        if (length > 0) {
            const char* line = text + start;
            lastIsOk = length == 2 && line[0] == 'O' && line[1] == 'K';
            // Two hex digits make one byte: "0aF3" gives 10 and 243. An odd last digit is dropped,
            // and a pair with a character that is no hex digit gives 0, so the bytes after it keep
            // their positions.
            QVector<quint8> record(length / 2);
            for (int i = 0; i < record.size(); ++i) {
                const int high = digits[quint8(line[2 * i])];
                const int low = digits[quint8(line[2 * i + 1])];
                record[i] = high < 0 || low < 0 ? 0 : quint8(high << 4 | low);
            }
            records.append(std::move(record));
        }
        start = end + 1;
    }
    // The closing "OK" was stored like any other line, as a record of one zero byte, and goes now.
    // The flag is set anew for each line that is not empty, so an "OK" further up does not count.
    if (lastIsOk)
        records.removeLast();
    return records;
}

void LocalConnector::loadEvents(Framework::Item* eventsItem)
{
    qDebug() << Q_FUNC_INFO;
    emit eventsLoaded(readEvents(eventsItem) == EventsResult::Loaded);
}

LocalConnector::EventsResult LocalConnector::readEvents(Framework::Item* eventsItem)
{
    // Without an events section or a connection this is only Failed, with which load carries on,
    // and no command is sent.
    if (!eventsItem || !connected)
        return EventsResult::Failed;
    pausePoll();
    // A confirmation left behind by an earlier write would end the log at once, empty.
    // The log's closing "OK" answers the line itself, so it is not counted as a confirmation.
    if (!beginExchange(true) || !writeLine(QStringLiteral("status.log_data=384"), false)) {
        resumePoll();
        return EventsResult::Failed;
    }

    QByteArray text;
    const int waitMs = LinkTiming::current().pieceWaitMs;
    // The test runs on text whose CRs are already gone, so "OK\r\n" ends the log as well, even
    // when it arrives split over two pieces.
    while (!text.endsWith("OK\n")) {
        if (port.bytesAvailable() == 0) {
            port.clearError();
            if (!port.waitForReadyRead(waitMs)) {
                // The rows stay as they were: a log that did not come is no empty log.
                const bool lineLost =
                    port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError;
                // The two cases differ for load: a port error gives LineLost and fails the whole
                // load, a plain timeout gives Failed and costs the log alone.
                if (lineLost) {
                    qDebug() << "Read failed!";
                } else {
                    qDebug() << "read failed!";
                    emit showLoaderSignal(false, QString());
                }
                port.clear();
                outOfStep = true; // the rest of the log may still come
                resumePoll();
                return lineLost ? EventsResult::LineLost : EventsResult::Failed;
            }
        }
        QByteArray piece = port.read(128);
        const int zero = piece.indexOf('\0');
        if (zero >= 0)
            piece.truncate(zero);
        text += piece.replace('\r', QByteArray());
    }
    // The exchange is over, so polling goes on while the text is decoded and the rows are written.
    resumePoll();

    // The rows are the GUI thread's items: they are made and written there, in one pass.
    const QVector<QVector<quint8>> records = eventRecords(text);
    qDebug() << "Event records:" << records.size();
    if (!Framework::GuiPass(eventsItem).run([&] { SectionPasses::fillEvents(eventsItem, records); }))
        return EventsResult::Abandoned;
    return EventsResult::Loaded;
}

void LocalConnector::save(Framework::Item* topItem)
{
    qDebug() << Q_FUNC_INFO;
    emit setLoaderMax(6);
    QList<SectionPasses::SectionLines> sections;
    // The order of the tests keeps a null topItem away from GuiPass. The lines are gathered in one
    // pass in the tree's thread and sent from this one afterwards.
    bool result = connected && topItem &&
                  Framework::GuiPass(topItem).run([&] { sections = SectionPasses::collectChanges(topItem); });
    if (result) {
        // A refusal of a line written before this save is not this save's.
        pausePoll();
        drainConfirmations();
        resumePoll();
    }
    // Reset after the drain and before the first line is sent, so from here on the count belongs
    // to this save.
    refusedConfirmations = 0;

    // Two flags with different reach: writing turns false when a line could not be sent and stops
    // the sending, while result also falls for an incomplete section. In that case the remaining
    // lines still go out, but the commit is withheld.
    bool writing = result;
    for (const SectionPasses::SectionLines& section : qAsConst(sections)) {
        bool written = section.complete;
        for (const QString& line : section.lines) {
            // Once a line did not leave, the rest would not either.
            if (writing && !sendCommand(line, false))
                writing = false;
            written = written && writing;
        }
        result = result && written;
        emit setLoaderValue(section.section + 1);
    }
    if (result) {
        // The commit makes the written lines the unit's configuration: only when it took
        // every one of them, or it would keep part of the edits.
        pausePoll();
        // The lines were sent without reading their answers, so those are gathered here. The drain
        // has to come first because it does the counting: with ten lines and one refusal it
        // returns true, the count is 1, and nothing is committed.
        const bool taken = drainConfirmations() && refusedConfirmations == 0;
        resumePoll();
        if (!taken)
            qDebug() << "Lines not taken:" << refusedConfirmations << "refused";
        result = taken;
    }
    if (result) {
        // Here the reply is read, so the save succeeds only on the unit's own "OK" to the commit;
        // silence or a refusal reports a failed save.
        result = sendCommand(QStringLiteral("config.commit=1"), true);
        qDebug() << "config.commit" << (result ? "confirmed" : "not confirmed");
    } else {
        qDebug() << "Save stopped before config.commit=1: nothing committed";
    }
    emit setLoaderValue(6);
    emit savedSignal(result);
}

} // namespace moduleKQ_57K
