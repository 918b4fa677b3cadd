#pragma once

namespace moduleKQ_57K {

// Fixed waits of the KQ-57K links. Tests shorten them through set().
struct LinkTiming
{
    int writeWaitMs = 5000;             // a command line must leave the port within this
    int pieceWaitMs = 5000;             // each further piece of a reply
    int appVersionWaitMs = 3000;        // the bootloader's answer to "appversion"
    int lateOkWaitMs = 100;             // an "OK" that may follow a reply taken at its value's line end
    int settleMs = 200;                 // after a failed exchange: the line must stay this quiet before
                                        // the link asks its question for getting back in step
    int resyncTries = 3;                // questions asked for getting back in step
    int resyncMaxMs = 10000;            // getting back in step may take this long: the longest reply the
                                        // link reads, the whole configuration (about 89 kB), takes 7.8 s
                                        // at 115200 Bd
    int exchangeMaxMs = 20000;          // one exchange from its start, getting back in step and the
                                        // confirmations still due included, up to the end of its reply:
                                        // resyncMaxMs and the whole configuration fit
    int lineAllowanceMs = 5000;         // added to that bound for each line of a save and each event
                                        // record asked for: as long as the wait for a piece, so that a
                                        // unit that answers each within that wait is never cut off
    int pollIntervalMs = 1000;          // status poll
    int afterRunPauseMs = 1500;         // the unit restarts after "run"
    int reopenPauseMs = 1000;           // between the tries to reopen a restarting unit
    int reopenTries = 31;               // tries to reopen a restarting unit
    int afterRunModeZeroPauseMs = 1000; // the unit restarts after "status.runmode=0"
    int clockOverlayMinMs = 1000;       // the overlay of a clock setting stays at least this long

    // Remote link
    int remoteFirstAnswerMs = 60000; // first answer after the tunnel opened, and the first status
    int remoteCodeAnswerMs = 30000;  // answer to a programming code
    int remoteConfigReadMs = 60000;  // configuration image download
    int remoteConfigWriteMs = 60000; // acknowledgement of the write and end of the upload
    int remoteSaveSettleMs = 2000;   // the unit applies an uploaded image
    int remoteResendMs = 5000;       // the pending packet goes out again
    int remotePollMs = 5000;         // status poll
    int remoteLogReadMs = 120000;    // event log download

    static const LinkTiming& current();
    static void set(const LinkTiming& timing);
    static void reset();
};

} // namespace moduleKQ_57K
