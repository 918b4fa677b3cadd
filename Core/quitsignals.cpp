/*
 * Carries Unix signals out of the handler into the event loop through a socket pair: onSignal
 * writes to the first socket, the notifier watches the second, and readSignals makes the quit
 * call. The sockets are shared by the whole process because a signal handler is given no object;
 * an open first socket also marks that an instance is active.
 */
#include "quitsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace core {

namespace {

const int Handled[] = {SIGTERM, SIGINT, SIGHUP};
int signalSockets[2] = {-1, -1};

void onSignal(int number)
{
    // The write may change errno while the interrupted code is about to read it.
    const int saved = errno;
    const char byte = char(number);
    // Nothing else is safe here; a full socket already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quitCall, QObject* parent)
    : QObject(parent), quit(std::move(quitCall))
{
    if (signalSockets[0] >= 0) {
        qWarning() << "Quit signals are already handled";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qWarning() << "Unable to create the quit signal sockets" << errno;
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);

    // The handlers go in last: from here on a signal can arrive at any moment and needs the open
    // sockets.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(Handled[i], &action, &previous[i]);
}

QuitSignals::~QuitSignals()
{
    // An instance that never became active must not close sockets that another one uses.
    if (!notifier)
        return;
    // Handlers go back before the sockets close, or a late signal would write to a closed or
    // reused descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(Handled[i], &previous[i], nullptr);
    delete notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void QuitSignals::readSignals()
{
    char bytes[16];
    ssize_t n = 0;
    bool any = false;
    // The socket does not block, so the loop ends once it is empty. Two signals waiting together
    // give two log lines but one quit call.
    while ((n = ::read(signalSockets[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            qDebug() << "Signal" << int(bytes[i]) << "received, the program ends";
        any = true;
    }
    if (any && quit)
        quit();
}

} // namespace core
