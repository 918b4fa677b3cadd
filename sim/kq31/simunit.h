#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

namespace kq31sim {

// What the unit does wrong in its reply to one command.
enum class Fault
{
    None,
    Silence,
    WrongCrc,
    LowerCaseCrc,
    EmptyCheck,
    OddPayload,
    ShortPayload,  // half the image, with a CRC that matches it
    Error,         // "ERROR:" instead of the reply
    InsertCr,      // carriage returns inside the reply
    Split,         // the reply in chunks cut at splitAt, each splitGapMs after the one before
    LastByteAlone, // the last byte splitGapMs after the rest
    Late,          // the whole reply lateMs after the command
    Trickle,       // the reply two bytes at a time, trickleGapMs apart
    Refuse,        // a command that changes the unit is refused and changes nothing: configuration
                   // frames acknowledged with "ER", the other commands with their refusal
    Stop,          // configuration frames: from frame splitAt[0] (default 2) on, the unit answers
                   // nothing at all until its faults are cleared (it restarts, the frames it took lost)
    HalfWritten    // as Stop, but each frame taken went into memory at once: the unit holds the
                   // first part of the new image and the rest of the old one
};

struct FaultSpec
{
    Fault fault = Fault::None;
    QList<int> splitAt;
    int times = -1; // replies the fault affects; -1 every one
    int skip = 0;   // replies of the command answered as usual before the fault begins
};

// Command names the faults are set by.
namespace Command {
constexpr const char* Any = "*"; // a fault for every command without one of its own
constexpr const char* SysInfo = "RD_SYSINFO";
constexpr const char* Status = "RD_STATUS";
constexpr const char* Config = "RD_CONFIG";
constexpr const char* WriteConfig = "WR_CONFIG";
constexpr const char* SetTime = "SET_TIME";
constexpr const char* Relay = "REL";
constexpr const char* Language = "LANG_DEF";
constexpr const char* LoadDefaults = "LOAD_DEFAULT_VALUES";
constexpr const char* SendPassword = "SEND_PASSWORD";
} // namespace Command

// One piece of a reply, due delayMs after the reply starts.
struct ReplyChunk
{
    double delayMs = 0;
    QByteArray bytes;
};

// A KQ-31 in application mode: answers the "$" commands from its memory and state.
class SimUnit
{
public:
    static constexpr int ConfigSize = 1024;
    static constexpr int StatusSize = 68;
    static constexpr int SysInfoSize = 125;

    enum class RelayReply
    {
        Silence,
        Framed,
        Error
    };
    enum class LanguageReply
    {
        Separate,
        Combined
    };

    SimUnit(const QString& usbSerial, const QString& serialNumber);

    QString usbSerial() const { return usb; }

    // Configuration memory, set by tests byte by byte.
    // These lock the unit: a test may call them while a link thread talks to it.
    QByteArray configMemory() const;
    void setConfigMemory(const QByteArray& bytes);
    void setConfigBytes(int offset, const QByteArray& bytes);
    void setPasswordAtStart(bool on);
    void resetToDefaults();

    // Device clock: the computer's clock plus an offset.
    void setClockOffsetSecs(qint64 seconds) { clockOffset = seconds; }
    QDateTime deviceTime() const;
    // A unit whose clock was never set reports day and month 0.
    bool clockValid = true;

    void setCounterHistory(int index, quint32 count, quint16 divisor, int day, int month, int yearSince2000);
    void setSerialNumber(const QString& serial) { serialNumber = serial; }
    QString serial() const { return serialNumber; }

    void setFault(const QString& command, const FaultSpec& spec);
    void setFault(const QString& command, Fault fault) { setFault(command, FaultSpec{fault, {}}); }
    // Also restarts a unit that stopped.
    void clearFaults();
    bool stopped() const { return halted; }

    // Live state shown in the status image.
    bool input1 = false;
    bool input2 = false;
    bool relay1 = false;
    bool relay2 = false;
    quint16 temperature = 0x1505;
    // The temperature the unit reports when no sensor is attached.
    static constexpr quint16 NoSensor = 0xFFFF;
    quint32 pulses = 5000;
    quint16 divisor = 400;
    qint8 signalPercent = 80;
    qint8 batteryPercent = 100;
    bool mains = true;
    qint8 thermostatState = 4;
    QByteArray operatorName = "SIM-NET";

    QByteArray registrationCode = "ABCDE1234FGHIJ";
    QByteArray firmwareId = "KQ31V12";
    QByteArray hardwareId = "HW0003";
    QByteArray imei = "356938035643809";

    RelayReply relayReply = RelayReply::Silence;
    LanguageReply languageReply = LanguageReply::Separate;
    bool passwordSendSucceeds = true;
    double splitGapMs = 150;
    double lateMs = 7000;
    double trickleGapMs = 5000;

    // What the unit received: every write, the configuration frames, the last language. While a
    // link thread talks to the unit, read and clear them through receivedSoFar() and forgetReceived().
    QList<QByteArray> received;
    QList<QByteArray> configFrames;
    QString language;

    QList<QByteArray> receivedSoFar() const;
    void forgetReceived();

    QByteArray statusImage() const;
    QByteArray sysInfoImage() const;

    // A write from the host; the reply's pieces, none for silence.
    QList<ReplyChunk> receive(const QByteArray& bytes);

private:
    void resetMemory();
    QByteArray handle(const QByteArray& command, QString& key, QByteArray& head, QByteArray& payload);
    QByteArray writeConfigFrame(const QByteArray& frame);
    QList<ReplyChunk> applyFault(const FaultSpec& spec, const QString& key, const QByteArray& reply,
                                 const QByteArray& head, const QByteArray& payload, bool framed) const;
    FaultSpec faultFor(const QString& key) const;
    // The fault of the command being handled.
    bool refused() const { return active.fault == Fault::Refuse; }
    static QString keyOf(const QByteArray& command);

    QString usb;
    QString serialNumber;
    QByteArray memory;
    QByteArray history; // 5 × 10 bytes
    qint64 clockOffset = 0;
    QHash<QString, FaultSpec> faults;
    QByteArray pendingBlocks;
    int nextBlock = 0;
    bool halted = false;
    FaultSpec active;
    mutable std::mutex lock;
};

} // namespace kq31sim
