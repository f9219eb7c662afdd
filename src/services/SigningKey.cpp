/*
 * Reads Ed25519 public keys and signatures from base64 text and verifies messages with them
 * through OpenSSL. Both kinds of text pass through one strict decoder and are then held to their
 * exact length. A `SigningKey` comes out of `fromBase64` only once OpenSSL has accepted the bytes,
 * and `verify` then uses that key with a new context for each call.
 */
#include "services/SigningKey.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

// The y coordinates (little-endian, sign bit cleared) of the eight points of small order, and
// of the two non-canonical encodings of 0 and 1 (p and p + 1).
constexpr std::array<std::array<unsigned char, kKeyBytes>, 7> kSmallOrder = {{
    {0x00},
    {0x01},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4,
     0x89, 0xf2, 0xef, 0x98, 0xf0, 0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6,
     0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b,
     0x76, 0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39,
     0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
}};

// Needs at least 32 bytes, which the caller checks first. With a key of small order, a signature
// can hold for messages that no private key signed.
bool hasSmallOrder(const QByteArray& key) {
    std::array<unsigned char, kKeyBytes> y{};
    std::memcpy(y.data(), key.constData(), kKeyBytes);
    // The top bit of the last byte carries the sign of x. Clearing it lets one table row match
    // both signs: a final 0xff becomes 0x7f.
    y[kKeyBytes - 1] &= 0x7f;
    for (const auto& point : kSmallOrder) {
        if (y == point) {
            return true;
        }
    }
    return false;
}

// Trims first, since strict decoding would refuse a trailing newline. Malformed text gives an
// empty array, which the callers' length checks turn into a refusal.
QByteArray strictBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

}  // namespace

std::optional<SigningKey> SigningKey::fromBase64(const QString& text) {
    const QByteArray raw = strictBase64(text);
    // The length test must stay first: `hasSmallOrder` copies 32 bytes without looking at the
    // size.
    if (raw.size() != kKeyBytes || hasSmallOrder(raw)) {
        return std::nullopt;
    }
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.constData()),
        static_cast<size_t>(raw.size()));
    if (!key) {
        return std::nullopt;
    }
    // The shared pointer takes ownership, and its last copy releases the key with `EVP_PKEY_free`.
    return SigningKey(std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free));
}

bool SigningKey::verify(QByteArrayView message, QByteArrayView signature) const {
    if (signature.size() != kSignatureBytes) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing and OpenSSL refuses a
    // separate digest for it.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1) {
        return false;
    }
    // Compared with 1 because OpenSSL may report errors as negative numbers, which would read as
    // true if converted directly.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            static_cast<size_t>(message.size())) == 1;
}

// An empty result means the text was refused; `verify` rejects it as well, by its length.
QByteArray decodeSignature(const QString& text) {
    QByteArray raw = strictBase64(text);
    return raw.size() == kSignatureBytes ? raw : QByteArray();
}
