/*
 * Supplies the ChatGPT-specific parts of the browser sign-in that BrowserSignIn drives: the
 * authorise address, the form fields for a code exchange or a refresh, the token request and the
 * usage request. requestToken adds the account and plan it finds in a JWT claim to the OAuthLogin;
 * requestUsage later sends that account as a header and falls back on that plan. Usage bars come
 * from a downloaded reader if one is enabled and accepts the answer, else from the two rate-limit
 * windows parsed here. decodeJWTPayload stands outside the class because the Cursor login uses it
 * too.
 */
#include "signin/ChatGPTSignIn.h"

#include "model/SiteLabels.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "readers/DownloadedReaders.h"
#include "readers/InternetDate.h"
#include "readers/codex/CodexLogParsing.h"
#include "readers/web/WebUsageError.h"
#include "signin/Pkce.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace {

using Service = ServiceAddresses::Service;

const QString kCodex = QStringLiteral("codex");

QString webError(WebUsageError error) {
    return error.description();
}

// A missing or non-string claim gives no value, but an empty string counts as present, so it is
// not replaced by the previous login's value in requestToken.
std::optional<QString> claimText(const QJsonObject& claim, const QString& name) {
    const QJsonValue value = claim.value(name);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

}  // namespace

// The first and last pieces are only counted, not read: this decodes the claims and does not
// verify the signature.
QJsonObject decodeJWTPayload(const QString& token) {
    const QStringList pieces = token.split(QLatin1Char('.'));
    if (pieces.size() != 3) {
        return {};
    }
    QByteArray middle = pieces[1].toLatin1();
    // No Base64 text has a length of 4n+1, since one leftover character carries just 6 bits. The
    // other lengths are padded below: 4n+2 gets two '=', 4n+3 gets one, and text that came with
    // its padding gets none.
    if (middle.size() % 4 == 1) {
        return {};
    }
    // The decoder is called with the standard alphabet, so the two characters that differ in
    // Base64url are mapped first; otherwise it would stop at them.
    middle.replace('-', '+').replace('_', '/');
    while (middle.size() % 4 != 0) {
        middle += '=';
    }
    // Without the abort option Qt skips characters it doesn't know and would return altered bytes
    // instead of an error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(middle, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return {};
    }
    // Malformed JSON or a top-level array also ends as an empty object here, so callers need no
    // separate error check.
    return QJsonDocument::fromJson(*decoded).object();
}

ChatGPTSignIn::ChatGPTSignIn(Context context, QString clientId, QString authClaim, quint16 port,
                             QObject* parent)
    : BrowserSignIn(kCodex, QStringLiteral("ChatGPT"), std::move(clientId), port,
                    QStringLiteral("/auth/callback"), context, parent),
      authClaim_(std::move(authClaim)) {}

QString ChatGPTSignIn::startFailureText(const QString& reason) const {
    return QStringLiteral(
               "Couldn't start ChatGPT sign-in. If the Codex app is signing in right now, finish "
               "that first. (") +
           reason + QLatin1Char(')');
}

QString ChatGPTSignIn::portTakenHint() const {
    // The Codex app signs in on the same port.
    return QStringLiteral(
        "If the Codex app is signing in right now, finish that first; "
        "otherwise close the program that uses the port. Then try again.");
}

QString ChatGPTSignIn::notLoggedInText() const {
    return webError(WebUsageError::notLoggedIn(SiteLabels::chatgpt));
}

// The challenge is the S256 hash of the verifier that codeFields sends later, and redirect_uri
// must be the same text in both requests. The offline_access scope asks for the refresh token that
// refreshFields depends on.
QUrl ChatGPTSignIn::authorizeUrl(const QString& challenge, const QString& state) const {
    return withQuery(
        addresses().url(Service::openaiAuth, QStringLiteral("/oauth/authorize")),
        {
            {QStringLiteral("client_id"), clientId()},
            {QStringLiteral("code_challenge"), challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("codex_cli_simplified_flow"), QStringLiteral("true")},
            {QStringLiteral("id_token_add_organizations"), QStringLiteral("true")},
            {QStringLiteral("redirect_uri"), redirectUri()},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("scope"), QStringLiteral("openid profile email offline_access")},
            {QStringLiteral("state"), state},
        });
}

// The unnamed last parameter is the state, which this token request does not carry.
QMap<QString, QString> ChatGPTSignIn::codeFields(const QString& code, const QString& verifier,
                                                 const QString&) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("redirect_uri"), redirectUri()},
    };
}

QMap<QString, QString> ChatGPTSignIn::refreshFields(const OAuthLogin& login) const {
    return {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("refresh_token"), login.refresh},
    };
}

// Serves first sign-ins and renewals alike. `previous` matters for the second: it fills in an
// account or plan that the new answer leaves out.
QCoro::Task<BrowserSignIn::TokenAnswer> ChatGPTSignIn::requestToken(
    QMap<QString, QString> fields, std::optional<OAuthLogin> previous) {
    QNetworkRequest request(addresses().url(Service::openaiAuth, QStringLiteral("/oauth/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    TokenReply reply =
        co_await postForToken(request, formURLEncoded(fields), previous, {kDefaultLifetime, false});
    if (reply.failure) {
        co_return *reply.failure;
    }
    // A reference, so the account and plan set below land in the login that is moved out at the
    // end.
    OAuthLogin& login = reply.login;
    const QJsonValue idToken = reply.answer.value(QLatin1String("id_token"));
    // Without an ID token the access token is decoded instead. If neither the token nor the claim
    // can be read, `claim` is empty and both lookups below give no value.
    const QJsonObject claim =
        decodeJWTPayload(idToken.isString() ? idToken.toString() : login.access)
            .value(authClaim_)
            .toObject();
    login.account = claimText(claim, QStringLiteral("chatgpt_account_id"));
    login.plan = claimText(claim, QStringLiteral("chatgpt_plan_type"));
    // Account and plan fall back separately, so a new plan can stand beside the earlier account.
    if (!login.account && previous) {
        login.account = previous->account;
    }
    if (!login.plan && previous) {
        login.plan = previous->plan;
    }
    // The account goes out as a header with every usage request.
    if (login.account && !isHeaderSafe(*login.account)) {
        // The exchange itself succeeded, hence the 200. The check comes after the fallback, so it
        // covers an account taken from the previous login as well, and the new login is given up
        // whole rather than kept without its account.
        co_return tokenFailure(200);
    }
    co_return TokenAnswer{std::move(login), {}};
}

QCoro::Task<BrowserSignIn::UsageAnswer> ChatGPTSignIn::requestUsage(OAuthLogin login) {
    using Outcome = UsageAnswer::Outcome;
    const QString& site = SiteLabels::chatgpt;
    QNetworkRequest request(
        addresses().url(Service::chatgptWebsite, QStringLiteral("/backend-api/wham/usage")));
    request.setRawHeader("Authorization", "Bearer " + login.access.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // An unknown account leaves the header out altogether instead of sending it empty.
    if (login.account) {
        request.setRawHeader("ChatGPT-Account-Id", login.account->toUtf8());
    }
    // The rate-limit wait is the fixed kRateLimitWait, whatever the response's headers say. The
    // lambdas hold their own copy of the site name.
    const UsageReply reply = co_await getUsage(
        request, {{401, 403},
                  webError(WebUsageError::badResponse(site)),
                  [site](int status) { return webError(WebUsageError::http(site, status)); },
                  [site](const HttpResponse&) {
                      return std::pair(kRateLimitWait, webError(WebUsageError::rateLimited(site)));
                  }});
    if (reply.failure) {
        co_return *reply.failure;
    }
    const QJsonObject& answer = reply.answer;
    const QDateTime now = env().clock.now();
    const QJsonValue planType = answer.value(QLatin1String("plan_type"));
    const std::optional<QString> answerPlan =
        planType.isString() ? std::optional(planType.toString()) : std::nullopt;
    // The login's plan dates from the last token request, so the plan in the fresh answer outranks
    // it. A plan from the downloaded reader outranks both.
    const std::optional<QString> plan = answerPlan ? answerPlan : login.plan;
    // A reader that returns no output is not an error: control goes on to the built-in parsing
    // below.
    if (const auto reader = downloaded().enabled(kCodex)) {
        if (auto output = reader->apply(answer, now)) {
            co_return UsageAnswer{
                Outcome::bars, output->bars, 0, {}, output->plan ? output->plan : plan};
        }
    }
    const QJsonObject rateLimit = answer.value(QLatin1String("rate_limit")).toObject();
    QList<LimitBar> bars;
    // The order here is the order of the bars. Each id also forms its key: "primary" is looked up
    // as "primary_window".
    const QList<std::pair<QString, QString>> windows{
        {QStringLiteral("primary"), QStringLiteral("Current session")},
        {QStringLiteral("secondary"), QStringLiteral("This week")},
    };
    for (const auto& [id, label] : windows) {
        const QString key = id + QStringLiteral("_window");
        // Only the snake-case names count here: the camel-case ones are another answer's.
        if (!rateLimit.contains(key)) {
            continue;
        }
        // A window that can't be parsed is left out, and the other one can still be shown.
        if (auto bar = parseCodexUsageWindow(key, key, id, label, rateLimit, now)) {
            if (bar->resetsAt) {
                bar->resetsAt = InternetDate::roundedToMinute(*bar->resetsAt);
            }
            bars.append(*bar);
        }
    }
    // With no bar from either window the answer counts as bad, yet the plan is still passed along.
    if (bars.isEmpty()) {
        co_return UsageAnswer{Outcome::failed,
                              {},
                              0,
                              ReadError::other(webError(WebUsageError::badResponse(site))),
                              plan};
    }
    co_return UsageAnswer{Outcome::bars, bars, 0, {}, plan};
}
