#pragma once

// Registration codes for a chosen device number, made backwards from the decoding: the
// bytes, the chain of differences undone, and a character for each four bits. Include
// with the host's headers (paramprotocol.h) on the include path.

#include "paramprotocol.h"

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// A character whose symbol value is `value`, from digits and capitals.
inline char registrationSymbol(int value)
{
    static const char candidates[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const char* c = candidates; *c; ++c)
        if ((core::param::symbolTable[int(*c)] & 0x0F) == value)
            return *c;
    return '?';
}

// The code of `number` (its top byte below the limit), with '-' separators or without.
// `y4`, `y5` choose among the codes of one number; `breakSum` spoils the check byte.
inline QByteArray encodeRegistrationCode(quint32 number, bool separators = true, quint8 y4 = 0x5C,
                                         quint8 y5 = 0xA7, bool breakSum = false)
{
    quint8 y[7] = {
        quint8(number), quint8(number >> 8), quint8(number >> 16), quint8(number >> 24), y4, y5, 0};
    for (int k = 0; k < 6; ++k)
        y[6] = quint8(y[6] + y[k]);
    if (breakSum)
        y[6] = quint8(y[6] + 1);
    quint8 p[7];
    p[0] = y[0];
    p[1] = quint8((y[1] ^ p[0]) + p[0]);
    for (int k = 2; k < 7; ++k)
        p[k] = quint8(p[k - 1] + (y[k] ^ quint8(p[k - 1] - p[k - 2])));
    QByteArray symbols;
    for (int k = 0; k < 7; ++k) {
        symbols.append(registrationSymbol(p[k] & 0x0F));
        symbols.append(registrationSymbol(p[k] >> 4));
    }
    if (!separators)
        return symbols;
    return symbols.left(5) + '-' + symbols.mid(5, 5) + '-' + symbols.mid(10, 4);
}

} // namespace testsupport
