#pragma once

#include "heximage.h"

#include <QByteArray>

namespace QTFTDI {
class FTDIEnc;
}

namespace moduleKQ_31 {

// The unit's bootloader over the port: BREAK and synchronisation, erase, block writes,
// read-back, start block and application start. A positive step result is success.
class BootloaderSession
{
public:
    static constexpr int SyncFailed = -33;
    static constexpr int BlocksPerFrame = 60;
    static constexpr int WorkBufferSize = 65535;

    BootloaderSession();
    BootloaderSession(const QByteArray& firmwareText, QTFTDI::FTDIEnc* port);

    int start();
    int clear(quint8 addressHigh, quint8 addressLow, quint8 blocksPerFrame, int blockSize);
    int write(int blockSize);
    int verify();
    int writeStart(int blockSize);
    int runApplication();
    static QByteArray stuffDle(const QByteArray& frame, int length);

    const HexImage& hexImage() const { return image; }

private:
    // The reply to a frame: its count, or the step's failure after the diagnostics.
    int readReply(const char* lostText, const char* timeoutText);

    HexImage image;
    QTFTDI::FTDIEnc* port = nullptr;
    QByteArray receiveBuffer;
};

} // namespace moduleKQ_31
