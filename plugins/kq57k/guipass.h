#pragma once

#include <QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace moduleKQ_57K {

// Runs pass in the thread that owns context and waits until it has run. The items of the
// parameter tree belong to the GUI thread, so the link fills and reads them this way.
// The wait can be abandoned: when the waiting thread is asked to stop
// (QThread::requestInterruption) before the pass started, or when context goes away with the
// pass still queued, the pass never runs and the answer is false. In the owning thread
// itself the pass runs at once.
bool runPassInThreadOf(QObject* context, const std::function<void()>& pass);

} // namespace moduleKQ_57K
