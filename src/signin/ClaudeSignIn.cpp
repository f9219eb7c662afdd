#include "signin/ClaudeSignIn.h"

#include "model/SiteLabels.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "readers/claude/ClaudeUsageMapping.h"
#include "readers/claude/OfficialUsageError.h"
#include "readers/web/WebUsageError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

namespace {

using Service = ServiceAddresses::Service;

// Token and usage answers are small; anything larger is not one.
constexpr qint64 kLargestAnswer = 1024 * 1024;

QString tokenFailureText(int status) {
    return QStringLiteral("Claude couldn't complete sign-in (") + QString::number(status) +
           QStringLiteral("). Try again.");
}

}  // namespace

ClaudeSignIn::ClaudeSignIn(Context context, QString clientId, quint16 port, QObject* parent)
    : BrowserSignIn(QStringLiteral("claude"), port, QStringLiteral("/callback"), context, parent),
      clientId_(std::move(clientId)) {}

QString ClaudeSignIn::notSetUpText() const {
    return QStringLiteral("Claude sign-in isn't set up in this build.");
}

QString ClaudeSignIn::notLoggedInText() const {
    return WebUsageError::notLoggedIn(SiteLabels::claude).description();
}

QUrl ClaudeSignIn::authorizeUrl(const QString& challenge, const QString& state) const {
    return withQuery(addresses().url(Service::claudeWebsite, QStringLiteral("/oauth/authorize")),
                     {
                         {QStringLiteral("client_id"), clientId_},
                         {QStringLiteral("code_challenge"), challenge},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                         {QStringLiteral("redirect_uri"), redirectUri()},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("scope"), QStringLiteral("user:profile")},
                         {QStringLiteral("state"), state},
                     });
}

QMap<QString, QString> ClaudeSignIn::codeFields(const QString& code, const QString& verifier,
                                                const QString& state) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUri()},
        {QStringLiteral("client_id"), clientId_},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("state"), state},
    };
}

QMap<QString, QString> ClaudeSignIn::refreshFields(const OAuthLogin& login) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), login.refresh},
        {QStringLiteral("client_id"), clientId_},
    };
}

double ClaudeSignIn::backOffSeconds(double wait) const {
    return OfficialUsageError::backOffSeconds(wait);
}

QCoro::Task<BrowserSignIn::TokenAnswer> ClaudeSignIn::requestToken(
    QMap<QString, QString> fields, std::optional<OAuthLogin> previous) {
    QJsonObject body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        body.insert(it.key(), it.value());
    }
    QNetworkRequest request(
        addresses().url(Service::anthropicConsole, QStringLiteral("/v1/oauth/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const HttpResponse response = co_await httpFetch(
        env().network, request, env().clock,
        HttpFetchOptions{"POST", QJsonDocument(body).toJson(QJsonDocument::Compact), 15,
                         kLargestAnswer});
    if (const QString failed = transportFailureText(response); !failed.isEmpty()) {
        co_return TokenAnswer{std::nullopt, ReadError::other(failed)};
    }
    const int status = response.status;
    if (previous && (status == 400 || status == 401)) {
        co_return TokenAnswer{std::nullopt, ReadError::notLoggedIn(notLoggedInText())};
    }
    const TokenAnswer unusable{std::nullopt, ReadError::other(tokenFailureText(status))};
    if (status != 200) {
        co_return unusable;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        co_return TokenAnswer{std::nullopt, ReadError::other(notJsonText())};
    }
    const QJsonObject answer = document.object();
    const QString access = answer.value(QLatin1String("access_token")).toString();
    QString refresh = answer.value(QLatin1String("refresh_token")).toString();
    if (refresh.isEmpty() && previous) {
        refresh = previous->refresh;
    }
    if (!document.isObject() || !isHeaderSafe(access) || !isHeaderSafe(refresh)) {
        co_return unusable;
    }
    const double lifetime =
        tokenLifetime(answer.value(QLatin1String("expires_in")), kDefaultLifetime);
    co_return TokenAnswer{OAuthLogin{access, refresh, secondsFrom(env().clock.now(), lifetime),
                                     std::nullopt, std::nullopt},
                          {}};
}

QCoro::Task<BrowserSignIn::UsageAnswer> ClaudeSignIn::requestUsage(OAuthLogin login) {
    using Outcome = UsageAnswer::Outcome;
    QNetworkRequest request(
        addresses().url(Service::anthropicApi, QStringLiteral("/api/oauth/usage")));
    request.setRawHeader("Authorization", "Bearer " + login.access.toUtf8());
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    const HttpResponse response = co_await httpFetch(
        env().network, request, env().clock, HttpFetchOptions{"GET", {}, 15, kLargestAnswer});
    if (const QString failed = transportFailureText(response); !failed.isEmpty()) {
        co_return UsageAnswer{Outcome::failed, {}, 0, ReadError::other(failed), {}};
    }
    if (response.outcome == HttpResponse::Outcome::tooLarge) {
        co_return UsageAnswer{Outcome::failed,
                              {},
                              0,
                              ReadError::other(OfficialUsageError::badResponse().description()),
                              {}};
    }
    const int status = response.status;
    if (status == 401) {
        co_return UsageAnswer{
            Outcome::refused, {}, 0, ReadError::notLoggedIn(notLoggedInText()), {}};
    }
    if (status == 429) {
        const double wait = OfficialUsageError::retryAfterSeconds(response.header("Retry-After"));
        co_return UsageAnswer{Outcome::rateLimited,
                              {},
                              wait,
                              ReadError::other(OfficialUsageError::rateLimited(wait).description()),
                              {}};
    }
    if (status != 200) {
        co_return UsageAnswer{Outcome::failed,
                              {},
                              0,
                              ReadError::other(OfficialUsageError::http(status).description()),
                              {}};
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        co_return UsageAnswer{Outcome::failed, {}, 0, ReadError::other(notJsonText()), {}};
    }
    if (!document.isObject()) {
        co_return UsageAnswer{Outcome::failed,
                              {},
                              0,
                              ReadError::other(OfficialUsageError::http(200).description()),
                              {}};
    }
    LimitsResult mapped = parseClaudeUsage(document.object(), env().clock.now(), downloaded());
    if (!mapped.ok()) {
        co_return UsageAnswer{Outcome::failed, {}, 0, *mapped.error, {}};
    }
    co_return UsageAnswer{Outcome::bars, std::move(mapped.bars), 0, {}, {}};
}
