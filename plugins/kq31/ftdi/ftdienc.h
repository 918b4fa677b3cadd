#pragma once

#include "ftdidevicerecord.h"
#include "ftdiqt.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTextStream>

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
    static const char* const UnitDescription;

    // The log path setting; on Linux its default lies in the program's data folder.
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
    int libraryVersion(quint32& version) override;
    bool write(const char* data, int length) override;

    QStringList listDevices();
    // Closes and forgets the records of an earlier search, then opens each unit.
    void openAll(const QStringList& usbSerials);
    QList<FTDIDeviceRecord> devices() const;
    void select(int index);
    bool select(const QString& deviceSerial);
    void setDeviceSerial(int index, const QString& deviceSerial);
    // True when the current handle is valid afterwards.
    bool checkHandle();
    void closeAll();
    bool syncBootloader();
    int bytesOnPort();
    int readFrame(int pollMs);
    int readFrame(char* buffer, int capacity, int pollMs);
    QByteArray frameBytes(int count) const;
    void setLogging(bool on);

    ftdidriver::Handle currentHandle() const { return handle; }
    // Every fixed wait of the port and the link.
    void sleepMs(int ms);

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

    std::shared_ptr<ftdidriver::Backend> backend;
    ftdidriver::Handle handle = nullptr;
    QList<FTDIDeviceRecord> records;
    quint32 baudRate = BaudRate;
    QByteArray receiveBuffer;
    QString logPath;
    QFile logFile;
    QTextStream log;
    bool logging = false;
};

} // namespace QTFTDI
