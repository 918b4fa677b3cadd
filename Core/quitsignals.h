#pragma once

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace core {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed terminal) into a call
// from the event loop, so that the program ends the way it ends on its own, without questions: a
// save still waiting for the unit stores nothing. The handler only writes a byte to a socket pair; a notifier
// reads it. One instance at a time; the previous handlers come back when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isActive() const { return notifier != nullptr; }

private:
    void readSignals();

    std::function<void()> quit;
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[3] = {};
};

} // namespace core
