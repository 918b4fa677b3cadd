#pragma once

#include <QList>
#include <QPointer>
#include <functional>

class QObject;
class QPluginLoader;
class QWidget;

namespace Module {
class Device;
}

namespace core {

// The one place that says when the chosen plug-in of an ended device work may be destroyed:
// never while a call into it (which may wait in an event loop of its own) or an emit from it may
// still be on the stack. Ended works wait here and go from the event loop, widget first, once the
// outermost call has returned; then `afterTeardown` runs (the controller scans the plug-ins again).
class PluginTeardown
{
public:
    // What is left of an ended device work until it can be destroyed.
    struct EndedWork
    {
        QPointer<QWidget> widget;
        QPointer<QObject> root;
        Module::Device* device = nullptr;
        QPluginLoader* loader = nullptr;
    };

    // A call into the chosen plug-in, made as `call->operation(...)`; while one lives, ended works stay.
    class Call
    {
    public:
        Call(PluginTeardown* owner, Module::Device* device) : owner(owner), dev(device) { ++owner->calls; }
        ~Call() { owner->callEnded(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        Module::Device* operator->() const { return dev; }

    private:
        PluginTeardown* owner;
        Module::Device* dev;
    };

    // `context` owns the posted jobs; `afterTeardown` runs after each deferred teardown.
    PluginTeardown(QObject* context, std::function<void()> afterTeardown);

    Call call(Module::Device* device) { return Call(this, device); }
    // Takes an ended work over; it goes from the event loop once no call is running.
    void end(const EndedWork& work);
    // Ended works not destroyed yet.
    bool isPending() const { return !ended.isEmpty(); }
    // Destroys every ended work now (the controller's end, when no event loop follows).
    void destroyNow();

private:
    void callEnded();
    void post();
    void finish();

    QObject* context;
    std::function<void()> afterTeardown;
    int calls = 0;
    QList<EndedWork> ended;
    bool posted = false;
};

} // namespace core
