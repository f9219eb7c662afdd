/*
 * Runs one browser sign-in from random verifier to stored login, and fetches usage with that
 * login. start() opens the listener and the browser; the redirect leads to finish(), which trades
 * the code for tokens, tries them on a usage request, saves them and then makes them current.
 * fetchLimits() either hands back recent bars or goes through fetchNow(), which loads the stored
 * login, refreshes it near expiry and asks for usage. Two counters guard the waits in between:
 * attempt_ tells a sign-in that it was replaced, generation_ tells a fetch, refresh or save that
 * the login was. Saves and removals in the keyring take turns through writes_.
 */
#include "signin/BrowserSignIn.h"

#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Environment.h"
#include "platform/JsonNumbers.h"
#include "platform/WithTimeout.h"
#include "platform/Workspace.h"
#include "signin/LoginFailureAlert.h"
#include "signin/Pkce.h"
#include "signin/WhileAlive.h"

#include <QJsonDocument>
#include <QPointer>

#include <cmath>

namespace {

// Separate from the not-logged-in text, since a keyring that gave no answer doesn't show whether a
// login exists.
const QString kKeyringUnavailableText =
    QStringLiteral("Couldn't read the sign-in from the keyring. Unlock it and try again.");

// Why a request or a fetch ends when the sign-in went away under it (the application quits).
ReadError closed() {
    return ReadError::other(QStringLiteral("The sign-in was closed."));
}

// Reads no member, so a fetch can still return it after whileAlive has reported the object gone.
LimitsResult gone() {
    return LimitsResult::failure(closed());
}

}  // namespace

// Rounds to whole milliseconds, so fractions of a second survive: 1.5 adds 1500 ms.
QDateTime BrowserSignIn::secondsFrom(const QDateTime& date, double seconds) {
    return date.addMSecs(std::llround(seconds * 1000));
}

// `path` is copied into path_ before it is moved into listener_. Members are initialized in the
// order the class declares them, so path_ must stay declared ahead of listener_. nextAllowed_
// starts in the distant past, which means no wait is in force.
BrowserSignIn::BrowserSignIn(QString toolId, QString name, QString clientId, quint16 port,
                             QString path, Context context, QObject* parent)
    : QObject(parent),
      toolId_(std::move(toolId)),
      name_(std::move(name)),
      clientId_(std::move(clientId)),
      path_(path),
      context_(context),
      keyring_(context.secrets),
      listener_(context.env.clock, port, std::move(path)),
      nextAllowed_(DateCoding::distantPast()) {}

BrowserSignIn::~BrowserSignIn() = default;

QString BrowserSignIn::transportFailureText(const HttpResponse& response) {
    switch (response.outcome) {
        case HttpResponse::Outcome::timedOut:
            return QStringLiteral("The request timed out.");
        case HttpResponse::Outcome::transportError:
            return response.errorText;
        // Gives the empty text as well, so a caller that must tell an oversized answer from a
        // proper one looks at the outcome itself, as getUsage() does.
        case HttpResponse::Outcome::tooLarge:
        case HttpResponse::Outcome::answered:
            break;
    }
    return {};
}

QString BrowserSignIn::notJsonText() {
    return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}

// The kind is `other`, not notLoggedIn, so a server that answers a refresh with 500 doesn't make
// the user look signed out.
BrowserSignIn::TokenAnswer BrowserSignIn::tokenFailure(int status) const {
    return {std::nullopt,
            ReadError::other(name_ + QStringLiteral(" couldn't complete sign-in (") +
                             QString::number(status) + QStringLiteral("). Try again."))};
}

QCoro::Task<BrowserSignIn::TokenReply> BrowserSignIn::postForToken(
    QNetworkRequest request, QByteArray body, std::optional<OAuthLogin> previous,
    TokenRules rules) {
    // Captures nothing, so it can still build the reply once this object has gone.
    const auto failed = [](ReadError error) {
        return TokenReply{TokenAnswer{std::nullopt, std::move(error)}, {}, {}};
    };
    const std::optional<HttpResponse> answered = co_await whileAlive(
        this, httpFetch(env().network, request, env().clock,
                        HttpFetchOptions{"POST", std::move(body), 15, kLargestAnswer}));
    if (!answered) {
        co_return failed(closed());
    }
    const HttpResponse& response = *answered;
    if (const QString text = transportFailureText(response); !text.isEmpty()) {
        co_return failed(ReadError::other(text));
    }
    const int status = response.status;
    // Must come before the general status check. A 400 to a refresh means the login is no longer
    // good, while a 400 to a first code exchange has no `previous` and becomes the "couldn't
    // complete sign-in (400)" failure below.
    if (previous && (status == 400 || status == 401)) {
        co_return failed(ReadError::notLoggedIn(notLoggedInText()));
    }
    // Serves two cases: a status other than 200, and a 200 whose tokens can't be used, where the
    // text then shows 200.
    const TokenReply unusable{tokenFailure(status), {}, {}};
    if (status != 200) {
        co_return unusable;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // Without saysNotJson a parse error falls through: the document is then no object, and the
    // check further down returns `unusable`.
    if (parseError.error != QJsonParseError::NoError && rules.saysNotJson) {
        co_return failed(ReadError::other(notJsonText()));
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
    // The lifetime counts from the moment the answer is read. With 3600 the expiry lies an hour
    // ahead, and fetchNow() refreshes once less than kRefreshMargin, 60 seconds, is left of it.
    const double lifetime =
        tokenLifetime(answer.value(QLatin1String("expires_in")), rules.defaultLifetime);
    co_return TokenReply{std::nullopt, answer,
                         OAuthLogin{access, refresh, secondsFrom(env().clock.now(), lifetime),
                                    std::nullopt, std::nullopt}};
}

QCoro::Task<BrowserSignIn::UsageReply> BrowserSignIn::getUsage(QNetworkRequest request,
                                                               UsageTexts texts) {
    using Outcome = UsageAnswer::Outcome;
    const auto failed = [](Outcome outcome, double wait, ReadError error) {
        return UsageReply{UsageAnswer{outcome, {}, wait, std::move(error), {}}, {}};
    };
    const std::optional<HttpResponse> answered =
        co_await whileAlive(this, httpFetch(env().network, request, env().clock,
                                            HttpFetchOptions{"GET", {}, 15, kLargestAnswer}));
    if (!answered) {
        co_return failed(Outcome::failed, 0, closed());
    }
    const HttpResponse& response = *answered;
    if (const QString text = transportFailureText(response); !text.isEmpty()) {
        co_return failed(Outcome::failed, 0, ReadError::other(text));
    }
    // Tested before the status, so an oversized answer gives the badResponse text whatever its
    // status was.
    if (response.outcome == HttpResponse::Outcome::tooLarge) {
        co_return failed(Outcome::failed, 0, ReadError::other(texts.badResponse));
    }
    const int status = response.status;
    // The provider's own list goes first: a status named there counts as a refusal even if a later
    // check would also match it.
    if (texts.refused.contains(status)) {
        co_return failed(Outcome::refused, 0, ReadError::notLoggedIn(notLoggedInText()));
    }
    if (status == 429) {
        const auto [wait, text] = texts.rateLimited(response);
        co_return failed(Outcome::rateLimited, wait, ReadError::other(text));
    }
    if (status != 200) {
        co_return failed(Outcome::failed, 0, ReadError::other(texts.http(status)));
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        co_return failed(Outcome::failed, 0, ReadError::other(notJsonText()));
    }
    if (!document.isObject()) {
        co_return failed(Outcome::failed, 0, ReadError::other(texts.http(200)));
    }
    co_return UsageReply{std::nullopt, document.object()};
}

double BrowserSignIn::tokenLifetime(const QJsonValue& expiresIn, double fallback) {
    // Nonsense lifetimes (none, zero or less, beyond a year) get the provider's usual one, so the
    // expiry is always a real date and a refresh comes in time.
    const std::optional<double> seconds = JsonNumbers::finite(expiresIn);
    // The upper limit is 366 days, 31,622,400 seconds: exactly that is still accepted, one second
    // more gives the fallback, and so does 0.
    if (!seconds || *seconds <= 0 || *seconds > 366.0 * 24 * 3600) {
        return fallback;
    }
    return *seconds;
}

ServiceAddresses BrowserSignIn::addresses() const {
    return ServiceAddresses(env().defaults);
}

// Empty until a start has got its listener running. It stays set after the listener stops, so a
// later token request can name the same address.
QString BrowserSignIn::redirectUri() const {
    return redirectUri_;
}

QUrl BrowserSignIn::withQuery(QUrl url, const QList<QPair<QString, QString>>& items) {
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Encoding each part on its own keeps "&", "=" and "%" inside a value from breaking up the
        // query: name "scope" with value "a b:c/d" becomes "scope=a%20b:c/d".
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, ":/");
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void BrowserSignIn::start(std::function<void()> completion) {
    // Raised before anything can fail, so an earlier sign-in is replaced even when this one
    // doesn't get going. The early exits below stop the listener for the same reason: it may still
    // be running for the earlier one.
    const quint64 attempt = ++attempt_;
    if (!isConfigured()) {
        listener_.stop();
        fail(name_ + QStringLiteral(" sign-in isn't set up in this build."), std::move(completion));
        return;
    }
    const std::optional<QString> verifier = Pkce::makeCodeVerifier();
    // A second random string of its own, because the state travels in the browser's address while
    // the verifier has to stay here until the code exchange; the address carries just its
    // challenge.
    const std::optional<QString> state = verifier ? Pkce::makeCodeVerifier() : std::nullopt;
    if (!verifier || !state) {
        listener_.stop();
        fail(startFailureText(BrowserLoginError::secureStartFailed().message),
             std::move(completion));
        return;
    }
    // The callback keeps its own copies of state and verifier, since start() has long returned
    // when the redirect arrives.
    const std::optional<QString> refused =
        listener_.start(*state, kListenerTimeout,
                        [this, attempt, state = *state, verifier = *verifier,
                         completion](LoopbackListener::Result result) {
                            finish(attempt, std::move(result), state, verifier, completion);
                        });
    if (refused) {
        // Read before stop(), so that it still describes the start that was refused.
        const bool inUse = listener_.portInUse();
        listener_.stop();
        fail(BrowserLoginError::couldNotListen(name_, listener_.requestedPort(), inUse, *refused,
                                               portTakenHint())
                 .message,
             std::move(completion));
        return;
    }
    // The browser names the host as the vendor has it registered; the listener itself is bound
    // to 127.0.0.1 only.
    redirectUri_ = QStringLiteral("http://localhost:") + QString::number(listener_.port()) + path_;
    const QPointer<BrowserSignIn> self(this);
    // May be called after start() has returned, so it checks three things: the object still
    // exists, no newer start or cancel has come, and the sign-in is still waiting. The last is
    // needed because a sign-in that finished leaves attempt_ as it was.
    const auto noBrowser = [self, attempt, completion] {
        if (self && attempt == self->attempt_ && self->waiting_) {
            self->listener_.stop();
            self->fail(BrowserLoginError::browserDidNotOpen().message, completion);
        }
    };
    // Set before the browser is asked, because noBrowser does nothing while waiting_ is false.
    setWaiting(true);
    if (!context_.workspace.openUrlAndWatch(authorizeUrl(Pkce::codeChallenge(*verifier), *state),
                                            noBrowser)) {
        listener_.stop();
        fail(BrowserLoginError::browserDidNotOpen().message, std::move(completion));
    }
}

// A finish() that is waiting for an answer finds another number in attempt_ when it resumes, and
// returns without alert or completion.
void BrowserSignIn::cancel() {
    ++attempt_;
    listener_.stop();
    setWaiting(false);
}

void BrowserSignIn::setWaiting(bool waiting) {
    if (waiting_ != waiting) {
        waiting_ = waiting;
        emit waitingChanged();
    }
}

// Leaves login_ and generation_ alone, so after a failed sign-in an earlier login goes on working.
// It doesn't stop the listener either; start() does that before calling here.
void BrowserSignIn::fail(const QString& text, std::function<void()> completion) {
    setWaiting(false);
    context_.alert.showLoginFailureAlert(text, toolId_, std::move(completion));
}

// Takes its parameters by value because the coroutine outlives the listener callback that called
// it.
QCoro::Task<> BrowserSignIn::finish(quint64 attempt, LoopbackListener::Result result, QString state,
                                    QString verifier, std::function<void()> completion) {
    // A newer sign-in of this tool replaces this one without a word.
    if (attempt != attempt_) {
        co_return;
    }
    if (!result.ok()) {
        fail(result.error.message, completion);
        co_return;
    }
    const std::optional<TokenAnswer> token = co_await whileAlive(
        this, requestToken(codeFields(*result.code, verifier, state), std::nullopt));
    // The order of the two tests matters, here and after the other waits: attempt_ belongs to this
    // object and may be read only once `token` shows that the object still exists.
    if (!token || attempt != attempt_) {
        co_return;
    }
    if (!token->login) {
        fail(token->error.text, completion);
        co_return;
    }
    // The new login must read usage before it replaces anything; cached bars don't count.
    const std::optional<UsageAnswer> usage = co_await whileAlive(this, requestUsage(*token->login));
    if (!usage || attempt != attempt_) {
        co_return;
    }
    // A rate limit ends the sign-in here too, with the earlier login still in place.
    if (usage->outcome != UsageAnswer::Outcome::bars) {
        fail(usage->error.text, completion);
        co_return;
    }
    {
        // The turn is held until the fields below match the keyring, so the next writer in line
        // sees both in step. The block ends it before the completion runs.
        const std::optional<AsyncQueue::Turn> turn = co_await whileAlive(this, writes_.next());
        if (!turn || attempt != attempt_) {
            co_return;
        }
        const std::optional<bool> saved =
            co_await whileAlive(this, keyring_.save(toolId_, *token->login));
        if (!saved || attempt != attempt_) {
            co_return;
        }
        if (!*saved) {
            fail(BrowserLoginError::saveFailed().message, completion);
            co_return;
        }
        // From here a fetch or refresh begun with the old login no longer writes its results back.
        ++generation_;
        login_ = token->login;
        loaded_ = true;
        unsaved_ = false;
        // Together with dropping fetching_ below, this makes the next fetch ask with the new
        // login, rather than reuse recent bars or join a request made with the old one.
        nextAllowed_ = DateCoding::distantPast();
        fetching_.reset();
    }
    setWaiting(false);
    context_.alert.bringToFront();
    if (completion) {
        completion();
    }
}

QCoro::Task<> BrowserSignIn::loadStored() {
    // True means the question is settled, not that a login exists: signOut() sets it as well.
    if (loaded_) {
        co_return;
    }
    co_await joinOrRun(this, loading_, [this] { return readStored(); });
}

QCoro::Task<bool> BrowserSignIn::readStored() {
    const quint64 generation = generation_;
    // A read the keyring hasn't answered when this object goes ends there and then, as nothing
    // read: the app is being torn down and nothing would resume it later.
    const std::optional<OAuthLoginKeyring::Loaded> stored = co_await whileAlive(
        this, untilOwnerGone(this, OAuthLoginKeyring::Loaded{}, keyring_.load(toolId_)));
    if (!stored) {
        co_return false;
    }
    // A sign-in or sign-out meanwhile knows better than what was stored before it.
    if (generation == generation_ && !loaded_ &&
        stored->status != SecretStore::ReadOutcome::Status::unavailable) {
        // Also reached when the keyring holds no item: login_ is then empty and loaded_ true,
        // which fetchNow() reports as not logged in.
        login_ = stored->login;
        loaded_ = true;
    }
    co_return true;
}

QCoro::Task<LimitsResult> BrowserSignIn::fetchLimits() {
    // After a success at 12:00:00, calls before 12:00:20 get the kept bars without a request; a
    // call at 12:00:20 asks again.
    if (bars_ && env().clock.now() < nextAllowed_) {
        co_return LimitsResult::success(*bars_);
    }
    co_return co_await joinOrRun(this, fetching_, [this] { return fetchNow(); });
}

QCoro::Task<LimitsResult> BrowserSignIn::fetchNow() {
    if (!co_await whileAlive(this, loadStored())) {
        co_return gone();
    }
    // Tested before login_, which is empty in this case too: the other way round, a locked keyring
    // would be reported as a missing login.
    if (!loaded_) {
        co_return LimitsResult::failure(ReadError::other(kKeyringUnavailableText));
    }
    if (!login_) {
        co_return LimitsResult::failure(ReadError::notLoggedIn(notLoggedInText()));
    }
    const quint64 generation = generation_;
    // A copy, because a sign-out or sign-in during the waits below can clear or replace login_.
    // refreshForFetch() updates this copy in place.
    OAuthLogin login = *login_;
    // The fetch goes on even if this save fails again; unsaved_ then stays set for the next one.
    if (unsaved_ && !co_await whileAlive(this, saveAgain(generation))) {
        co_return gone();
    }
    // Whether this fetch may still speak for the current login.
    const auto current = [this, generation] {
        return generation == generation_;
    };

    // (A refresh that finds the sign-in gone says so itself.)
    if (login.expiry < secondsFrom(env().clock.now(), kRefreshMargin)) {
        if (std::optional<LimitsResult> failed = co_await refreshForFetch(login, generation)) {
            co_return *failed;
        }
    }
    std::optional<UsageAnswer> answered = co_await whileAlive(this, requestUsage(login));
    if (!answered) {
        co_return gone();
    }
    // Allows a single second try: if the new token is refused as well, the refusal goes through
    // the switch below as a failure.
    if (answered->outcome == UsageAnswer::Outcome::refused && retriesRefusedUsage()) {
        if (std::optional<LimitsResult> failed = co_await refreshForFetch(login, generation)) {
            co_return *failed;
        }
        answered = co_await whileAlive(this, requestUsage(login));
        if (!answered) {
            co_return gone();
        }
    }
    const UsageAnswer& usage = *answered;

    // Taken after the answer, so the waits below don't shrink by the time the request took.
    const QDateTime now = env().clock.now();
    // Failure is the starting point; the switch replaces it when there are bars to show.
    LimitsResult result = fetchFailure(usage.error, generation);
    switch (usage.outcome) {
        case UsageAnswer::Outcome::bars:
            // If the login was replaced meanwhile, the caller still gets these bars, but they
            // aren't kept for later fetches.
            if (current()) {
                bars_ = usage.bars;
                fetchedAt_ = now;
                nextAllowed_ = secondsFrom(now, kReuseAfterSuccess);
            }
            result = LimitsResult::success(usage.bars);
            break;
        case UsageAnswer::Outcome::rateLimited:
            // If backOffSeconds() gives 300, nextAllowed_ lies five minutes ahead and
            // fetchLimits() hands out the earlier bars until then. Without earlier bars the result
            // stays a failure.
            if (current()) {
                nextAllowed_ = secondsFrom(now, backOffSeconds(usage.wait));
                if (bars_) {
                    result = LimitsResult::success(*bars_);
                }
            }
            break;
        case UsageAnswer::Outcome::refused:
        case UsageAnswer::Outcome::failed:
            break;
    }
    result.plan = usage.plan;
    co_return result;
}

LimitsResult BrowserSignIn::fetchFailure(ReadError error, quint64 generation) const {
    // A refusal of a login that has been replaced meanwhile says nothing about the new one.
    if (generation != generation_ && error.kind == ReadError::Kind::notLoggedIn) {
        // The text is kept; the kind changes so that the caller doesn't take the current login for
        // signed out.
        error.kind = ReadError::Kind::other;
    }
    return LimitsResult::failure(std::move(error));
}

QCoro::Task<std::optional<LimitsResult>> BrowserSignIn::refreshForFetch(OAuthLogin& login,
                                                                        quint64 generation) {
    const std::optional<TokenAnswer> refreshed =
        co_await whileAlive(this, refresh(login, generation));
    if (!refreshed) {
        co_return gone();
    }
    if (!refreshed->login) {
        co_return fetchFailure(refreshed->error, generation);
    }
    // Writes into fetchNow()'s own variable, which is still there because fetchNow() is waiting
    // for this coroutine.
    login = *refreshed->login;
    co_return std::nullopt;
}

QCoro::Task<BrowserSignIn::TokenAnswer> BrowserSignIn::refresh(OAuthLogin login,
                                                               quint64 generation) {
    const std::optional<TokenAnswer> answer =
        co_await whileAlive(this, requestToken(refreshFields(login), login));
    if (!answer || !answer->login) {
        co_return answer.value_or(TokenAnswer{});
    }
    const std::optional<AsyncQueue::Turn> turn = co_await whileAlive(this, writes_.next());
    // Returning the answer lets the fetch that asked finish with its new token, while login_ and
    // the keyring stay as the sign-in or sign-out left them.
    if (!turn || generation != generation_) {
        // Gone, or signed out or in again meanwhile: this login is nobody's any more.
        co_return *answer;
    }
    // generation_ isn't raised, because the fetch that asked for this refresh must still count as
    // current. If the user signs out during the save, the removal waits for this turn to end, so
    // the keyring ends up without the login.
    login_ = answer->login;
    const std::optional<bool> saved =
        co_await whileAlive(this, keyring_.save(toolId_, *answer->login));
    if (saved && generation == generation_) {
        // Kept in memory either way; a failed save is tried again by the next fetch, since
        // the stored refresh token may no longer work.
        unsaved_ = !*saved;
    }
    co_return *answer;
}

QCoro::Task<> BrowserSignIn::saveAgain(quint64 generation) {
    const std::optional<AsyncQueue::Turn> turn = co_await whileAlive(this, writes_.next());
    // Checked again after the wait for the turn: another writer may have saved the login by then.
    // What gets saved is login_ as it stands now, not the copy of the fetch that called.
    if (!turn || generation != generation_ || !unsaved_ || !login_) {
        co_return;
    }
    const std::optional<bool> saved = co_await whileAlive(this, keyring_.save(toolId_, *login_));
    if (saved && *saved && generation == generation_) {
        unsaved_ = false;
    }
}

void BrowserSignIn::signOut() {
    ++generation_;
    login_.reset();
    // Keeps loadStored() from reading the keyring again while the removal is still pending, which
    // would bring the old login back.
    loaded_ = true;
    unsaved_ = false;
    bars_.reset();
    fetchedAt_.reset();
    nextAllowed_ = DateCoding::distantPast();
    // A running fetch still answers those already waiting for it, but later calls don't join it.
    fetching_.reset();
    // The coroutine runs up to its first wait within this call, so the removal has its place in
    // the queue before signOut() returns, ahead of a save asked for later.
    removeStored(writes_.next(), keyring_, toolId_);
}

QCoro::Task<> BrowserSignIn::removeStored(AsyncQueue::Next turn, OAuthLoginKeyring keyring,
                                          QString toolId) {
    // Held until the removal is done. The turn shares the queue's state, and keyring and toolId
    // are this coroutine's own copies, so nothing here depends on the sign-in object.
    const AsyncQueue::Turn held = co_await std::move(turn);
    co_await keyring.remove(toolId);
}
