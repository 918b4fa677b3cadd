#include "pluginteardown.h"

#include "device.h"

#include <QEvent>
#include <QObject>
#include <QPluginLoader>
#include <QWidget>

namespace core {

namespace {
// Runs its job when its deferred deletion is delivered: Qt delivers that only once control has
// returned to the event loop at the level where it was posted, so nothing called or emitted
// further up that stack is still running.
class DeferredJob : public QObject
{
public:
    DeferredJob(QObject* parent, std::function<void()> job) : QObject(parent), job(std::move(job)) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && job) {
            const std::function<void()> run = std::move(job);
            job = nullptr;
            run();
        }
        return QObject::event(event);
    }

private:
    std::function<void()> job;
};
} // namespace

PluginTeardown::PluginTeardown(QObject* context, std::function<void()> afterTeardown)
    : context(context), afterTeardown(std::move(afterTeardown))
{
}

void PluginTeardown::end(const EndedWork& work)
{
    ended << work;
    if (calls == 0)
        post();
}

void PluginTeardown::callEnded()
{
    if (--calls == 0)
        post();
}

void PluginTeardown::post()
{
    if (posted || ended.isEmpty())
        return;
    posted = true;
    (new DeferredJob(context, [this] { finish(); }))->deleteLater();
}

void PluginTeardown::finish()
{
    posted = false;
    // Posted again when the call into the plug-in returns.
    if (calls > 0)
        return;
    destroyNow();
    if (afterTeardown)
        afterTeardown();
}

void PluginTeardown::destroyNow()
{
    const QList<EndedWork> works = ended;
    ended.clear();
    for (const EndedWork& work : works) {
        // The widget's pages use the plug-in's model: they go first.
        delete work.widget.data();
        if (work.root)
            delete work.device;
        // Deleting the loader leaves the library loaded: types the plug-in registered with Qt
        // keep pointing into it.
        delete work.loader;
    }
}

} // namespace core
