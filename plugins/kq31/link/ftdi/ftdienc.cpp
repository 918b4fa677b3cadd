/*
 * Finds converters by their USB description, opens them and talks to one current unit through the
 * driver backend. The usual order is listDevices(), openAll(), then select(), because openAll()
 * leaves no unit selected and transfers without a handle fail. The handle is a copy of the one in
 * the current record; closing clears both, while the record's index survives and lets
 * checkHandle() reopen the unit. Waits go through sleepMs(), whose credit feeds clockMs() and so
 * the read deadline. Writes and queue counts can be traced to a log file that is trimmed as it
 * grows.
 */
#include "ftdienc.h"

#include "datafolder.h"
#include "linksettings.h"
#include "linktiming.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace QTFTDI {

using namespace ftdidriver;

const char* const FTDIEnc::UnitDescription = "QUORVALEN KQ-31-DIN";

namespace {
// Driver strings need not be terminated.
QString boundedText(const char* text, int size)
{
    int length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    return QString::fromLatin1(text, length);
}

QString handleText(Handle handle)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(handle), 0, 16);
}
} // namespace

QString FTDIEnc::defaultLogPath()
{
    const QString fallback = platform::dataFolder() + QStringLiteral("FWDownload.log");
    const QString path = moduleKQ_31::linkSetting(QStringLiteral("usbLogPath"), fallback).toString();
    return path.isEmpty() ? fallback : path;
}

FTDIEnc::FTDIEnc(const QString& logPath, std::shared_ptr<Backend> backend)
    : backend(backend ? std::move(backend)
                      : systemBackend(moduleKQ_31::LinkTiming::current().serialWriteTimeoutMs)),
      receiveBuffer(ReceiveBufferSize, '\0'), logPath(logPath)
{
    // The timer must run before the first wait, as elapsed() is undefined until start() was
    // called.
    clock.start();
    openLog(QIODevice::WriteOnly | QIODevice::Truncate, "Start komunikace.");
}

FTDIEnc::~FTDIEnc()
{
    logFile.close();
}

bool FTDIEnc::openLog(QIODevice::OpenMode mode, const char* firstLine)
{
    logFile.close();
    logFile.setFileName(logPath);
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    if (!logFile.open(mode | QIODevice::Text)) {
        qDebug() << "Log soubor se nepodarilo otevrit!!!";
        return false;
    }
    writeLog(QString::fromLatin1(firstLine) + QLatin1Char('\n'));
    qDebug() << "Log soubor otevren";
    return true;
}

void FTDIEnc::logLine(const QString& text)
{
    if (!logFile.isOpen())
        return;
    writeLog(text);
    // Cutting only past 2 MiB, down to 1 MiB, spares a rewrite per line: about 1 MiB more must be
    // logged before the next cut.
    if (logFile.size() > 2 * LogKeptBytes)
        boundLog();
}

void FTDIEnc::boundLog()
{
    // Closed first because the file is read back through a second QFile and then truncated. If
    // reopening fails it stays closed, and logLine() drops what follows.
    logFile.close();
    QByteArray tail;
    {
        QFile reader(logPath);
        if (reader.open(QIODevice::ReadOnly) && reader.seek(qMax<qint64>(0, reader.size() - LogKeptBytes)))
            tail = reader.readAll();
    }
    // From the first whole line on.
    const int lineStart = tail.indexOf('\n');
    // With no line feed in the tail, indexOf() gives -1 and remove(0, 0) keeps it whole.
    tail.remove(0, lineStart + 1);
    // Neither this nor the reader uses the Text flag, so line endings already in the file are
    // copied unchanged.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "Log soubor se nepodarilo otevrit!!!";
        return;
    }
    logFile.write(tail);
    logFile.flush();
}

void FTDIEnc::writeLog(const QString& text)
{
    logFile.write(text.toLocal8Bit());
    logFile.flush();
}

// Credits the part of a wait that the backend skipped. Asked for 100 ms and back after 2 ms, it
// adds 98, so clockMs() advances by 100; an overrun adds nothing, as the real clock already holds
// it.
void FTDIEnc::sleepMs(int ms)
{
    const qint64 before = clock.elapsed();
    backend->sleepMs(ms);
    const qint64 took = clock.elapsed() - before;
    if (took < ms)
        waitCredit += ms - took;
}

qint64 FTDIEnc::clockMs() const
{
    return clock.elapsed() + waitCredit;
}

Status FTDIEnc::setBreakOn()
{
    if (!handle)
        return StatusInvalidHandle;
    return backend->setBreakOn(handle);
}

Status FTDIEnc::setBreakOff()
{
    if (!handle)
        return StatusInvalidHandle;
    return backend->setBreakOff(handle);
}

int FTDIEnc::libraryVersion(quint32& version)
{
    return backend->getLibraryVersion(&version) == StatusOk ? 0 : 1;
}

bool FTDIEnc::write(const char* data, int length)
{
    qDebug().noquote() << "Write handle " << handleText(handle);
    const bool logged = logging && unlogged == 0;
    if (logged) {
        logLine(QStringLiteral("\n\nZapis : \nDelka dat : %1\n").arg(length));
        logLine(QString::fromLatin1(QByteArray(data, length).toHex()) + QLatin1Char('\n'));
    }
    if (!handle || length < 0)
        return false;
    quint32 written = 0;
    const Status status = backend->write(handle, data, quint32(length), &written);
    qDebug().noquote() << "ftStatus" << status << " BytesWritten : " << written;
    if (logged)
        logLine(QStringLiteral("ftStatus : %1 BytesWritten : %2").arg(status).arg(written));
    // Success means the whole length was accepted: 5 of 8 bytes gives false.
    return written == quint32(length);
}

QStringList FTDIEnc::listDevices()
{
    QStringList result;
    quint32 count = 0; // a failed count means no devices
    if (backend->createDeviceInfoList(&count) != StatusOk || count == 0)
        return result;
    std::vector<DeviceNode> nodes(count);
    if (backend->getDeviceInfoList(nodes.data(), &count) != StatusOk)
        return result;
    // The second call may change count; the cap keeps the loop inside the nodes allocated from the
    // first one.
    count = qMin<quint32>(count, quint32(nodes.size()));
    for (quint32 i = 0; i < count; ++i) {
        const QString description = boundedText(nodes[i].description, DescriptionSize);
        const QString serial = boundedText(nodes[i].serialNumber, SerialNumberSize);
        qDebug().noquote() << "Nalezene zarizeni : " << description << " - " << serial;
        if (description == QLatin1String(UnitDescription))
            result.append(serial);
    }
    return result;
}

void FTDIEnc::openAll(const QStringList& usbSerials)
{
    // Handles of an earlier search are closed and forgotten, so none is used after its close.
    closeAll();
    records.clear();
    current = -1;
    baudRate = BaudRate;
    for (const QString& serial : usbSerials) {
        qDebug().noquote() << "sn" << serial;
        Handle opened = nullptr;
        // A unit that does not open gets no record, so an index into records can differ from the
        // position in usbSerials.
        if (backend->openBySerialNumber(serial.toLocal8Bit().constData(), &opened) != StatusOk || !opened)
            continue;
        qDebug().noquote() << QStringLiteral("fth[%1]").arg(records.size()) << handleText(opened);
        if (backend->setBaudRate(opened, baudRate) == StatusOk)
            qDebug() << "Port open OK";
        // Recorded even if the rate was refused, since closeAll() closes only handles it finds in
        // a record.
        records.append({QString(), serial, opened});
    }
}

QList<FTDIDeviceRecord> FTDIEnc::devices() const
{
    return records;
}

void FTDIEnc::select(int index)
{
    if (index < 0 || index >= records.size()) {
        qDebug() << "Current handle: no record" << index;
        return;
    }
    current = index;
    handle = records.at(index).handle;
    qDebug().noquote() << "Current handle" << handleText(handle) << " - " << index;
}

// Compares the serials stored by setDeviceSerial(), not the USB serials. The first match wins;
// without one the current unit stays as it was.
bool FTDIEnc::select(const QString& deviceSerial)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).deviceSerial == deviceSerial) {
            select(i);
            return true;
        }
    }
    return false;
}

void FTDIEnc::setDeviceSerial(int index, const QString& deviceSerial)
{
    if (index >= 0 && index < records.size())
        records[index].deviceSerial = deviceSerial;
}

bool FTDIEnc::checkHandle()
{
    char serial[SerialNumberSize] = {};
    char description[DescriptionSize] = {};
    bool valid = handle && backend->getDeviceInfo(handle, nullptr, nullptr, serial, description) == StatusOk;
    if (!valid) {
        qDebug() << "Stavajici ftHandle neni platne. Pokus o ziskani noveho.";
        // Reopened by the USB serial number of the current unit's record.
        const int index = current >= 0 && current < records.size() ? current : -1;
        // This closes the other units too. Their records keep the USB serial, so each can be
        // reopened by selecting it and calling checkHandle() again.
        closeAll();
        if (index >= 0) {
            const QString usbSerial = records.at(index).usbSerial;
            qDebug().noquote() << "sn" << usbSerial;
            Handle opened = nullptr;
            const Status status = backend->openBySerialNumber(usbSerial.toLocal8Bit().constData(), &opened);
            if (status != StatusOk || !opened) {
                qDebug() << "Port se nepodarilo otevrit. Pokus o ziskani noveho ftHandle selhal. Chyba "
                         << status;
            } else {
                qDebug().noquote() << "fth" << handleText(opened);
                // The new handle belongs to its record even when the rate is refused, so it gets closed.
                records[index].handle = opened;
                handle = opened;
                const Status rate = backend->setBaudRate(opened, baudRate);
                if (rate != StatusOk) {
                    qDebug()
                        << "Nepodarilo se nastavit rychlost portu. Pokus o ziskani noveho ftHandle selhal. "
                           "Chyba "
                        << rate;
                } else {
                    qDebug() << "Port open OK";
                    const Status info = backend->getDeviceInfo(opened, nullptr, nullptr, serial, description);
                    if (info != StatusOk) {
                        qDebug() << "Pokus o ziskani noveho ftHandle selhal. Chyba" << info;
                    } else {
                        qDebug() << "Nove ftHandle je funkcni.";
                        valid = true;
                    }
                }
            }
        }
    }
    qDebug().noquote() << "Description : " << boundedText(description, DescriptionSize);
    return valid;
}

void FTDIEnc::closeAll()
{
    for (FTDIDeviceRecord& record : records) {
        if (record.handle) {
            backend->close(record.handle);
            // Nulled so that a second closeAll() does not close the same handle twice.
            record.handle = nullptr;
        }
    }
    handle = nullptr;
}

bool FTDIEnc::syncBootloader()
{
    const moduleKQ_31::LinkTiming& timing = moduleKQ_31::LinkTiming::current();
    for (int i = 0; i < timing.syncTries; ++i) {
        write(&SyncByte, 1);
        // Counted before the pause, so a reply that comes during the pause is noticed on the next
        // pass. Nothing is read here; the reply stays in the queue.
        const int waiting = bytesOnPort();
        sleepMs(timing.syncIntervalMs);
        if (waiting != 0) {
            qDebug() << "0F SEKVENCE OK";
            return true;
        }
    }
    qDebug() << "0F SEKVENCE FAIL";
    return false;
}

int FTDIEnc::bytesOnPort()
{
    if (!handle)
        return -1;
    quint32 rx = 0, tx = 0, events = 0;
    if (backend->getStatus(handle, &rx, &tx, &events) != StatusOk)
        return -1;
    logLine(QStringLiteral("BytesOnPort() RxBytes %1\n").arg(rx));
    // Capped so that a huge count cannot turn negative, which means failure here.
    return int(qMin<quint32>(rx, 0x7FFFFFFF));
}

int FTDIEnc::dropWaiting()
{
    if (!handle)
        return LostPort;
    quint32 rx = 0, tx = 0, events = 0;
    if (backend->getStatus(handle, &rx, &tx, &events) != StatusOk)
        return LostPort;
    if (rx == 0)
        return 0;
    std::vector<char> chunk(rx);
    quint32 got = 0;
    if (backend->read(handle, chunk.data(), rx, &got) != StatusOk)
        return 0;
    return int(qMin(got, rx));
}

// Copies bytes as they come, escape bytes included, and uses state to tell data from the end
// marker. In 05 04 41 04 the first 04 follows Dle and is data, the second ends the frame: placed
// is 4 and the result true. The state must last for the whole frame, because a chunk may end on
// Dle and the escaped byte then opens the next one. Bytes after the marker in the same chunk are
// not copied.
bool FTDIEnc::place(const char* bytes, int count, char* buffer, int capacity, Placement& state)
{
    for (int i = 0; i < count && state.placed < capacity; ++i) {
        const char b = bytes[i];
        buffer[state.placed++] = b;
        if (state.escaped)
            state.escaped = false;
        else if (b == Dle)
            state.escaped = true;
        else if (b == Etx)
            return true;
    }
    return false;
}

int FTDIEnc::readUntilEtx(char* buffer, int capacity, int pollMs)
{
    return readUntilEtx(buffer, capacity, pollMs, -1);
}

// Polls until at least two bytes wait, then makes one read and returns its count, whether or not
// the end marker was in it; readFrame() is the one that goes on collecting. A result of 0 covers
// silence, a passed deadline and a failed read, while LostPort means a missing handle, an unusable
// buffer or a failed status query.
int FTDIEnc::readUntilEtx(char* buffer, int capacity, int pollMs, qint64 deadlineMs)
{
    qDebug().noquote() << "ReadBL handle" << handleText(handle);
    if (!handle || !buffer || capacity <= 0)
        return LostPort;
    const int idleLimit = moduleKQ_31::LinkTiming::current().readIdleLimit;
    std::vector<char> chunk;
    Placement state;
    quint32 previous = 0;
    int idle = 0;
    for (;;) {
        int waitMs = pollMs;
        if (deadlineMs >= 0) {
            const qint64 left = deadlineMs - clockMs();
            if (left <= 0)
                return 0;
            waitMs = int(qMin<qint64>(waitMs, left));
        }
        sleepMs(waitMs);
        quint32 rx = 0, tx = 0, events = 0;
        const Status status = backend->getStatus(handle, &rx, &tx, &events);
        qDebug().noquote() << "ReadBL FT_GetStatus " << status << rx;
        if (status != StatusOk)
            return LostPort;
        if (rx >= 2) {
            // Never more than the buffer holds; what does not fit stays queued.
            const quint32 wanted = qMin<quint32>(rx, quint32(capacity - state.placed));
            chunk.resize(wanted);
            quint32 got = 0;
            if (backend->read(handle, chunk.data(), wanted, &got) != StatusOk)
                got = 0;
            place(chunk.data(), int(qMin(got, wanted)), buffer, capacity, state);
            return state.placed;
        }
        // Silence is an unchanged count, even of one waiting byte. With a limit of 3 and an empty
        // queue, idle reaches 4 on the fourth poll and the read ends.
        idle = rx == previous ? idle + 1 : 0;
        previous = rx;
        if (idle > idleLimit)
            return 0;
    }
}

int FTDIEnc::readFrame(int pollMs)
{
    return readFrame(receiveBuffer.data(), receiveBuffer.size(), pollMs);
}

// Collects chunks until the end marker, a full buffer or too many idle polls, and returns the
// number of bytes placed in all three cases. A count above 0 therefore does not prove that the
// frame is complete.
int FTDIEnc::readFrame(char* buffer, int capacity, int pollMs)
{
    if (!handle || !buffer || capacity <= 0)
        return LostPort;
    const int idleLimit = moduleKQ_31::LinkTiming::current().frameIdleLimit;
    std::vector<char> chunk;
    Placement state;
    quint32 previous = 0;
    int idle = 0;
    for (;;) {
        sleepMs(pollMs);
        quint32 rx = 0, tx = 0, events = 0;
        if (backend->getStatus(handle, &rx, &tx, &events) != StatusOk)
            return LostPort;
        bool readSome = false;
        if (rx >= 2) {
            // Asked again so that bytes which arrived since the first query join this read.
            if (backend->getStatus(handle, &rx, &tx, &events) != StatusOk)
                return LostPort;
            // At least 1, because a full buffer has already returned below.
            const quint32 wanted = qMin<quint32>(rx, quint32(capacity - state.placed));
            chunk.resize(wanted);
            quint32 got = 0;
            if (backend->read(handle, chunk.data(), wanted, &got) != StatusOk)
                got = 0;
            got = qMin(got, wanted);
            readSome = got > 0;
            if (place(chunk.data(), int(got), buffer, capacity, state) || state.placed >= capacity)
                return state.placed;
        }
        // A poll that read resets the idle count, so a steady stream never ends the read early.
        idle = (!readSome && rx == previous) ? idle + 1 : 0;
        previous = rx;
        if (idle > idleLimit)
            return state.placed;
    }
}

QByteArray FTDIEnc::frameBytes(int count) const
{
    // Holds the latest readFrame(int) result, as each such read fills receiveBuffer from its
    // start. A failed read's LostPort, -2, gives an empty array.
    return receiveBuffer.left(qMax(0, count));
}

void FTDIEnc::setLogging(bool on)
{
    // The flag gates the lines of write(), whereas bytesOnPort() logs whenever the file is open;
    // closing it silences both.
    if (on) {
        openLog(QIODevice::WriteOnly | QIODevice::Append, "Start zapisu.");
        logging = true;
    } else {
        logFile.close();
        logging = false;
    }
}

} // namespace QTFTDI
