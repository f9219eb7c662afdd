/*
 * Supplies the Claude-specific parts of the browser sign-in that BrowserSignIn drives: addresses,
 * token fields and the two requests. Unlike the ChatGPT sign-in it posts its token fields as JSON,
 * repeats the state in the code exchange, and reads no account or plan from the token answer.
 * requestUsage sends the access token as bearer and leaves the mapping to bars to
 * parseClaudeUsage. A failure reported by the shared request helpers is returned unchanged.
 */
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

}  // namespace

ClaudeSignIn::ClaudeSignIn(Context context, QString clientId, quint16 port, QObject* parent)
    : BrowserSignIn(QStringLiteral("claude"), QStringLiteral("Claude"), std::move(clientId), port,
                    QStringLiteral("/callback"), context, parent) {}

QString ClaudeSignIn::notLoggedInText() const {
    return WebUsageError::notLoggedIn(SiteLabels::claude).description();
}

// The challenge belongs to the verifier that codeFields sends afterwards; the token host can match
// the two only if both come from the same start.
QUrl ClaudeSignIn::authorizeUrl(const QString& challenge, const QString& state) const {
    return withQuery(addresses().url(Service::claudeWebsite, QStringLiteral("/oauth/authorize")),
                     {
                         {QStringLiteral("client_id"), clientId()},
                         {QStringLiteral("code_challenge"), challenge},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                         {QStringLiteral("redirect_uri"), redirectUri()},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("scope"), QStringLiteral("user:profile")},
                         {QStringLiteral("state"), state},
                     });
}

// The redirect address must equal the one in authorizeUrl, and the state goes out again beside the
// code.
QMap<QString, QString> ClaudeSignIn::codeFields(const QString& code, const QString& verifier,
                                                const QString& state) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), redirectUri()},
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("state"), state},
    };
}

QMap<QString, QString> ClaudeSignIn::refreshFields(const OAuthLogin& login) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), login.refresh},
        {QStringLiteral("client_id"), clientId()},
    };
}

// The wait depends on the one passed in, where the ChatGPT sign-in answers with a constant.
double ClaudeSignIn::backOffSeconds(double wait) const {
    return OfficialUsageError::backOffSeconds(wait);
}

QCoro::Task<BrowserSignIn::TokenAnswer> ClaudeSignIn::requestToken(
    QMap<QString, QString> fields, std::optional<OAuthLogin> previous) {
    // The fields become one flat JSON object of strings. The map yields them in key order, which
    // has no meaning to a JSON reader.
    QJsonObject body;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        body.insert(it.key(), it.value());
    }
    QNetworkRequest request(
        addresses().url(Service::anthropicConsole, QStringLiteral("/v1/oauth/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const TokenReply reply =
        co_await postForToken(request, QJsonDocument(body).toJson(QJsonDocument::Compact), previous,
                              {kDefaultLifetime, true});
    if (reply.failure) {
        co_return *reply.failure;
    }
    co_return TokenAnswer{reply.login, {}};
}

QCoro::Task<BrowserSignIn::UsageAnswer> ClaudeSignIn::requestUsage(OAuthLogin login) {
    using Outcome = UsageAnswer::Outcome;
    QNetworkRequest request(
        addresses().url(Service::anthropicApi, QStringLiteral("/api/oauth/usage")));
    request.setRawHeader("Authorization", "Bearer " + login.access.toUtf8());
    // Anthropic's API switches beta features on by this header; the value names the one for OAuth
    // bearer tokens.
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    // 401 is the one status listed here, while the ChatGPT sign-in lists 403 as well.
    const UsageReply reply = co_await getUsage(
        request, {{401},
                  OfficialUsageError::badResponse().description(),
                  [](int status) { return OfficialUsageError::http(status).description(); },
                  [](const HttpResponse& response) {
                      // Worked out once and used twice, so the wait handed back and the wait named
                      // in the message agree.
                      const double wait =
                          OfficialUsageError::retryAfterSeconds(response.header("Retry-After"));
                      return std::pair(wait, OfficialUsageError::rateLimited(wait).description());
                  }});
    if (reply.failure) {
        co_return *reply.failure;
    }
    LimitsResult mapped = parseClaudeUsage(reply.answer, env().clock.now(), downloaded());
    // The error is read only on this branch, and the bars are moved out only once the mapping has
    // succeeded.
    if (!mapped.ok()) {
        co_return UsageAnswer{Outcome::failed, {}, 0, *mapped.error, {}};
    }
    // The last field, the plan, stays empty because none is read from this answer.
    co_return UsageAnswer{Outcome::bars, std::move(mapped.bars), 0, {}, {}};
}
