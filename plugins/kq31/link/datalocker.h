#pragma once

#include <QMutex>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace moduleKQ_31 {

// Holds a QMutex for a scope. The thread sanitizer cannot see QMutex's own futex calls, so
// the hand-over is announced to it here.
class DataLocker
{
public:
    explicit DataLocker(QMutex& mutex) : mutex(mutex)
    {
        mutex.lock();
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(&mutex);
#endif
    }
    ~DataLocker()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(&mutex);
#endif
        mutex.unlock();
    }
    DataLocker(const DataLocker&) = delete;
    DataLocker& operator=(const DataLocker&) = delete;

private:
    QMutex& mutex;
};

} // namespace moduleKQ_31
