#pragma once

#include <QByteArray>
#include <QList>

namespace kq31sim {

// What the bootloader does wrong.
struct BootloaderFaults
{
    bool noInfoReply = false;
    bool noSyncAnswer = false;
    bool instantSync = false;          // the echo is there at once, so only one sync byte goes out
    int corruptBlockFirstAttempt = -1; // this block is stored with one byte changed, first entry only
    int dropBlockReply = -1;           // this block's frame gets no reply
    int unplugAtBlock = -1;            // the unit goes away when this block arrives
    bool noStartBlockReply = false;
    bool oversizeReadBack = false; // every read-back byte escaped: the reply outgrows 64 KiB
    double bootDelayMs = 500;      // from the run frame to the application
};

// The unit's bootloader: answers the sync byte and the framed commands, holds the program memory.
class SimBootloader
{
public:
    static constexpr int MemorySize = 0x10000;
    static constexpr int BlockSize = 3840;
    static constexpr int StartBlockAddress = 0xFCFC;
    static const QByteArray FixedStartBytes;

    // What one write from the host leads to.
    struct Answer
    {
        QByteArray bytes;
        bool instant = false;
        bool unplug = false;
        bool run = false;
    };

    SimBootloader();

    // A BREAK held long enough.
    void enter() { ++entries; }
    Answer receive(const QByteArray& bytes);

    // The memory starts with the fixed bytes and a start block came: the new firmware may run.
    bool firmwareValid() const;
    // The memory as the firmware runs it: the start block's bytes at 0-3.
    QByteArray programImage() const;

    static QByteArray oldFirmware();

    BootloaderFaults faults;
    QByteArray newFirmwareId = "KQ31V20";

    QByteArray memory;
    QByteArray startBytes;
    bool startBlockWritten = false;
    int entries = 0;
    int syncBytes = 0;
    QList<QByteArray> rawFrames; // as received
    QList<QByteArray> frames;    // without the escapes
};

} // namespace kq31sim
