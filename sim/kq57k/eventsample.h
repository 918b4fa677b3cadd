#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace kq57ksim {

// Event-log records for trying the events tab by hand: `count` records of the four event groups
// (outputs, inputs, general, faults), one every 37 minutes up to `newest`, oldest first. Each is
// the event as the decoder reads it: header (sync flags, Unix time, zone in quarter hours, type)
// and the type's details.
QList<QByteArray> sampleEvents(int count, const QDateTime& newest);

} // namespace kq57ksim
