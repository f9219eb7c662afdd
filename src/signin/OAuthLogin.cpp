#include "signin/OAuthLogin.h"

#include "platform/DateCoding.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QByteArray OAuthLogin::toJson() const {
    QJsonObject object{
        {QStringLiteral("access"), access},
        {QStringLiteral("refresh"), refresh},
        {QStringLiteral("expiry"), DateCoding::toReferenceSeconds(expiry)},
    };
    if (account) {
        object.insert(QStringLiteral("account"), *account);
    }
    if (plan) {
        object.insert(QStringLiteral("plan"), *plan);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<OAuthLogin> OAuthLogin::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue access = object.value(QLatin1String("access"));
    const QJsonValue refresh = object.value(QLatin1String("refresh"));
    const QJsonValue expiry = object.value(QLatin1String("expiry"));
    if (!access.isString() || !refresh.isString() || !expiry.isDouble() ||
        access.toString().isEmpty() || refresh.toString().isEmpty() ||
        !std::isfinite(expiry.toDouble())) {
        return std::nullopt;
    }
    const QDateTime date = DateCoding::fromReferenceSeconds(expiry.toDouble());
    if (!date.isValid()) {
        return std::nullopt;
    }
    OAuthLogin login{access.toString(), refresh.toString(), date, std::nullopt, std::nullopt};
    const QJsonValue account = object.value(QLatin1String("account"));
    const QJsonValue plan = object.value(QLatin1String("plan"));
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
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}
