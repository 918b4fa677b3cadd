#pragma once

#include <Qt>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace moduleKQ_57K {

// Connections by signature text ("name(types)", without SIGNAL/SLOT codes); the receiver's
// method may be a signal or a slot. Qt only warns about a signature that does not exist, and a
// missing connection can leave a wait without end: in debug builds such a connection stops the
// program. A unique connection that already exists counts as made.
bool connectSignature(const QObject* sender, const char* signal, const QObject* receiver, const char* method,
                      Qt::ConnectionType type = Qt::AutoConnection);
bool disconnectSignature(const QObject* sender, const char* signal, const QObject* receiver,
                         const char* method);

} // namespace moduleKQ_57K
