#pragma once

#include <QByteArray>

#include <functional>

namespace sim {

// What sits behind the relay: gets the host's TALK packets and bulk commands and
// answers through the two senders the relay attaches.
class RelayDevice
{
public:
    using Sender = std::function<void(const QByteArray&)>;

    virtual ~RelayDevice() = default;
    virtual void attach(Sender sendTalk, Sender sendBulk) = 0;
    virtual void talk(const QByteArray& packet) = 0;
    virtual void bulk(const QByteArray& command) = 0;
};

} // namespace sim
