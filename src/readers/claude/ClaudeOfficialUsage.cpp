#include "readers/claude/ClaudeOfficialUsage.h"

#include "model/PlanTable.h"
#include "model/ServiceAddresses.h"
#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Environment.h"
#include "platform/HttpFetch.h"
#include "platform/WithTimeout.h"
#include "readers/DownloadedReaders.h"
#include "readers/claude/ClaudeCredentials.h"
#include "readers/claude/ClaudeUsageMapping.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <cmath>

namespace {

const QString kUsagePath = QStringLiteral("/api/oauth/usage");
const QString kTimedOutText = QStringLiteral("The request timed out.");
// A 200 answer that is not JSON at all: the parser's own failure, in words a person can read.
const QString kNotJsonText =
    QStringLiteral("The data couldn't be read because it isn't in the correct format.");

}  // namespace

ClaudeOfficialUsage::ClaudeOfficialUsage(const Environment& env, SecretStore& secrets,
                                         const DownloadedReaders& downloaded)
    : env_(env),
      secrets_(secrets),
      downloaded_(downloaded),
      nextAllowed_(DateCoding::distantPast()) {}

ClaudeOfficialUsage::~ClaudeOfficialUsage() = default;

QCoro::Task<LimitsResult> ClaudeOfficialUsage::fetchOfficialLimits(bool silent) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (bars_ && env_.clock.now() < nextAllowed_) {
        co_return LimitsResult::success(*bars_);
    }
    // One fetch at a time: later ones join it instead of asking again.
    co_return co_await joinOrRun(&lifetime_, flight_, [this, silent] { return fetchNow(silent); });
}

QCoro::Task<std::optional<QString>> ClaudeOfficialUsage::readToken(bool silent) {
    // A keyring that never answers (an unlock prompt left open, a hung daemon) would otherwise
    // hold this fetch, and every fetch that joins it, for the rest of the process. It also ends
    // when this object goes, which resumes the fetch while the object is being taken apart.
    const QPointer<QObject> alive(&lifetime_);
    auto reading = ClaudeCredentials::readLogin(env_, secrets_, silent);
    const ClaudeCredentials::Login login =
        co_await withTimeout(env_.clock, kCredentialsTimeout, ClaudeCredentials::Login{},
                             std::move(reading), &lifetime_);
    if (alive) {
        token_ = login.token;
    }
    co_return login.plan;
}

QCoro::Task<LimitsResult> ClaudeOfficialUsage::fetchNow(bool silent) {
    // The plan comes with the login, so only a fetch that reads the login learns it.
    std::optional<QString> plan;
    const auto withPlan = [&plan](LimitsResult result) {
        result.plan = plan;
        return result;
    };
    const QPointer<QObject> alive(&lifetime_);
    if (!token_) {
        plan = co_await readToken(silent);
        if (!alive) {
            co_return LimitsResult::failure(OfficialUsageError::noLogin().toReadError());
        }
        if (!token_) {
            co_return withPlan(fail(OfficialUsageError::noLogin()));
        }
    }
    Answer answer = co_await request(*token_);
    const auto* error = std::get_if<OfficialUsageError>(&answer);
    if (error && error->kind == OfficialUsageError::Kind::expired && token_) {
        // The token may have been renewed by Claude Code since we read it: read once more.
        token_.reset();
        plan = laterPlan(plan, co_await readToken(silent));
        if (!alive) {
            co_return LimitsResult::failure(OfficialUsageError::noLogin().toReadError());
        }
        if (!token_) {
            co_return withPlan(fail(OfficialUsageError::noLogin()));
        }
        answer = co_await request(*token_);
        error = std::get_if<OfficialUsageError>(&answer);
    }
    if (error) {
        co_return withPlan(fail(*error));
    }
    co_return withPlan(succeed(std::get<QList<LimitBar>>(std::move(answer))));
}

LimitsResult ClaudeOfficialUsage::succeed(QList<LimitBar> bars) {
    const QDateTime now = env_.clock.now();
    bars_ = bars;
    fetchedAt_ = now;
    nextAllowed_ = now.addSecs(300);
    return LimitsResult::success(std::move(bars));
}

LimitsResult ClaudeOfficialUsage::fail(const OfficialUsageError& error) {
    if (error.kind == OfficialUsageError::Kind::rateLimited) {
        const double wait = OfficialUsageError::backOffSeconds(error.wait);
        nextAllowed_ = env_.clock.now().addMSecs(std::llround(wait * 1000));
        if (bars_) {
            return LimitsResult::success(*bars_);
        }
    }
    return LimitsResult::failure(error.toReadError());
}

QCoro::Task<ClaudeOfficialUsage::Answer> ClaudeOfficialUsage::request(QString token) {
    QNetworkRequest request(
        ServiceAddresses(env_.defaults).url(ServiceAddresses::Service::anthropicApi, kUsagePath));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    // The bearer token must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);

    const HttpResponse response =
        co_await httpFetch(env_.network, request, env_.clock,
                           HttpFetchOptions{"GET", {}, kRequestTimeout, kLargestAnswer});
    switch (response.outcome) {
        case HttpResponse::Outcome::timedOut:
            co_return OfficialUsageError::passedOn(kTimedOutText);
        case HttpResponse::Outcome::tooLarge:
            co_return OfficialUsageError::badResponse();
        case HttpResponse::Outcome::transportError:
            co_return OfficialUsageError::passedOn(response.errorText);
        case HttpResponse::Outcome::answered:
            break;
    }
    const int status = response.status;
    if (status == 401) {
        co_return OfficialUsageError::expired();
    }
    if (status == 429) {
        co_return OfficialUsageError::rateLimited(
            OfficialUsageError::retryAfterSeconds(response.header("Retry-After")));
    }
    if (status != 200) {
        co_return OfficialUsageError::http(status);
    }
    const QByteArray& body = response.body;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        co_return OfficialUsageError::passedOn(kNotJsonText);
    }
    if (!document.isObject()) {
        co_return OfficialUsageError::badResponse();
    }
    LimitsResult mapped = parseClaudeUsage(document.object(), env_.clock.now(), downloaded_);
    if (!mapped.ok()) {
        co_return OfficialUsageError::badResponse();
    }
    co_return std::move(mapped.bars);
}
