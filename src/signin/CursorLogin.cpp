/*
 * Signs in to Cursor by opening a web page and polling an address until it returns an access
 * token, which is then made into a session cookie and handed to the storeCookie callback. `start`
 * creates the request id and verifier, `poll` repeats the request, and `finish` judges each answer
 * and builds the cookie through sessionCookie. attempt_ ties these together: a new start, a cancel
 * or a late browser failure raises it, and the coroutines compare their own number after each
 * wait, so an outdated attempt stops silently.
 */
#include "signin/CursorLogin.h"

#include "model/ServiceAddresses.h"
#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Environment.h"
#include "platform/JsonNumbers.h"
#include "platform/Workspace.h"
#include "signin/ChatGPTSignIn.h"
#include "signin/LoginFailureAlert.h"
#include "signin/Pkce.h"
#include "signin/WhileAlive.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

namespace {

using Service = ServiceAddresses::Service;

constexpr qint64 kLargestAnswer = 1024 * 1024;
// The last second of year 9999: a later "exp" is no date a cookie can carry.
constexpr double kLatestExpiry = 253402300799.0;

const QString kTimedOut = QStringLiteral("Cursor sign-in timed out. Try again.");
const QString kNoLogin = QStringLiteral("Cursor didn't return a login. Try again.");
const QString kUnusableLogin =
    QStringLiteral("Cursor returned a login Meterwick can't use. Try again.");
const QString kExpiredLogin = QStringLiteral("Cursor's login had already expired. Try again.");
const QString kNotStored =
    QStringLiteral("Couldn't keep the Cursor login in Meterwick's web data. Try again.");

// RFC 6265 cookie-octets: what a cookie value may hold without quoting.
bool isCookieValue(const QString& value) {
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // The range shuts out controls, space and everything beyond ASCII. '%' is allowed, which
        // the escaped separator in sessionCookie relies on.
        if (u < 0x21 || u > 0x7e || u == '"' || u == ',' || u == ';' || u == '\\') {
            return false;
        }
    }
    // The loop lets an empty text through, so it is refused here.
    return !value.isEmpty();
}

std::optional<QString> textOf(const QJsonValue& value) {
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

}  // namespace

const QString CursorLogin::kCookieName = QStringLiteral("WorkosCursorSessionToken");

CursorLogin::CursorLogin(BrowserSignIn::Context context, StoreCookie storeCookie, QObject* parent)
    : QObject(parent), context_(context), storeCookie_(std::move(storeCookie)) {}

// Waiting ends before the alert appears. The completion is handed to the alert and not called
// here.
void CursorLogin::fail(const QString& text, const QString& toolId,
                       std::function<void()> completion) {
    setWaiting(false);
    context_.alert.showLoginFailureAlert(text, toolId, std::move(completion));
}

// Raising the number is what stops a running poll, at its next check after a wait. The completion
// of the cancelled attempt is not called.
void CursorLogin::cancel() {
    ++attempt_;
    setWaiting(false);
}

// Signals real changes only, so a start during a running attempt emits nothing.
void CursorLogin::setWaiting(bool waiting) {
    if (waiting_ != waiting) {
        waiting_ = waiting;
        emit waitingChanged();
    }
}

// A second start replaces an attempt that is still polling, whose completion then goes uncalled.
void CursorLogin::start(const QString& toolId, std::function<void()> completion) {
    const quint64 attempt = ++attempt_;
    const std::optional<QString> verifier = Pkce::makeCodeVerifier();
    if (!verifier) {
        fail(BrowserLoginError::secureStartFailed().message, toolId, std::move(completion));
        return;
    }
    // The same id goes to the page and to the poll and links the two. The page sees only the
    // challenge; the verifier is kept for the poll, where it proves that the asker began this
    // sign-in.
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    QUrl page = ServiceAddresses(context_.env.defaults)
                    .url(Service::cursorWebsite, QStringLiteral("/loginDeepControl"));
    page.setQuery(QStringLiteral("challenge=") + Pkce::codeChallenge(*verifier) +
                      QStringLiteral("&uuid=") + requestId + QStringLiteral("&mode=login"),
                  QUrl::StrictMode);
    const QPointer<CursorLogin> self(this);
    // May run late, when this object is gone or the attempt is over, hence the three tests.
    // Raising attempt_ before the alert keeps the poll from reporting a second outcome.
    const auto noBrowser = [self, attempt, toolId, completion] {
        if (self && attempt == self->attempt_ && self->waiting_) {
            ++self->attempt_;
            self->fail(BrowserLoginError::browserDidNotOpen().message, toolId, completion);
        }
    };
    // Must come before the page is opened, because noBrowser does nothing unless waiting_ is set.
    setWaiting(true);
    if (!context_.workspace.openUrlAndWatch(page, noBrowser)) {
        fail(BrowserLoginError::browserDidNotOpen().message, toolId, std::move(completion));
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // anyone awaiting it.
    poll(attempt, toolId, requestId, *verifier, std::move(completion));
}

QCoro::Task<> CursorLogin::poll(quint64 attempt, QString toolId, QString requestId,
                                QString verifier, std::function<void()> completion) {
    Clock& clock = context_.env.clock;
    const QDateTime deadline = clock.now().addSecs(qint64(kPollTime));
    QUrl address = ServiceAddresses(context_.env.defaults)
                       .url(Service::cursorApi, QStringLiteral("/auth/poll"));
    // Both are URL-safe as they are (a UUID, Base64url).
    address.setQuery(QStringLiteral("uuid=") + requestId + QStringLiteral("&verifier=") + verifier,
                     QUrl::StrictMode);
    // The deadline is tested only between rounds, so an answer to a request begun just before it
    // is still used.
    while (attempt == attempt_ && clock.now() < deadline) {
        // A newer start has taken over: this one ends without a word and stores nothing.
        if (!co_await whileAlive(this, clock.sleep(kPollWait)) || attempt != attempt_) {
            co_return;
        }
        const std::optional<HttpResponse> response = co_await whileAlive(
            this, httpFetch(context_.env.network, QNetworkRequest(address), clock,
                            HttpFetchOptions{"GET", {}, kRequestTimeout, kLargestAnswer}));
        // The order matters: an empty result means this object no longer exists, and attempt_ may
        // be read only after that is ruled out.
        if (!response || attempt != attempt_) {
            co_return;
        }
        // A timeout or network error is no reason to give up; the next round tries again until the
        // deadline.
        if (!response->answered()) {
            continue;
        }
        const std::optional<Step> step =
            co_await whileAlive(this, finish(attempt, *response, toolId, completion));
        if (!step || *step == Step::ended) {
            co_return;
        }
    }
    // The loop also ends when another attempt has taken over, and then no timeout may be reported.
    if (attempt == attempt_) {
        fail(kTimedOut, toolId, completion);
    }
}

// Returns pollAgain while no token has arrived, and ended once the outcome is settled, whether by
// success, a reported failure or a newer attempt.
QCoro::Task<CursorLogin::Step> CursorLogin::finish(quint64 attempt, HttpResponse response,
                                                   QString toolId,
                                                   std::function<void()> completion) {
    if (response.status != 200) {
        co_return Step::pollAgain;
    }
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject answer = document.object();
    const std::optional<QString> token = textOf(answer.value(QLatin1String("accessToken")));
    // A 200 without a usable token is treated like any other status: the login isn't complete yet.
    if (!document.isObject() || !token || token->isEmpty()) {
        co_return Step::pollAgain;
    }
    const Cookie made = sessionCookie(*token, textOf(answer.value(QLatin1String("authId"))),
                                      context_.env.clock.now());
    if (!made.cookie) {
        fail(made.failure, toolId, completion);
        co_return Step::ended;
    }
    // Without a callback the cookie counts as not stored, and the user is told so. An empty result
    // means this object was destroyed during the wait.
    const std::optional<bool> stored =
        storeCookie_ ? co_await whileAlive(this, storeCookie_(*made.cookie)) : false;
    if (!stored || attempt != attempt_) {
        co_return Step::ended;
    }
    if (!*stored) {
        fail(kNotStored, toolId, completion);
        co_return Step::ended;
    }
    // Waiting is over before the completion runs, so the completion finds the finished state.
    setWaiting(false);
    context_.alert.bringToFront();
    if (completion) {
        completion();
    }
    co_return Step::ended;
}

CursorLogin::Cookie CursorLogin::sessionCookie(const QString& accessToken,
                                               const std::optional<QString>& authId,
                                               const QDateTime& now) {
    const QJsonObject claims = decodeJWTPayload(accessToken);
    QString userId =
        authId.value_or(textOf(claims.value(QLatin1String("sub"))).value_or(QString()));
    // Only the part after the last bar is the user id: "auth0|user_1" gives "user_1".
    const QStringList pieces = userId.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) {
        userId = pieces.last();
    }
    if (userId.isEmpty()) {
        return {std::nullopt, kNoLogin};
    }
    // "%3A%3A" is "::" in percent-encoding: user "user_1" and token "a.b.c" give
    // "user_1%3A%3Aa.b.c".
    const QString value = userId + QStringLiteral("%3A%3A") + accessToken;
    if (!isCookieValue(value)) {
        return {std::nullopt, kUnusableLogin};
    }
    // This default holds when "exp" is missing, not a finite number, negative or beyond
    // kLatestExpiry.
    QDateTime expires = now.addSecs(qint64(kDefaultLifetime));
    const std::optional<double> exp = JsonNumbers::finite(claims.value(QLatin1String("exp")));
    if (exp && *exp >= 0 && *exp <= kLatestExpiry) {
        expires = DateCoding::fromUnixSeconds(*exp);
        // A cookie with a past date would be dropped instead of kept, so the user gets a clear
        // message here. An "exp" of 0, for example, ends on this path.
        if (expires <= now) {
            return {std::nullopt, kExpiredLogin};
        }
    }
    // Host-only: no domain, so the profile ties it to the Cursor website's host alone.
    QNetworkCookie cookie(kCookieName.toUtf8(), value.toUtf8());
    // The cookie covers the whole site, travels over HTTPS only and is hidden from page scripts.
    cookie.setPath(QStringLiteral("/"));
    cookie.setSecure(true);
    cookie.setHttpOnly(true);
    cookie.setExpirationDate(expires);
    return {cookie, {}};
}
