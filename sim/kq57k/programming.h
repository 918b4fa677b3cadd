#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kq57ksim {

// Fault switches of the bootloader's programming. Every switch is off by default.
struct ProgrammingFaults
{
    enum class InitAnswer
    {
        Ok,
        Silent, // "program init" gets no answer
        Error   // "program init" is answered "ERROR: ..."
    };
    InitAnswer init = InitAnswer::Ok;
    int refusedBlock = -1;          // this block (counted from 0) is answered "ERROR: ..." and dropped
    bool staysAwayAfterRun = false; // after "run" the port never comes back
};

// The bootloader's programming: "program init" starts a new body, every "program <hex>" adds a
// block, "check" compares the body with the image the test expects, "run" starts the new
// application. Not locked: the unit calls it under its own lock.
class Programming
{
public:
    // The body the unit should receive and the version it reports once that body runs.
    void expect(const QByteArray& image, const QString& version);

    ProgrammingFaults faults() const { return switches; }
    void setFaults(const ProgrammingFaults& faults) { switches = faults; }

    static bool isProgramLine(const QString& line);
    // The reply to a "program ..." line; empty when the unit keeps silent.
    QByteArray answer(const QString& line);

    // Untouched, the old application passes; once programming began, only the expected image
    // (any body when the test expects none).
    bool checkPasses() const;
    // "run": the version that now runs, or an empty text when the old application goes on.
    QString run();
    // Blocks received since the last "program init", refused ones included.
    int blocksReceived() const { return blocksSeen; }

    QByteArray body() const { return collected; }
    QList<int> blockSizes() const { return sizes; }

private:
    ProgrammingFaults switches;
    bool expecting = false;
    QByteArray expected;
    QString expectedVersion;
    bool initialised = false;
    int blocksSeen = 0;
    QByteArray collected;
    QList<int> sizes;
};

} // namespace kq57ksim
