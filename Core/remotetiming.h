#pragma once

class QDeadlineTimer;
class QEventLoop;

namespace core {

// Fixed waits of the remote tunnel, its bulk transfers and the remote clients.
// Tests shorten them through set().
struct RemoteTiming
{
    int initWaitMs = 5000;   // relay's answer to INIT
    int phoneWaitMs = 10000; // relay's answer to the phone authorisation
    // An opening request whose answer has not come goes out again this often, within its wait:
    // a lost datagram costs one resend, not the connect.
    int openResendMs = 1000;
    int bulkFirstDataMs = 10000; // download: first data after BULK_INIT, and after an incomplete EOF
    int bulkDataMs = 30000;      // download: next command after a block
    int bulkEofGuardMs = 10000;  // download: silence after a block before the host makes up an EOF
    int bulkUploadMs = 20000;    // upload: BULK_INIT repeat, and the wait for the next map
    // Upload: when the map after the blocks and BULK_EOF does not come, BULK_EOF goes out again
    // this many times, each followed by this wait, before the upload gives up.
    int bulkEofRepeats = 3;
    int bulkEofRepeatMs = 5000;
    int paramWaitMs = 5000; // parameter server's answer to a relay lookup

    // Update server: a request that receives no byte for this long fails; so does a manifest or
    // change-log request that has not ended within it.
    int updateTransferMs = 30000;
    // Update server: the whole time a plug-in, firmware or installer download may take.
    int updateDownloadMs = 300000;

    static const RemoteTiming& current();
    static void set(const RemoteTiming& timing);
    static void reset();
};

// Runs loop until it quits or the deadline passes. False once the program is ending: after
// QCoreApplication::quit() every exec() returns at once, and a wait that tried again would spin.
bool waitUntil(QEventLoop& loop, const QDeadlineTimer& deadline);

} // namespace core
