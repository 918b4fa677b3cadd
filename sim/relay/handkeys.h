#pragma once

#include "relayserver.h"

#include <QString>

class QTextStream;

namespace sim {

// The keys of a relay run by hand: the key pair and the two key texts, made on the first run
// and kept (owner-only) in `folder`. Empty keys and the reason in `error` when that fails.
struct HandKeys
{
    RelayServer::Keys keys;
    QByteArray publicPem;
    bool made = false;
};
bool loadOrMakeHandKeys(const QString& folder, HandKeys* out, QString* error);

// Prints the host's [Remote] settings that reach this relay.
void printRemoteSettings(QTextStream& out, const HandKeys& keys);

} // namespace sim
