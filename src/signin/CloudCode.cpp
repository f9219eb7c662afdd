/*
 * Posts a JSON method to two Cloud Code hosts in turn and picks the project, the plan and the bars
 * to show from what came back. Only `call` waits on the network; the other functions work on
 * values already in hand, and nothing is remembered between calls. The loadCodeAssist answer feeds
 * `project` and `plan`, and chooseBars then settles between the bars fetched without a project and
 * those fetched with one.
 */
#include "signin/CloudCode.h"

#include "model/ServiceAddresses.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/HttpFetch.h"
#include "readers/antigravity/GeminiError.h"
#include "readers/antigravity/QuotaParsing.h"

#include <QJsonDocument>
#include <QNetworkRequest>

#include <algorithm>

namespace CloudCode {

namespace {

constexpr double kRequestTimeout = 15;
// One mebibyte. A longer answer ends as tooLarge, which `call` reports as a bad response.
constexpr qint64 kLargestAnswer = 1024 * 1024;

ReadError gemini(const GeminiError& error) {
    return error.readError();
}

std::optional<QString> textOf(const QJsonValue& value) {
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// An empty list shows no use, just like one whose bars all stand at zero.
bool showsUse(const QList<LimitBar>& bars) {
    return std::any_of(bars.begin(), bars.end(),
                       [](const LimitBar& bar) { return bar.percent > 0; });
}

}  // namespace

// The text and body are taken by value so that they live in the coroutine across its waits. `env`
// is a reference and must outlive the task.
QCoro::Task<Answer> call(const Environment& env, QString method, QJsonObject body,
                         QString accessToken) {
    using Service = ServiceAddresses::Service;
    const ServiceAddresses addresses(env.defaults);
    // This failure stands if neither host has a valid address. It is not cleared on success, so
    // callers must look at `object` first.
    Answer answer{std::nullopt, gemini(GeminiError::badResponse()), false};
    for (const Service host : {Service::cloudCodeDaily, Service::cloudCode}) {
        const QUrl url = addresses.url(host, QStringLiteral("/v1internal:") + method);
        if (!url.isValid()) {
            continue;
        }
        QNetworkRequest request(url);
        // Google's answers must not leave cookies in the jar every other request shares.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("User-Agent", "Antigravity/2.19.1");
        const HttpResponse response = co_await httpFetch(
            env.network, request, env.clock,
            HttpFetchOptions{"POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                             kRequestTimeout, kLargestAnswer});
        // Inside this switch `continue` goes on to the next host, while `break` leaves only the
        // switch and lets the status be examined.
        switch (response.outcome) {
            case HttpResponse::Outcome::timedOut:
                answer.failure = ReadError::other(QStringLiteral("The request timed out."));
                continue;
            case HttpResponse::Outcome::transportError:
                answer.failure = ReadError::other(response.errorText);
                continue;
            case HttpResponse::Outcome::tooLarge:
                answer.failure = gemini(GeminiError::badResponse());
                continue;
            case HttpResponse::Outcome::answered:
                break;
        }
        // A 200 whose body is no JSON object falls through and is recorded as an HTTP failure with
        // status 200, and the next host is tried.
        if (response.status == 200) {
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            if (document.isObject()) {
                answer.object = document.object();
                co_return answer;
            }
        }
        // The flag stays set once raised: 429 from the first host and 500 from the second give a
        // failure for 500 with rateLimited true.
        if (response.status == 429) {
            answer.rateLimited = true;
        }
        answer.failure = gemini(GeminiError::http(response.status));
    }
    co_return answer;
}

QJsonObject loadCodeAssistBody() {
    return QJsonObject{
        {QStringLiteral("metadata"),
         QJsonObject{{QStringLiteral("ideType"), QStringLiteral("ANTIGRAVITY")},
                     {QStringLiteral("platform"), QStringLiteral("PLATFORM_UNSPECIFIED")},
                     {QStringLiteral("pluginType"), QStringLiteral("GEMINI")}}}};
}

std::optional<QString> project(const QJsonObject& loadAnswer) {
    const QJsonValue member = loadAnswer.value(QLatin1String("cloudaicompanionProject"));
    if (member.isString()) {
        return member.toString();
    }
    if (!member.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = member.toObject();
    // An "id" that is missing or not a string leads on to "projectId"; an empty string still
    // counts as an id.
    if (auto id = textOf(object.value(QLatin1String("id")))) {
        return id;
    }
    return textOf(object.value(QLatin1String("projectId")));
}

std::optional<QString> plan(const QJsonObject& loadAnswer) {
    QStringList tiers;
    for (const QLatin1String name : {QLatin1String("paidTier"), QLatin1String("currentTier")}) {
        const QJsonValue tier = loadAnswer.value(name);
        if (!tier.isObject()) {
            continue;
        }
        QStringList parts;
        for (const QLatin1String key : {QLatin1String("id"), QLatin1String("name")}) {
            if (auto text = textOf(tier.toObject().value(key))) {
                parts.append(*text);
            }
        }
        // Lower case lets the name search ignore case: id "X-PRO" and name "Some Pro" become
        // "x-pro some pro". A tier object with neither text adds an empty entry.
        tiers.append(parts.join(QLatin1Char(' ')).toLower());
    }
    return geminiPlanName(tiers);
}

QList<LimitBar> chooseBars(const QList<LimitBar>& plain, const QList<LimitBar>& scoped) {
    // With plain at 0% and scoped at 40% the scoped bars win. With plain at 10% and scoped at 40%,
    // or both at 0%, the plain ones stay.
    if (!plain.isEmpty() && (!showsUse(scoped) || showsUse(plain))) {
        return plain;
    }
    return scoped;
}

}  // namespace CloudCode
