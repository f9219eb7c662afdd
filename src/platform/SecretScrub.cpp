#include "platform/SecretScrub.h"

#include <QByteArray>
#include <QRegularExpression>

namespace {

// One byte percent-encoded, once or twice ("%2B", "%2b", "%252B").
QString percentByte(unsigned char byte) {
    QString pattern = QStringLiteral("%(?:25)?");
    for (const int digit : {byte >> 4, byte & 0xf}) {
        const QChar hex = QLatin1Char("0123456789abcdef"[digit]);
        if (digit < 10) {
            pattern += hex;
        } else {
            pattern += QLatin1Char('[') + hex + hex.toUpper() + QLatin1Char(']');
        }
    }
    return pattern;
}

// A pattern for `form` in which every character may also stand percent-encoded (as its UTF-8
// bytes), and a space may stand as "+".
QString encodedPattern(const QString& form) {
    QString pattern;
    for (const uint codePoint : form.toUcs4()) {
        const QString character =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        QString encoded;
        for (const char byte : character.toUtf8()) {
            encoded += percentByte(static_cast<unsigned char>(byte));
        }
        pattern += QStringLiteral("(?:") + QRegularExpression::escape(character) +
                   QLatin1Char('|') + encoded;
        if (codePoint == ' ') {
            pattern += QStringLiteral("|\\+");
        }
        pattern += QLatin1Char(')');
    }
    return pattern;
}

// Base64 of `secret` with its padding optional (a padding byte may be encoded too).
QString base64Pattern(const QByteArray& secret, QByteArray::Base64Options options) {
    QByteArray bare = secret.toBase64(options | QByteArray::OmitTrailingEquals);
    const qsizetype padding = secret.toBase64(options).size() - bare.size();
    QString pattern = encodedPattern(QString::fromLatin1(bare));
    if (padding > 0) {
        pattern += QStringLiteral("(?:=|%(?:25)?3[dD]){0,%1}").arg(padding);
    }
    return pattern;
}

}  // namespace

namespace SecretScrub {

QString scrub(QString text, const QStringList& secrets) {
    for (const QString& secret : secrets) {
        if (secret.isEmpty()) {
            continue;
        }
        const QByteArray bytes = secret.toUtf8();
        const QString pattern = base64Pattern(bytes, QByteArray::Base64Encoding) +
                                QLatin1Char('|') +
                                base64Pattern(bytes, QByteArray::Base64UrlEncoding) +
                                QLatin1Char('|') + encodedPattern(secret);
        text.replace(QRegularExpression(pattern), kPlaceholder);
    }
    return text;
}

}  // namespace SecretScrub
