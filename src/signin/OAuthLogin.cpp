/*
 * Converts a sign-in to and from the JSON kept in the keyring, and checks text meant for HTTP
 * headers. StoredToken handles the access token and expiry in both directions; the refresh token
 * and the two optional texts are added here.
 */
#include "signin/OAuthLogin.h"

#include "signin/StoredToken.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray OAuthLogin::toJson() const {
    QJsonObject object = StoredToken::object(access, expiry);
    object.insert(QStringLiteral("refresh"), refresh);
    // An absent value leaves its key out, so reading back gives nullopt again.
    if (account) {
        object.insert(QStringLiteral("account"), *account);
    }
    if (plan) {
        object.insert(QStringLiteral("plan"), *plan);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<OAuthLogin> OAuthLogin::fromJson(const QByteArray& json) {
    const std::optional<StoredToken> token = StoredToken::fromJson(json);
    // Without a token this is a null value, which keeps the optional from being dereferenced.
    const QJsonValue refresh = token ? token->item.value(QLatin1String("refresh")) : QJsonValue();
    if (!token || !refresh.isString() || refresh.toString().isEmpty()) {
        return std::nullopt;
    }
    OAuthLogin login{token->access, refresh.toString(), token->expiry, std::nullopt, std::nullopt};
    const QJsonValue account = token->item.value(QLatin1String("account"));
    const QJsonValue plan = token->item.value(QLatin1String("plan"));
    // A value of another type leaves the field empty without rejecting the login.
    if (account.isString()) {
        login.account = account.toString();
    }
    if (plan.isString()) {
        login.plan = plan.toString();
    }
    return login;
}

bool isHeaderSafe(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    for (const QChar c : value) {
        // Carriage return and line feed fall below 0x20, so a value can't start a header line of
        // its own; a space passes.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}
