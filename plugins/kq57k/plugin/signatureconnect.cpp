/*
 * Connects and disconnects objects by plain signature text. Both public functions first pass the
 * texts through encode, which checks them against the meta-objects of the two ends and adds the
 * code digit Qt's string-based calls expect. Only a pair that passes reaches QObject.
 */
#include "signatureconnect.h"

#include <QByteArray>
#include <QDebug>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace moduleKQ_57K {

namespace {

// The SIGNAL/SLOT form of both ends, or false when one of them does not exist or their
// arguments do not fit.
bool encode(const QObject* sender, const char* signal, const QObject* receiver, const char* method,
            QByteArray* signalText, QByteArray* methodText)
{
    if (!sender || !receiver) {
        qWarning() << "Connection without object:" << signal << "->" << method;
        return false;
    }
    // Normalising brings the text to the form the meta-object stores, so "f( const QString & )" is
    // found as "f(QString)".
    const QByteArray s = QMetaObject::normalizedSignature(signal);
    const QByteArray m = QMetaObject::normalizedSignature(method);
    const QMetaObject* senderMeta = sender->metaObject();
    const QMetaObject* receiverMeta = receiver->metaObject();
    const int signalIndex = senderMeta->indexOfSignal(s.constData());
    // Looked up as a signal first, because indexOfSlot does not find signals. The result also
    // picks the code digit put before the method's text.
    const int receiverSignal = receiverMeta->indexOfSignal(m.constData());
    const int receiverMethod =
        receiverSignal >= 0 ? receiverSignal : receiverMeta->indexOfSlot(m.constData());
    // The indexes are tested before the arguments, since method() needs valid ones. The receiver
    // may take fewer arguments than the signal sends.
    if (signalIndex < 0 || receiverMethod < 0 ||
        !QMetaObject::checkConnectArgs(senderMeta->method(signalIndex),
                                       receiverMeta->method(receiverMethod))) {
        const QByteArray text = QByteArray("No such connection: ") + senderMeta->className() + "::" + s +
                                " -> " + receiverMeta->className() + "::" + m;
#ifndef QT_NO_DEBUG
        qFatal("%s", text.constData());
#else
        qWarning("%s", text.constData());
#endif
        return false;
    }
    *signalText = QByteArray::number(QSIGNAL_CODE) + s;
    *methodText = QByteArray::number(receiverSignal >= 0 ? QSIGNAL_CODE : QSLOT_CODE) + m;
    return true;
}

} // namespace

bool connectSignature(const QObject* sender, const char* signal, const QObject* receiver, const char* method,
                      Qt::ConnectionType type)
{
    QByteArray s;
    QByteArray m;
    if (!encode(sender, signal, receiver, method, &s, &m))
        return false;
    // The result is not passed on: for a unique connection that already exists Qt returns an
    // invalid one, which would look like a failure.
    QObject::connect(sender, s.constData(), receiver, m.constData(), type);
    return true;
}

bool disconnectSignature(const QObject* sender, const char* signal, const QObject* receiver,
                         const char* method)
{
    QByteArray s;
    QByteArray m;
    if (!encode(sender, signal, receiver, method, &s, &m))
        return false;
    // False also when the signatures are valid but nothing was connected.
    return QObject::disconnect(sender, s.constData(), receiver, m.constData());
}

} // namespace moduleKQ_57K
