#pragma once

#include "ftdidriver.h"

#include <QString>

namespace QTFTDI {

// The port of the KQ-31 link: writes, polled reads and the BREAK of the current unit.
class FTDIQT
{
public:
    virtual ~FTDIQT();

    // The text in the local 8-bit encoding, written with write().
    virtual bool writeText(const QString& text);
    virtual ftdidriver::Status setBreakOn() = 0;
    virtual ftdidriver::Status setBreakOff() = 0;
    virtual int readUntilEtx(char* buffer, int capacity, int pollMs) = 0;
    // 0 when the driver reported its version, 1 when it failed.
    virtual int libraryVersion(quint32& version) = 0;
    virtual bool write(const char* data, int length) = 0;
};

} // namespace QTFTDI
