#pragma once

#include <QByteArray>
#include <QString>

// What the local link's source files share about the serial line.
namespace moduleKQ_57K::serialline {

constexpr qint32 baudRate = 115200;

// The text of a line up to its first zero byte, without CR and LF.
QString lineText(const QByteArray& line);

} // namespace moduleKQ_57K::serialline
