/*
 * Turns the JSON bytes of a stored sign-in into a checked token, and builds the two shared fields
 * for writing one.
 */
#include "signin/StoredToken.h"

#include "platform/DateCoding.h"
#include "platform/JsonNumbers.h"

#include <QJsonDocument>

std::optional<StoredToken> StoredToken::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QLatin1String("access"));
    const std::optional<double> expiry = JsonNumbers::finite(object.value(QLatin1String("expiry")));
    // A missing key yields an undefined QJsonValue, which fails isString(), so absent and mistyped
    // "access" are refused alike.
    if (!access.isString() || access.toString().isEmpty() || !expiry) {
        return std::nullopt;
    }
    const QDateTime date = DateCoding::fromReferenceSeconds(*expiry);
    if (!date.isValid()) {
        return std::nullopt;
    }
    // The whole object goes along, so fields beyond these two stay readable.
    return StoredToken{object, access.toString(), date};
}

QJsonObject StoredToken::object(const QString& access, const QDateTime& expiry) {
    return QJsonObject{
        {QStringLiteral("access"), access},
        {QStringLiteral("expiry"), DateCoding::toReferenceSeconds(expiry)},
    };
}
