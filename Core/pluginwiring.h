#pragma once

#include <QByteArray>
#include <Qt>

class QObject;
class QPluginLoader;

namespace Module {
class Device;
}

namespace core {

// How the controller reaches a plug-in's root object and wires it by signature.

// The device interface of a loaded plug-in; null when it has none.
Module::Device* deviceOf(QPluginLoader* loader);
// The plug-in's root object behind its device interface.
QObject* rootObjectOf(Module::Device* device);
// SIGNAL() and SLOT() of a signature given as text.
QByteArray signalText(const char* signature);
QByteArray slotText(const char* signature);
// Connects by signature; a signal or slot one side lacks leaves the connection unmade, and
// the log names it, so that a mistyped signature shows.
bool connectBySignature(const QObject* sender, const char* signal, const QObject* receiver,
                        const char* method, bool methodIsSignal = false,
                        Qt::ConnectionType type = Qt::UniqueConnection);

} // namespace core
