#pragma once

#include "ftdidriver.h"
#include "simbootloader.h"
#include "simunit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace kq31sim {

// Faults of the driver itself.
struct BusFaults
{
    bool listCountFails = false;
    bool listInfoFails = false;
    bool unterminatedStrings = false; // serial and description fill their whole fields
    QSet<QString> openRefused;        // USB serials whose open fails
    bool baudRateRefused = false;
    bool shortWrite = false;
    bool readFails = false;
    bool versionFails = false;
};

// A USB bus with simulated KQ-31 units and other USB-serial devices behind the driver
// interface. Replies arrive after a latency at 115200 baud, in USB packets of 62 bytes
// flushed when full or by a 16 ms latency timer. The clock is virtual (sleeping advances
// it, for tests) or real (the benchmark and a person trying the program).
class SimBus : public ftdidriver::Backend
{
public:
    enum class Clock
    {
        Virtual,
        Real
    };

    explicit SimBus(Clock clock = Clock::Virtual);
    ~SimBus() override;

    SimUnit& addUnit(const QString& usbSerial, const QString& serialNumber);
    void addForeignDevice(const QString& usbSerial, const QString& description);

    void unplug(const SimUnit& unit);
    void replug(const SimUnit& unit);
    // Plugged in and running its application again, with a fresh bootloader: a unit as it came,
    // for the next test (a real one in its bootloader stays there).
    void restoreUnit(const SimUnit& unit);
    // Another unit behind the same converter (a cable moved from one unit to the next): `other`
    // takes the place of `unit`, which is handed back; `other` waits in its bootloader, with a
    // fresh one, when asked, else it runs its application. The converter's handles stay open.
    std::unique_ptr<SimUnit> replaceUnit(const SimUnit& unit, std::unique_ptr<SimUnit> other,
                                         bool inBootloader);
    // The unit's open handles stop working while it stays reachable by a new open.
    void invalidateHandles(const SimUnit& unit);
    // Bytes queued for the host outside any reply (stale bytes, a lone byte).
    void queueBytes(const SimUnit& unit, const QByteArray& bytes, double delayMs = 0);
    // A unit's status query fails (a lost port) while the flag is set.
    void setStatusFails(const SimUnit& unit, bool fails);

    // The unit's bootloader, entered by a BREAK held for breakThresholdMs; after its run frame
    // the unit starts the new firmware (reporting the bootloader's newFirmwareId) once
    // bootDelayMs have passed, and hears nothing meanwhile.
    SimBootloader& bootloader(const SimUnit& unit);
    bool inBootloader(const SimUnit& unit) const;
    double breakThresholdMs = 1000;

    double nowMs() const;
    int openHandleCount() const;
    quint32 lastBaudRate() const { return baudRate; }
    QList<double> breakDurations(const SimUnit& unit) const;

    BusFaults faults;
    double latencyMs = 2;
    double bytesPerMs = 11.52;
    int packetSize = 62;
    double latencyTimerMs = 16;
    quint32 libraryVersion = 0x00030215;

    ftdidriver::Status createDeviceInfoList(quint32* count) override;
    ftdidriver::Status getDeviceInfoList(ftdidriver::DeviceNode* nodes, quint32* count) override;
    ftdidriver::Status openBySerialNumber(const char* serialNumber, ftdidriver::Handle* handle) override;
    ftdidriver::Status setBaudRate(ftdidriver::Handle handle, quint32 rate) override;
    ftdidriver::Status write(ftdidriver::Handle handle, const void* data, quint32 length,
                             quint32* written) override;
    ftdidriver::Status getStatus(ftdidriver::Handle handle, quint32* rxBytes, quint32* txBytes,
                                 quint32* events) override;
    ftdidriver::Status read(ftdidriver::Handle handle, void* buffer, quint32 length,
                            quint32* returned) override;
    ftdidriver::Status setBreakOn(ftdidriver::Handle handle) override;
    ftdidriver::Status setBreakOff(ftdidriver::Handle handle) override;
    ftdidriver::Status getDeviceInfo(ftdidriver::Handle handle, quint32* type, quint32* id,
                                     char* serialNumber, char* description) override;
    ftdidriver::Status close(ftdidriver::Handle handle) override;
    ftdidriver::Status getLibraryVersion(quint32* version) override;
    void sleepMs(int ms) override;

private:
    enum class BootMode
    {
        Application,
        Bootloader,
        Booting
    };
    struct Pending
    {
        double visibleAt = 0;
        QByteArray bytes;
        double wireAt = -1; // when its first byte was on the line; -1: when it shows
    };
    struct Device
    {
        QString usbSerial;
        QString description;
        std::unique_ptr<SimUnit> unit;
        bool plugged = true;
        bool statusFails = false;
        QList<Pending> queue;
        // Stretches of time the unit's line is busy sending, in order: one reply after another.
        QList<QPair<double, double>> wire;
        double breakSince = -1;
        QList<double> breaks;
        std::unique_ptr<SimBootloader> bootloader;
        BootMode bootMode = BootMode::Application;
        double bootEndsAt = 0;
    };
    struct OpenHandle
    {
        int device = -1;
        bool alive = true;
    };

    int deviceOf(const SimUnit& unit) const;
    // The device of a working handle, or null with the status to return.
    Device* device(ftdidriver::Handle handle, ftdidriver::Status& status);
    void schedule(Device& device, double startMs, const QByteArray& bytes);
    // Queues bytes for the host in line order: the converter hands nothing over before the bytes
    // that were on the line ahead of it.
    static void enqueue(Device& device, Pending pending);
    quint32 available(const Device& device) const;
    void enterBootloader(Device& device);
    // True when the bootloader or a starting unit took the write.
    bool bootloaderWrite(Device& device, const QByteArray& bytes);

    Clock clock;
    QElapsedTimer realClock;
    double virtualNow = 0;
    QList<std::shared_ptr<Device>> devices;
    QList<int> listed;
    QHash<quintptr, OpenHandle> handles;
    quintptr nextHandle = 0x1000;
    quint32 baudRate = 0;
};

} // namespace kq31sim
