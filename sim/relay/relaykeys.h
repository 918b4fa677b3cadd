#pragma once

#include <QByteArray>

namespace sim {

// The relay's RSA key pair as PEM texts (public: SubjectPublicKeyInfo, private: PKCS#8).
struct RelayKeyPair
{
    QByteArray publicPem;
    QByteArray privatePem;
};

// A fresh pair; empty texts when generation fails. The tunnel's INIT block needs 2032 bits.
RelayKeyPair generateRelayKeyPair(int bits = 2032);

// PKCS#1 v1.5 decryption; empty when the key or the block is bad.
QByteArray relayDecrypt(const QByteArray& privatePem, const QByteArray& cipher);

} // namespace sim
