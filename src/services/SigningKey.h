#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

struct evp_pkey_st;

// The ed25519 public key that updates are signed with, pinned in the build. A key of small
// order (the all-zero key among them) is refused: OpenSSL accepts forged signatures for such
// keys, so one would let anybody sign a feed.
class SigningKey {
public:
    // From the base64 of the key's 32 bytes; nothing when the text is not such a key.
    static std::optional<SigningKey> fromBase64(const QString& text);

    // Whether `signature` (64 bytes) is this key's signature over exactly `message`.
    bool verify(QByteArrayView message, QByteArrayView signature) const;

private:
    explicit SigningKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}

    std::shared_ptr<evp_pkey_st> key_;
};

// The bytes of a base64 signature, or empty when the text is not the base64 of 64 bytes.
QByteArray decodeSignature(const QString& text);
