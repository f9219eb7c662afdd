/*
 * Turns a Google sign-in into compact JSON and back. StoredToken handles the access token and the
 * expiry in both directions, while the optional refresh token is added here.
 */
#include "signin/GoogleCredentials.h"

#include "signin/StoredToken.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray GoogleCredentials::toJson() const {
    QJsonObject object = StoredToken::object(access, expiry);
    if (refresh) {
        object.insert(QStringLiteral("refresh"), *refresh);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<GoogleCredentials> GoogleCredentials::fromJson(const QByteArray& json) {
    const std::optional<StoredToken> token = StoredToken::fromJson(json);
    if (!token) {
        return std::nullopt;
    }
    GoogleCredentials credentials{token->access, std::nullopt, token->expiry};
    // An empty or non-text refresh token counts as absent rather than making the whole sign-in
    // unreadable.
    const QJsonValue refresh = token->item.value(QLatin1String("refresh"));
    if (refresh.isString() && !refresh.toString().isEmpty()) {
        credentials.refresh = refresh.toString();
    }
    return credentials;
}
