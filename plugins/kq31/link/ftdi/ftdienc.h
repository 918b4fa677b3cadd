#pragma once

#include "ftdidevicerecord.h"
#include "ftdiqt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>

#include <memory>

namespace QTFTDI {

// The port over the driver layer: lists the KQ-31 units by USB description, opens them,
// keeps one record per opened unit and talks to the current one.
class FTDIEnc : public FTDIQT
{
public:
    static constexpr int LostPort = -2; // a read whose status query failed
    static constexpr int ReceiveBufferSize = 65536;
    static constexpr quint32 BaudRate = 115200;
    static constexpr char Etx = 0x04;
    static constexpr char Dle = 0x05;
    static constexpr char SyncByte = 0x0F;
    // The USB log keeps at least its newest this many bytes and never grows past twice as many.
    static constexpr qint64 LogKeptBytes = 1024 * 1024;
    static const char* const UnitDescription;

    // The log path: setting usbLogPath of group KQ-31 in the program's settings file, by default
    // FWDownload.log in the program's data folder.
    static QString defaultLogPath();

    // backend null: the program's backend (ftdidriver::systemBackend).
    explicit FTDIEnc(const QString& logPath = defaultLogPath(),
                     std::shared_ptr<ftdidriver::Backend> backend = nullptr);
    ~FTDIEnc() override;
    FTDIEnc(const FTDIEnc&) = delete;
    FTDIEnc& operator=(const FTDIEnc&) = delete;

    ftdidriver::Status setBreakOn() override;
    ftdidriver::Status setBreakOff() override;
    int readUntilEtx(char* buffer, int capacity, int pollMs) override;
    // The same read, which also ends as on silence (result 0) once the port's clock reaches
    // deadlineMs with nothing read; no poll waits past the deadline.
    int readUntilEtx(char* buffer, int capacity, int pollMs, qint64 deadlineMs);
    int libraryVersion(quint32& version) override;
    bool write(const char* data, int length) override;

    QStringList listDevices();
    // Closes and forgets the records of an earlier search, then opens each unit.
    void openAll(const QStringList& usbSerials);
    QList<FTDIDeviceRecord> devices() const;
    void select(int index);
    bool select(const QString& deviceSerial);
    void setDeviceSerial(int index, const QString& deviceSerial);
    // True when the current handle is valid afterwards. An invalid or closed handle is replaced
    // by reopening the current unit by its USB serial number.
    bool checkHandle();
    // Closes every handle; the current unit stays current, so that checkHandle() reopens it.
    void closeAll();
    bool syncBootloader();
    int bytesOnPort();
    // Reads and drops whatever already waits in the receive queue, without waiting; the number of
    // bytes dropped, or the lost-port result when the status query fails.
    int dropWaiting();
    int readFrame(int pollMs);
    int readFrame(char* buffer, int capacity, int pollMs);
    QByteArray frameBytes(int count) const;
    void setLogging(bool on);

    // A logged stretch that ends however the scope is left.
    class LogStretch
    {
    public:
        explicit LogStretch(FTDIEnc& port) : port(port) { port.setLogging(true); }
        ~LogStretch() { port.setLogging(false); }
        LogStretch(const LogStretch&) = delete;
        LogStretch& operator=(const LogStretch&) = delete;

    private:
        FTDIEnc& port;
    };

    // Writes made while it lives never reach the log, even inside a logged stretch.
    class Unlogged
    {
    public:
        explicit Unlogged(FTDIEnc& port) : port(port) { ++port.unlogged; }
        ~Unlogged() { --port.unlogged; }
        Unlogged(const Unlogged&) = delete;
        Unlogged& operator=(const Unlogged&) = delete;

    private:
        FTDIEnc& port;
    };

    ftdidriver::Handle currentHandle() const { return handle; }
    // Index of the current unit's record, -1 before a unit is selected.
    int currentIndex() const { return current; }
    // Every fixed wait of the port and the link.
    void sleepMs(int ms);
    // The port's clock in ms: real time, in which every wait counts at least as long as it was
    // asked to last, so that deadlines also hold for a backend whose waits take no real time.
    qint64 clockMs() const;

private:
    struct Placement
    {
        int placed = 0;
        bool escaped = false;
    };
    // Appends bytes to the buffer up to the end marker; true when the marker was placed.
    static bool place(const char* bytes, int count, char* buffer, int capacity, Placement& state);
    bool openLog(QIODevice::OpenMode mode, const char* firstLine);
    void logLine(const QString& text);
    // Straight to the file: a text stream would flush itself in the thread that made the port
    // whenever the file closes, while the link's thread goes on writing.
    void writeLog(const QString& text);
    // Past twice the kept size the log is cut back to its newest kept bytes, from a line start.
    void boundLog();

    std::shared_ptr<ftdidriver::Backend> backend;
    ftdidriver::Handle handle = nullptr;
    // The current unit is kept by its record, not by its handle, which a close forgets.
    int current = -1;
    QList<FTDIDeviceRecord> records;
    quint32 baudRate = BaudRate;
    QByteArray receiveBuffer;
    QString logPath;
    QFile logFile;
    bool logging = false;
    int unlogged = 0;
    QElapsedTimer clock;
    qint64 waitCredit = 0; // ms that waits were asked to last beyond the real time they took
};

} // namespace QTFTDI
