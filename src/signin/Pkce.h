#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The pieces of OAuth with PKCE (RFC 7636, method S256) that every browser sign-in shares.
namespace Pkce {

// Where the random bytes come from: OpenSSL's RAND_bytes by default (1 on success).
using RandomSource = int (*)(unsigned char* buffer, int length);

// 32 secure random bytes as unpadded Base64url: 43 characters of A-Z, a-z, 0-9, "-" and "_".
// Also used for the `state` value. Nothing when the random source fails.
std::optional<QString> makeCodeVerifier(RandomSource random = nullptr);

// The S256 challenge: unpadded Base64url of the SHA-256 digest of the verifier's UTF-8 bytes.
QString codeChallenge(const QString& verifier);

}  // namespace Pkce

// An application/x-www-form-urlencoded body: pairs sorted by name, names and values
// percent-encoded with only A-Z, a-z, 0-9 and "-._~" left as they are (a space is %20).
QByteArray formURLEncoded(const QMap<QString, QString>& fields);
