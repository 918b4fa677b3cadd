#pragma once

#include "programming.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace kq57ksim {

// Fault switches of the simulated unit. Every switch is off by default.
struct Faults
{
    QList<int> cuts;                // every reply is written in pieces cut at these byte positions
                                    // (negative positions count from the end of the reply)
    bool byteByByte = false;        // every reply is written one byte at a time
    int pieceDelayMs = 20;          // pause between the pieces of a reply
    bool silent = false;            // nothing is answered
    bool blankLineFirst = false;    // every reply starts with a lone line end
    int lateMs = 0;                 // every reply waits this long before it leaves
    bool errorReplies = false;      // reads and writes of the application answer "ERROR: ..."
    bool badValue = false;          // reads carry a value of digits and letters
    bool lineWithoutEquals = false; // reads carry a line without '='
    bool runModeWithoutOk = false;  // the run-mode read ends after the value line
    bool checkFails = false;        // the bootloader's "check" answers "ERROR: ..."
    bool neverComesBack = false;    // after "run" or "status.runmode=0" the port stays away
    int goneAtBlock = -1;           // on this firmware block (counted from 0 after "program init") the
                                    // unit drops off the line for good, unanswered, as if unplugged:
                                    // the link's port reads and writes errors
    bool logSilent = false;         // the event-log request is taken and nothing answered
    bool logReadError = false;      // the unit drops off the line in the middle of its event log
                                    // (the port reads an error); it comes back on a new terminal
    bool logNonHexPair = false;     // the first log line's seventh pair (the record's type) is "zz"
    bool logOddDigit = false;       // the first log line ends with one digit too many

    // The reply to a line that begins with the key leaves that many ms late. The unit answers
    // in order, so whatever it was asked afterwards waits behind it.
    QMap<QString, int> lateReplies;
    // The n-th reply (counted from when the switches were set) to a line that begins with the key
    // leaves the n-th value late; replies beyond the list are on time.
    QMap<QString, QList<int>> lateRepliesInTurn;
    QByteArray cutAfter;          // every reply is also cut right after the first occurrence of this text
    bool unsolicitedLine = false; // every answer to a write begins with a line of the unit's own
    bool refuseWrites = false;    // every configuration write is answered "ERROR: ..." and not taken
    bool refuseCommit = false;    // "config.commit=1" is answered "ERROR: ..." and nothing is stored
    int stopAfterWrites = -1;     // after taking this many configuration writes (counted from when the
                                  // switches were set) the unit stops: it answers nothing more and
                                  // loses what it had not committed
    int dropWrite = -1;           // this configuration write (counted from 1 from when the switches were
                                  // set) is lost on the way: neither taken nor answered; the unit
                                  // answers on
    bool dropCommit = false;      // "config.commit=1" is lost on the way: neither taken nor answered;
                                  // the unit answers on
    bool logBeyondCount = false;  // the event-log request is answered with every record the unit
                                  // holds, however few were asked for

    // Every answer to a read ("key?") begins with a line of the unit's own, written as a piece of its own.
    bool ownLineBeforeRead = false;
    // The unit sends a line of its own this often, whatever it is asked (0: never).
    int talkEveryMs = 0;
    // What it sends so is a status value line, as if it pushed its status unasked: no line of its
    // own that a link could pass over.
    bool talkStatus = false;
    // What it sends so goes out in two pieces, talkEveryMs apart: part of a line is on the line
    // most of the time. Its answers still go out whole, after the rest of the line.
    bool talkInPieces = false;
};

// A KQ-57K on a pseudo-terminal: application and bootloader speaking the line protocol.
// It runs in a thread of its own; every member may be called from any thread.
class SimulatedUnit
{
public:
    enum class Mode
    {
        Application,
        Bootloader
    };

    // The unit is reached through a symbolic link at linkPath to its pseudo-terminal.
    explicit SimulatedUnit(const QString& linkPath);
    ~SimulatedUnit();
    SimulatedUnit(const SimulatedUnit&) = delete;
    SimulatedUnit& operator=(const SimulatedUnit&) = delete;

    bool start(QString* error = nullptr);
    void stop();

    QString linkPath() const;
    QString terminalPath() const;
    // The terminals the unit dropped off the line of (a fault), in turn; none is ever used again.
    QStringList droppedTerminals() const;

    Mode mode() const;
    void setMode(Mode mode);
    bool isAway() const; // restarting: the link is gone

    Faults faults() const;
    // New switches also start the count of stopAfterWrites anew, and a stopped unit answers again.
    void setFaults(const Faults& faults);

    // Value texts as the unit sends them: "true", "12", "\"text\"".
    QMap<QString, QString> status() const;
    void setStatus(const QString& key, const QString& valueText);
    void removeStatus(const QString& key);
    void setStatusStore(const QMap<QString, QString>& store);
    // The configuration as reads answer it: the stored one with the writes not yet committed.
    QMap<QString, QString> configuration() const;
    // The unit's memory: what the last "config.commit=1" stored, and what a restart comes back with.
    QMap<QString, QString> storedConfiguration() const;
    // Both set: the unit's memory as a test gives it.
    void setConfiguration(const QString& key, const QString& valueText);
    void setConfigurationStore(const QMap<QString, QString>& store);

    // Raw bytes answered to "appversion" in the bootloader.
    void setApplicationIdentification(const QByteArray& raw);
    // How long "run" and "status.runmode=0" take the port away.
    void setRestartMs(int ms);

    // The event log, one record a line in hex digits, answered to "status.log_data=<count>"
    // (at most count lines, then "OK").
    QStringList eventLog() const;
    void setEventLog(const QStringList& hexLines);

    // How many "config.commit=1" lines the unit took.
    int commits() const;

    // The bootloader's programming: the image a test expects and the version it then reports,
    // its fault switches, and the body and block sizes received since the last "program init".
    void expectImage(const QByteArray& body, const QString& version);
    void setProgrammingFaults(const ProgrammingFaults& faults);
    QByteArray programmedBody() const;
    QList<int> programmedBlockSizes() const;

    // Every line received, without its line end.
    QStringList log() const;
    void clearLog();

    static QMap<QString, QString> defaultStatus();
    // Factory values: users 1-100, inputs 1-4, relays 1-2, system keys; "config.reset = 1" restores them.
    static QMap<QString, QString> defaultConfiguration();

    struct State;
    class Engine;

private:
    std::shared_ptr<State> state;
    Engine* engine = nullptr;
    QThread* thread = nullptr;
};

} // namespace kq57ksim
