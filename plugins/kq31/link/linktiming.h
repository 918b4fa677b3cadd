#pragma once

namespace moduleKQ_31 {

// Fixed waits, poll intervals and time-outs of the KQ-31 link. Tests shorten them through set().
struct LinkTiming
{
    int readPollMs = 100;            // the port looks at the receive queue this often during an exchange
    int readIdleLimit = 60;          // polls without change after which an exchange read gives up
    int frameIdleLimit = 10;         // the same for a bootloader frame read
    int replyMaxChars = 16 * 1024;   // a reply that grows past this many characters ends as silence does
    int replyMaxMs = 30000;          // ... and so does one not complete this long after the command
                                     // was sent, however slowly it trickles in
    int resyncSettleMs = 300;        // after an exchange without an answer, the line must be quiet this
                                     // long (bytes read and dropped) before the next command goes out
    int writeFramePauseMs = 300;     // pause after each configuration frame's acknowledgement
    int loadPauseMs = 1000;          // pause between reading the images and filling the pages
    int statusPollMs = 500;          // status poll interval
    int setTimeBeforeMs = 300;       // pause before the computer's time is sent
    int setTimeAfterMs = 500;        // pause after it
    int languagePauseMs = 1100;      // pause before the language command
    int firmwareBeforeMs = 1200;     // pause before the bootloader sequence
    int firmwareAfterMs = 500;       // pause after it
    int syncIntervalMs = 10;         // pause between two bootloader synchronisation bytes
    int syncTries = 1000;            // synchronisation bytes sent before giving up
    int bootProbeTries = 50;         // synchronisation bytes a connect sends to find a unit left in its
                                     // bootloader, which answers them at once
    int serialWriteTimeoutMs = 1000; // longest wait for one write to leave a real serial port
    // The bootloader: the BREAK that starts it, the waits around its frames, the upload driver's pauses.
    int breakHoldMs = 2000;       // the line is held in BREAK this long
    int breakReleaseMs = 500;     // pause after the BREAK before the first synchronisation
    int bootFrameWaitMs = 100;    // pause after a bootloader frame and after its reply
    int bootReadSyncWaitMs = 500; // pause between synchronising and the read-back request
    int firmwareFileMs = 1000;    // pause after the firmware file is opened
    int uploadStartMs = 100;      // the driver's pause after each step: start
    int uploadClearMs = 500;      // ... erase
    int uploadWriteMs = 500;      // ... write
    int uploadVerifyMs = 200;     // ... read-back
    int uploadWriteStartMs = 200; // ... start block
    int uploadRunMs = 1000;       // ... application start

    static const LinkTiming& current();
    static void set(const LinkTiming& timing);
    static void reset();
};

} // namespace moduleKQ_31
