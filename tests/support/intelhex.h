#pragma once

#include <QByteArray>

namespace testsupport {

// One Intel-HEX record, written here independently of the parser under test.
inline QByteArray hexLine(int type, int address, const QByteArray& data)
{
    QByteArray record;
    record += char(data.size());
    record += char(address >> 8);
    record += char(address & 0xFF);
    record += char(type);
    record += data;
    int sum = 0;
    for (const char b : record)
        sum += quint8(b);
    record += char(-sum & 0xFF);
    return ':' + record.toHex().toUpper() + "\r\n";
}

} // namespace testsupport
