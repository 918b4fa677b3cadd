/*
 * Reaches the object behind a loaded plug-in and connects signals and slots whose signatures
 * arrive as text at run time. deviceOf goes from the loader to the device interface, and
 * rootObjectOf goes from there to the QObject that a connection needs. connectBySignature looks
 * both ends up in their meta-objects before it lets Qt connect them.
 */
#include "pluginwiring.h"

#include "device.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QPluginLoader>

namespace core {

Module::Device* deviceOf(QPluginLoader* loader)
{
    if (!loader)
        return nullptr;
    // Loads the library if that has not happened yet; null when loading fails.
    QObject* root = loader->instance();
    return root ? qobject_cast<Module::Device*>(root) : nullptr;
}

QObject* rootObjectOf(Module::Device* device)
{
    // The run-time cast finds the QObject even where the interface does not derive from it; a
    // device that is no QObject gives null.
    return device ? dynamic_cast<QObject*>(device) : nullptr;
}

QByteArray signalText(const char* signature)
{
    // Qt's text-based connect expects a code digit in front, as the SIGNAL macro puts it: with
    // code 2, changed(int) becomes 2changed(int).
    return QByteArray::number(QSIGNAL_CODE) + signature;
}

QByteArray slotText(const char* signature)
{
    return QByteArray::number(QSLOT_CODE) + signature;
}

bool connectBySignature(const QObject* sender, const char* signal, const QObject* receiver,
                        const char* method, bool methodIsSignal, Qt::ConnectionType type)
{
    if (!sender || !receiver) {
        qDebug() << "Not connected (no object):" << signal << "->" << method;
        return false;
    }
    const QByteArray s = signalText(signal);
    const QByteArray m = methodIsSignal ? signalText(method) : slotText(method);
    // A unique connection that already exists counts as made.
    const int signalIndex = sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal));
    // Normalizing drops spaces and const references, so changed( const QString & ) is found as
    // changed(QString).
    const int methodIndex =
        methodIsSignal ? receiver->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(method))
                       : receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(method));
    if (signalIndex < 0 || methodIndex < 0) {
        qDebug() << "Not connected:" << sender->metaObject()->className() << signal << "->"
                 << receiver->metaObject()->className() << method;
        return false;
    }
    QObject::connect(sender, s.constData(), receiver, m.constData(), type);
    return true;
}

} // namespace core
