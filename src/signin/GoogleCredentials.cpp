#include "signin/GoogleCredentials.h"

#include "platform/DateCoding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QByteArray GoogleCredentials::toJson() const {
    QJsonObject object{
        {QStringLiteral("access"), access},
        {QStringLiteral("expiry"), DateCoding::toReferenceSeconds(expiry)},
    };
    if (refresh) {
        object.insert(QStringLiteral("refresh"), *refresh);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<GoogleCredentials> GoogleCredentials::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QLatin1String("access"));
    const QJsonValue expiry = object.value(QLatin1String("expiry"));
    if (!access.isString() || access.toString().isEmpty() || !expiry.isDouble() ||
        !std::isfinite(expiry.toDouble())) {
        return std::nullopt;
    }
    const QDateTime date = DateCoding::fromReferenceSeconds(expiry.toDouble());
    if (!date.isValid()) {
        return std::nullopt;
    }
    GoogleCredentials credentials{access.toString(), std::nullopt, date};
    const QJsonValue refresh = object.value(QLatin1String("refresh"));
    if (refresh.isString() && !refresh.toString().isEmpty()) {
        credentials.refresh = refresh.toString();
    }
    return credentials;
}
