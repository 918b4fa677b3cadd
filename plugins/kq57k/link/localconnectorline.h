#pragma once

#include <QByteArray>
#include <QString>

// What the local link's source files share about the serial line.
namespace moduleKQ_57K::serialline {

constexpr qint32 baudRate = 115200;

// The text of a line up to its first zero byte, without CR and LF.
QString lineText(const QByteArray& line);

// A command as one line without its line end: no value may start a second device command.
QString commandLine(const QString& command);

// Whether a line (without its line end) is an unbroken run of letters and digits, as an event-log
// record is (a pair that is no hex number still makes one); the unit's own lines have more in them.
bool isRecordLine(const QByteArray& line);

} // namespace moduleKQ_57K::serialline
