#pragma once

#include "kq31config.h"
#include "kq31statusdata.h"
#include "kq31sysinfo.h"

#include <QByteArray>
#include <QObject>

namespace moduleKQ_31 {

// Decoders of the device's images; never instantiated.
class KQ31Command : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConfigReadSize = 1024;
    static constexpr int ConfigDecodedSize = 0x199;
    static constexpr int StatusSize = 68;
    static constexpr int SysInfoSize = 125;
    // Where the system information holds the registration code.
    static constexpr int RegistrationCodeOffset = 0x14;
    static constexpr int RegistrationCodeSize = 16;

    static KQ31_Config parseConfig(const QByteArray& payload);
    static KQ31StatusData parseStatus(const QByteArray& payload);
    static KQ31SysInfo parseSysInfo(const QByteArray& payload);

    static QString decodePhone(const QByteArray& bytes);
    // Packed digits, one Latin-1 character per byte; 8 characters for up to 16 digits.
    static QString encodePhone(const QString& phone);
    static QTime decodeTimeOfDay(const QByteArray& bytes);
    static QTime decodeTimeHM(const QByteArray& bytes);
    static quint16 decodeWord(const QByteArray& bytes);
    static QDateTime parseStatusDateTime(const QString& text);

    // The bytes up to the first zero byte, at most width, as Latin-1 text.
    static QString decodeText(const QByteArray& image, int offset, int width);

private:
    KQ31Command() = default;
};

} // namespace moduleKQ_31
