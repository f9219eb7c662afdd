#pragma once

#include <QString>
#include <QStringList>

// Takes known secrets out of a text meant for people (a status line, a report "safe to send").
// A server or proxy that quotes a request back may carry a secret in any of the forms it went
// out in, so each secret is found raw, percent-encoded (any mix of encoded and plain bytes,
// either case of hex digits, "+" for a space, encoded twice), and as standard or URL-safe
// base64 with or without its padding, itself raw or percent-encoded.
namespace SecretScrub {

// What stands in the place of a secret.
inline const QString kPlaceholder = QStringLiteral("…");

// `text` with every occurrence of every non-empty secret in `secrets` replaced.
QString scrub(QString text, const QStringList& secrets);

}  // namespace SecretScrub
