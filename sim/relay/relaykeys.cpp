/*
 * Makes RSA key pairs and decrypts blocks with the OpenSSL 3 provider interface, passing keys in
 * and out as PEM text. generateRelayKeyPair encodes one key twice, and relayDecrypt parses the
 * private text anew on each call, so no key object is kept between calls. Failures come back as
 * empty arrays, which callers must test for.
 */
#include "relaykeys.h"

#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace sim {

namespace {
struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

QByteArray encodePem(EVP_PKEY* key, int selection, const char* structure)
{
    OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr);
    if (!ctx)
        return QByteArray();
    unsigned char* data = nullptr;
    size_t length = 0;
    QByteArray pem;
    // The encoder allocates the buffer, so the text is copied before OPENSSL_free releases it;
    // after a failure the pointer may still be null, which OPENSSL_free accepts.
    if (OSSL_ENCODER_to_data(ctx, &data, &length) > 0)
        pem = QByteArray(reinterpret_cast<const char*>(data), int(length));
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(ctx);
    return pem;
}
} // namespace

RelayKeyPair generateRelayKeyPair(int bits)
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits)));
    if (!key)
        return {};
    // The order follows the fields of RelayKeyPair, public first; swapping these would hand out
    // the private key as the public one.
    return {encodePem(key.get(), EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo"),
            encodePem(key.get(), EVP_PKEY_KEYPAIR, "PrivateKeyInfo")};
}

QByteArray relayDecrypt(const QByteArray& privatePem, const QByteArray& cipher)
{
    EVP_PKEY* raw = nullptr;
    OSSL_DECODER_CTX* decoder =
        OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", EVP_PKEY_KEYPAIR, nullptr, nullptr);
    if (!decoder)
        return QByteArray();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(privatePem.constData());
    size_t length = size_t(privatePem.size());
    // The decoder moves data and length forward as it reads, which is why they are local copies,
    // and stores the key it finds in raw.
    const int decoded = OSSL_DECODER_from_data(decoder, &data, &length);
    OSSL_DECODER_CTX_free(decoder);
    // The key is owned from here on, before the result is tested, so each return below releases
    // it.
    Pkey key(raw);
    if (!decoded || !key)
        return QByteArray();
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr);
    // The buffer has the size of the modulus, 254 bytes for 2032 bits. plainLength goes in as the
    // room available and comes back as the plain text's size, to which the array is then cut.
    QByteArray plain(EVP_PKEY_get_size(key.get()), '\0');
    size_t plainLength = size_t(plain.size());
    const bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
                    EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                                     reinterpret_cast<const unsigned char*>(cipher.constData()),
                                     size_t(cipher.size())) > 0;
    EVP_PKEY_CTX_free(ctx);
    if (!ok)
        return QByteArray();
    plain.truncate(int(plainLength));
    return plain;
}

} // namespace sim
