#pragma once

namespace moduleKQ_31 {

// Fixed waits, poll intervals and time-outs of the KQ-31 link. Tests shorten them through set().
struct LinkTiming
{
    int readPollMs = 100;            // the port looks at the receive queue this often during an exchange
    int readIdleLimit = 60;          // polls without change after which an exchange read gives up
    int frameIdleLimit = 10;         // the same for a bootloader frame read
    int replyMaxChars = 16 * 1024;   // a reply that grows past this many characters ends as silence does
    int replyMaxMs = 30000;          // ... and so does one that keeps arriving for longer than this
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
    int serialWriteTimeoutMs = 1000; // longest wait for one write to leave a real serial port

    static const LinkTiming& current();
    static void set(const LinkTiming& timing);
    static void reset();
};

} // namespace moduleKQ_31
