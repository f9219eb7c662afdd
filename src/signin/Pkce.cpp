/*
 * Makes the random verifier and its challenge for a browser sign-in, and encodes the fields of a
 * token request body.
 */
#include "signin/Pkce.h"

#include <QCryptographicHash>
#include <QUrl>

#include <openssl/rand.h>

#include <array>

namespace {

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

std::optional<QString> Pkce::makeCodeVerifier(RandomSource random) {
    std::array<unsigned char, 32> bytes{};
    const RandomSource source = random ? random : &RAND_bytes;
    // RAND_bytes can fail with 0 or -1, so only 1 counts; going on would encode the zeroed array
    // as a predictable verifier.
    if (source(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return std::nullopt;
    }
    return base64Url(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())));
}

QString Pkce::codeChallenge(const QString& verifier) {
    // Hashes the verifier's 43 characters, not the 32 bytes behind them, and encodes the raw
    // digest rather than its hex form.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray formURLEncoded(const QMap<QString, QString>& fields) {
    QByteArray body;
    // QMap keeps its keys in ascending order, which for the names we send is code-point order.
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (!body.isEmpty()) {
            body += '&';
        }
        // Encoding each part separately keeps separators unambiguous: a value "a&b" becomes
        // "a%26b".
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}
