/*
 * Signs in to Google through the browser, keeps the tokens in the keyring and uses them to fetch
 * quota bars. signIn() starts the listener and opens the login page; handleCallback() checks the
 * redirect, trades its code for tokens and stores them; fetchQuota() loads the tokens, refreshes
 * them when needed and calls Cloud Code. Two counters guard the waits in between: attempt_ marks
 * the sign-in under way and generation_ the stored one, so a coroutine that resumes after a change
 * can tell that its result is stale. Keyring writes and removals take turns through writes_.
 */
#include "signin/GoogleSignIn.h"

#include "model/ServiceAddresses.h"
#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Environment.h"
#include "platform/SecretStore.h"
#include "platform/Workspace.h"
#include "readers/antigravity/GeminiError.h"
#include "readers/antigravity/QuotaParsing.h"
#include "signin/CloudCode.h"
#include "signin/LoginFailureAlert.h"
#include "signin/OAuthLogin.h"
#include "signin/Pkce.h"
#include "signin/SignInBuildSettings.h"
#include "signin/WhileAlive.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using Service = ServiceAddresses::Service;

// Google puts this before every OAuth client secret; a build without one has no real client.
const QString kSecretPrefix = QStringLiteral("GOCSPX-");
// Cap in bytes (1,048,576) for a token answer; parseTokenResponse() reports a longer one as a
// failure with the number 0.
constexpr qint64 kLargestAnswer = 1024 * 1024;
// A token lifetime beyond this is taken as this, so the expiry stays a real date.
constexpr double kLongestLifetime = 366.0 * 24 * 3600;

const QString kNotSetUp = QStringLiteral("Google sign-in isn't set up in this build.");
const QString kCouldNotStart = QStringLiteral("Couldn't start Google sign-in. Try again.");
const QString kTimedOut = QStringLiteral("Google sign-in timed out. Try again.");
const QString kMismatch = QStringLiteral("This Google sign-in doesn't match. Try again.");
const QString kCancelled = QStringLiteral("Google sign-in was cancelled.");
const QString kExpired = QStringLiteral("Google sign-in expired. Sign in again.");
const QString kSaveFailed = QStringLiteral("Couldn't save Google sign-in.");
const QString kNotJson =
    QStringLiteral("The data couldn't be read because it isn't in the correct format.");

QString tokenFailureText(int status) {
    return QStringLiteral("Google couldn't finish sign-in (") + QString::number(status) +
           QStringLiteral("). Try again.");
}

AntigravityGoogle::Quota failed(const ReadError& error) {
    return AntigravityGoogle::Quota{{}, std::nullopt, error};
}

AntigravityGoogle::Quota failed(const GeminiError& error) {
    return failed(error.readError());
}

// What a fetch returns when the sign-in went away under it: there is none any more.
AntigravityGoogle::Quota gone() {
    return failed(GeminiError::notRunning());
}

// Works in whole milliseconds, so 1.5 seconds adds 1500. The seconds must be finite and small
// enough for a 64-bit count, which is why a lifetime from the network is capped before it gets
// here.
QDateTime secondsFrom(const QDateTime& date, double seconds) {
    return date.addMSecs(std::llround(seconds * 1000));
}

// Manual in both directions keeps the request from sending cookies out of the network manager's
// jar and from saving the ones the answer sets.
void turnCookiesOff(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
}

}  // namespace

// Service and account together name the keyring item that the read, the writes and the removal
// share. Changing either one leaves sign-ins that are already stored out of reach.
const QString GoogleSignIn::kService =
    QStringLiteral("com.dalvorne.quorbit.antigravity-mac-google");
const QString GoogleSignIn::kAccount = QStringLiteral("antigravity");

GoogleSignIn::Settings GoogleSignIn::Settings::fromBuild() {
    return Settings{QStringLiteral(MW_GOOGLE_CLIENT_ID), QStringLiteral(MW_GOOGLE_CLIENT_SECRET),
                    QStringLiteral(MW_GOOGLE_APIS_HOST), kPort};
}

GoogleSignIn::GoogleSignIn(BrowserSignIn::Context context, Settings settings, QObject* parent)
    : AntigravityGoogle(parent),
      context_(context),
      settings_(std::move(settings)),
      listener_(context.env.clock, settings_.port),
      nextFetch_(DateCoding::distantPast()) {
    // Nothing waits for this read here. fetchNow() awaits loadStored() itself, so a fetch made
    // early still sees the stored sign-in.
    loadStored();
}

GoogleSignIn::~GoogleSignIn() = default;

// Takes the port the listener really has, because a requested port of 0 means any free one. It
// must therefore be called after the listener has started.
QString GoogleSignIn::listenedRedirectUri() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(listener_.port()) +
           GoogleRedirectListener::kPath;
}

bool GoogleSignIn::configured() const {
    return !settings_.clientId.isEmpty() && settings_.clientSecret.startsWith(kSecretPrefix);
}

void GoogleSignIn::setSigningIn(bool signingIn) {
    if (signingIn_ != signingIn) {
        signingIn_ = signingIn;
        emit signingInChanged();
    }
}

void GoogleSignIn::setFailure(const QString& failure) {
    if (failure_ != failure) {
        failure_ = failure;
        emit failureChanged();
    }
}

// Compares connected() before and after the swap, so connectedChanged goes out only when that
// answer flips. New tokens for a sign-in that was already there are announced by handleCallback()
// instead.
void GoogleSignIn::setCredentials(std::optional<GoogleCredentials> credentials) {
    const bool was = connected();
    credentials_ = std::move(credentials);
    if (was != connected()) {
        emit connectedChanged();
    }
}

// An empty text leaves the earlier failure as it is. The failure is set before signing-in ends, so
// whoever reacts to signingInChanged can already read the reason.
void GoogleSignIn::endSignIn(const QString& failure) {
    if (!failure.isEmpty()) {
        setFailure(failure);
    }
    setSigningIn(false);
}

QCoro::Task<> GoogleSignIn::loadStored() {
    if (loaded_) {
        co_return;
    }
    // The constructor's read and a fetch that comes meanwhile share one keyring read through
    // loading_. When the store was unavailable, loaded_ stays false and the next call reads again.
    co_await joinOrRun(this, loading_, [this] { return readStored(); });
}

QCoro::Task<bool> GoogleSignIn::readStored() {
    const quint64 generation = generation_;
    const std::optional<SecretStore::ReadOutcome> outcome = co_await whileAlive(
        this, context_.secrets.read(kService, kAccount, SecretStore::Unlock::never));
    if (!outcome) {
        co_return false;
    }
    // A sign-in or sign-out meanwhile knows better than what was stored before it.
    if (generation == generation_ && !loaded_ &&
        outcome->status != SecretStore::ReadOutcome::Status::unavailable) {
        loaded_ = true;
        // A missing item and one that can't be parsed both end as no sign-in, and with loaded_ set
        // neither is read again.
        setCredentials(outcome->found() ? GoogleCredentials::fromJson(outcome->data)
                                        : std::nullopt);
    }
    co_return true;
}

QUrl GoogleSignIn::authorizeUrl(const QString& challenge, const QString& state,
                                const QString& redirectUri) const {
    const QString& apis = settings_.apisHost;
    const QString scope = QStringLiteral("openid email profile ") + apis +
                          QStringLiteral("/auth/cloud-platform ") + apis +
                          QStringLiteral("/auth/cclog ") + apis +
                          QStringLiteral("/auth/experimentsandconfigs");
    const QMap<QString, QString> items{
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("client_id"), settings_.clientId},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scope},
        {QStringLiteral("state"), state},
    };
    // Sorted by name (the map's order); ":" and "/" stay readable as browsers expect.
    QStringList query;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        query.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key()) + '=' +
                                         QUrl::toPercentEncoding(it.value(), ":/")));
    }
    QUrl url = ServiceAddresses(context_.env.defaults)
                   .url(Service::googleAccounts, QStringLiteral("/o/oauth2/v2/auth"));
    // The items are already percent-encoded, so StrictMode takes the text as it stands instead of
    // trying to correct it.
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

void GoogleSignIn::signIn() {
    setFailure({});
    if (!configured()) {
        setFailure(kNotSetUp);
        return;
    }
    // From here on the callback and the browser watcher of an earlier sign-in no longer match
    // attempt_ and do nothing.
    const quint64 attempt = ++attempt_;
    // Two separate random values: the state travels through the browser and must come back in the
    // redirect, while the verifier is sent only with the token request. The browser sees just the
    // challenge derived from it.
    const std::optional<QString> state = Pkce::makeCodeVerifier();
    const std::optional<QString> verifier = state ? Pkce::makeCodeVerifier() : std::nullopt;
    // No value means the listener is running; a text, even an empty one, means it isn't. If either
    // random value couldn't be made, the listener is not started and the empty text leads into the
    // same refusal path.
    const std::optional<QString> refused =
        state && verifier
            ? listener_.start(*state, kListenerTimeout,
                              [this, attempt](std::optional<GoogleRedirectListener::Query> query) {
                                  handleCallback(attempt, std::move(query));
                              })
            : std::optional<QString>(QString());
    if (refused) {
        const bool inUse = listener_.portInUse();
        // A re-sign-in that can't listen must not leave the earlier one looking alive.
        listener_.stop();
        pending_.reset();
        endSignIn(inUse ? BrowserLoginError::couldNotListen(
                              QStringLiteral("Google"), listener_.requestedPort(), true, *refused,
                              BrowserLoginError::closeTheOtherProgram())
                              .message
                        : kCouldNotStart);
        return;
    }
    // The redirect address is kept because OAuth wants the token request to repeat exactly the one
    // given to the login page.
    pending_ = Pending{*state, *verifier, listenedRedirectUri()};
    setSigningIn(true);
    const QPointer<GoogleSignIn> self(this);
    // This can run long after signIn() has returned, so it first checks that the object still
    // exists and that the same sign-in is still under way. The failure is set after
    // cancelSignIn(), which ends the attempt without giving a reason.
    const auto noBrowser = [self, attempt] {
        if (self && attempt == self->attempt_ && self->signingIn_) {
            self->cancelSignIn();
            self->setFailure(BrowserLoginError::browserDidNotOpen().message);
        }
    };
    // False means the browser could not be started right away, so the listener and the pending
    // state are taken down here; noBrowser covers a failure noticed later.
    if (!context_.workspace.openUrlAndWatch(
            authorizeUrl(Pkce::codeChallenge(*verifier), *state, pending_->redirectUri),
            noBrowser)) {
        listener_.stop();
        pending_.reset();
        endSignIn(BrowserLoginError::browserDidNotOpen().message);
    }
}

// Raising attempt_ makes a token exchange already under way drop its result when it resumes.
// Stored credentials and the failure text are left alone.
void GoogleSignIn::cancelSignIn() {
    ++attempt_;
    listener_.stop();
    pending_.reset();
    setSigningIn(false);
}

QCoro::Task<> GoogleSignIn::handleCallback(quint64 attempt,
                                           std::optional<GoogleRedirectListener::Query> query) {
    // A newer sign-in, or a sign-out, has taken over.
    if (attempt != attempt_) {
        co_return;
    }
    // No query at all is the listener's time-out, unlike an empty one, which falls under the
    // mismatch below.
    if (!query) {
        pending_.reset();
        endSignIn(kTimedOut);
        co_return;
    }
    const GoogleRedirectListener::Query& items = *query;
    const QString stateKey = QStringLiteral("state");
    if (!pending_ || items.isEmpty() || !items.contains(stateKey) ||
        items.value(stateKey) != pending_->state) {
        endSignIn(kMismatch);
        co_return;
    }
    // Taking the value out makes its state and verifier good for a single redirect. The local copy
    // is also needed because a new sign-in or a sign-out can reset pending_ during the waits
    // below.
    const Pending pending = *std::exchange(pending_, std::nullopt);
    // The state has matched by now, so this is Google's own answer: an error, or no code, is shown
    // as a cancelled sign-in.
    if (items.contains(QStringLiteral("error")) || !items.contains(QStringLiteral("code"))) {
        endSignIn(kCancelled);
        co_return;
    }
    const std::optional<TokenAnswer> token = co_await whileAlive(
        this, requestToken(
                  {
                      {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                      {QStringLiteral("client_id"), settings_.clientId},
                      {QStringLiteral("redirect_uri"), pending.redirectUri},
                      {QStringLiteral("code"), items.value(QStringLiteral("code"))},
                      {QStringLiteral("code_verifier"), pending.verifier},
                  },
                  std::nullopt));
    // attempt_ is compared again after each wait, since a cancel, a sign-out or a new sign-in may
    // have run in the meantime. The coroutine then leaves without touching the state that now
    // belongs to someone else.
    if (!token || attempt != attempt_) {
        co_return;
    }
    if (!token->credentials) {
        endSignIn(token->failure);
        co_return;
    }
    {
        // The turn is held until the end of this block, so no other queued write or removal can
        // come between saving the item and adopting the credentials.
        const std::optional<AsyncQueue::Turn> turn = co_await whileAlive(this, writes_.next());
        if (!turn || attempt != attempt_) {
            co_return;
        }
        const std::optional<bool> saved = co_await whileAlive(
            this, context_.secrets.write(kService, kAccount, token->credentials->toJson()));
        // A sign-out meanwhile queued its removal behind this write, so the item goes again.
        if (!saved || attempt != attempt_) {
            co_return;
        }
        if (!*saved) {
            endSignIn(kSaveFailed);
            co_return;
        }
        // A keyring read or a token refresh begun under the earlier sign-in now finds another
        // generation and can't put its older tokens over these.
        ++generation_;
        loaded_ = true;
        setCredentials(token->credentials);
    }
    // By now the block above has given back its turn and the new credentials are in place for
    // whoever reacts to the signal.
    context_.alert.bringToFront();
    emit antigravityGoogleChanged();
    setSigningIn(false);
}

// The fields and the existing credentials are taken by value because the coroutine still needs
// them after its first wait. `existing` is set only for a refresh and changes how the answer is
// read.
QCoro::Task<GoogleSignIn::TokenAnswer> GoogleSignIn::requestToken(
    QMap<QString, QString> fields, std::optional<GoogleCredentials> existing) {
    fields.insert(QStringLiteral("client_secret"), settings_.clientSecret);
    QNetworkRequest request(ServiceAddresses(context_.env.defaults)
                                .url(Service::googleOAuth, QStringLiteral("/token")));
    turnCookiesOff(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    const std::optional<HttpResponse> response = co_await whileAlive(
        this, httpFetch(context_.env.network, request, context_.env.clock,
                        HttpFetchOptions{"POST", formURLEncoded(fields), 15, kLargestAnswer}));
    if (!response) {
        co_return TokenAnswer{};
    }
    co_return parseTokenResponse(*response, existing);
}

GoogleSignIn::TokenAnswer GoogleSignIn::parseTokenResponse(
    const HttpResponse& response, const std::optional<GoogleCredentials>& existing) const {
    // An answer that never arrived whole says nothing about the tokens, so `refused` stays false
    // and a stored sign-in survives a bad connection.
    switch (response.outcome) {
        case HttpResponse::Outcome::timedOut:
            return {std::nullopt, QStringLiteral("The request timed out."), false};
        case HttpResponse::Outcome::transportError:
            return {std::nullopt, response.errorText, false};
        case HttpResponse::Outcome::tooLarge:
            return {std::nullopt, tokenFailureText(0), false};
        case HttpResponse::Outcome::answered:
            break;
    }
    const int status = response.status;
    // During a refresh, 400 or 401 is taken to mean that Google no longer accepts the refresh
    // token, and `refused` lets fetchNow() sign out. During a first sign-in the same status is an
    // ordinary failure, with a text such as "Google couldn't finish sign-in (400). Try again."
    if (existing && (status == 400 || status == 401)) {
        return {std::nullopt, kExpired, true};
    }
    const TokenAnswer unusable{std::nullopt, tokenFailureText(status), false};
    if (status != 200) {
        return unusable;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return {std::nullopt, kNotJson, false};
    }
    // JSON that is valid but not an object, such as an array, gives an empty object here and so
    // fails the checks below as unusable.
    const QJsonObject answer = document.object();
    const QJsonValue access = answer.value(QLatin1String("access_token"));
    const QJsonValue expiresIn = answer.value(QLatin1String("expires_in"));
    // The access token goes out as a header: one that can't be sent is no token.
    if (!access.isString() || !isHeaderSafe(access.toString()) || !expiresIn.isDouble() ||
        !(expiresIn.toDouble() > 0)) {
        return unusable;
    }
    // An "expires_in" of 3600 received at 12:00 gives an expiry of 13:00; anything above
    // 31,622,400 seconds (366 days) is cut to that.
    GoogleCredentials credentials{
        access.toString(), std::nullopt,
        secondsFrom(context_.env.clock.now(), std::min(expiresIn.toDouble(), kLongestLifetime))};
    // OAuth lets the answer to a refresh leave out the refresh token, which means the old one
    // stays valid. Without carrying it over, the next expiry would find none and sign the user
    // out.
    const QJsonValue refresh = answer.value(QLatin1String("refresh_token"));
    if (refresh.isString() && !refresh.toString().isEmpty()) {
        credentials.refresh = refresh.toString();
    } else if (existing) {
        credentials.refresh = existing->refresh;
    }
    return {credentials, {}, false};
}

// Forgets the sign-in in memory at once and leaves the keyring removal to finish on its own. Both
// counters go up first, so a sign-in, a read or a fetch that is still waiting finds itself out of
// date when it resumes.
void GoogleSignIn::signOut() {
    ++attempt_;
    ++generation_;
    listener_.stop();
    pending_.reset();
    setSigningIn(false);
    // The turn is requested during this call, not later inside the coroutine, so the removal keeps
    // its place ahead of the write of any sign-in started afterwards.
    removeStored(writes_.next(), context_.secrets);
    cached_.reset();
    nextFetch_ = DateCoding::distantPast();
    // The next fetchQuota() then starts a fetch of its own rather than joining one made for the
    // old sign-in.
    fetching_.reset();
    setFailure({});
    // Counts as loaded although nothing is stored in memory: otherwise loadStored() could read the
    // old item back before its removal has run.
    loaded_ = true;
    setCredentials(std::nullopt);
}

// Works only with its parameters and static names, so it doesn't need the GoogleSignIn object
// after it has started, but the store must outlive it. `held` looks unused, yet it keeps the turn
// until the removal is done.
QCoro::Task<> GoogleSignIn::removeStored(AsyncQueue::Next turn, SecretStore& secrets) {
    const AsyncQueue::Turn held = co_await std::move(turn);
    co_await secrets.remove(kService, kAccount);
}

QCoro::Task<AntigravityGoogle::Quota> GoogleSignIn::fetchQuota() {
    // Until nextFetch_ has passed, the last good quota is returned without any network call. After
    // that, callers that arrive together share one fetchNow() through fetching_.
    if (cached_ && context_.env.clock.now() < nextFetch_) {
        co_return *cached_;
    }
    co_return co_await joinOrRun(this, fetching_, [this] { return fetchNow(); });
}

// Runs in a fixed order: load the stored tokens, refresh them if they are about to expire, ask for
// the project and plan, then ask for the quota. After each wait it returns gone() if the object no
// longer exists.
QCoro::Task<AntigravityGoogle::Quota> GoogleSignIn::fetchNow() {
    if (!co_await whileAlive(this, loadStored())) {
        co_return gone();
    }
    if (!credentials_) {
        co_return failed(GeminiError::notRunning());
    }
    const Environment& env = context_.env;
    const quint64 generation = generation_;
    // Whether this fetch still speaks for the stored sign-in.
    const auto current = [this, generation] {
        return generation == generation_;
    };
    // Works on a copy, because a sign-out or a new sign-in can replace credentials_ during any of
    // the waits below.
    GoogleCredentials credentials = *credentials_;
    // The margin makes a token that would soon run out count as expired already, so it doesn't
    // lapse between the calls below.
    if (credentials.expiry <= secondsFrom(env.clock.now(), kRefreshMargin)) {
        // An expired token without a refresh token can't be renewed, so the sign-in is dropped and
        // the user has to sign in again.
        if (!credentials.refresh) {
            signOut();
            co_return failed(GeminiError::notRunning());
        }
        const std::optional<TokenAnswer> refreshed = co_await whileAlive(
            this, requestToken(
                      {
                          {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                          {QStringLiteral("client_id"), settings_.clientId},
                          {QStringLiteral("refresh_token"), *credentials.refresh},
                      },
                      credentials));
        if (!refreshed) {
            co_return gone();
        }
        if (!refreshed->credentials) {
            // Signs out only when Google refused the tokens and they are still the stored ones. A
            // time-out keeps the sign-in for the next fetch, and a refusal of replaced tokens must
            // not remove their successor.
            if (refreshed->refused && current()) {
                signOut();
            }
            co_return failed(ReadError::other(refreshed->failure));
        }
        credentials = *refreshed->credentials;
        const std::optional<AsyncQueue::Turn> turn = co_await whileAlive(this, writes_.next());
        if (!turn) {
            co_return gone();
        }
        // After a sign-out or a new sign-in, writing here would bring the old tokens back into the
        // keyring. The fetch then skips the save and goes on with its own token.
        if (current()) {
            const std::optional<bool> saved = co_await whileAlive(
                this, context_.secrets.write(kService, kAccount, credentials.toJson()));
            if (!saved) {
                co_return gone();
            }
            // credentials_ still holds the old tokens at this point, so the next fetch tries the
            // refresh again.
            if (!*saved) {
                co_return failed(ReadError::other(kSaveFailed));
            }
            // Checked a second time because the sign-in can also change during the write. The
            // plain assignment is enough: one set of credentials replaces another, so there is no
            // change of connection to announce.
            if (current()) {
                credentials_ = credentials;
            }
        }
    }

    // Holds references to locals of this coroutine, so it must not be kept beyond it. A rate limit
    // met with replaced tokens doesn't delay the fetches of the new sign-in.
    const auto backOffAfter = [this, &env, &current](const CloudCode::Answer& answer) {
        if (answer.rateLimited && current()) {
            nextFetch_ = secondsFrom(env.clock.now(), kRateLimitBackOff);
        }
    };
    const std::optional<CloudCode::Answer> load = co_await whileAlive(
        this, CloudCode::call(env, CloudCode::kLoadCodeAssist, CloudCode::loadCodeAssistBody(),
                              credentials.access));
    if (!load) {
        co_return gone();
    }
    backOffAfter(*load);
    // A failed load answer doesn't end the fetch: it becomes an empty object, and the quota is
    // still asked for below.
    const QJsonObject loadAnswer = load->object.value_or(QJsonObject());
    const std::optional<QString> project = CloudCode::project(loadAnswer);

    const std::optional<CloudCode::Answer> plain =
        co_await whileAlive(this, CloudCode::call(env, CloudCode::kRetrieveUserQuotaSummary,
                                                  QJsonObject(), credentials.access));
    if (!plain) {
        co_return gone();
    }
    backOffAfter(*plain);
    // Stays empty when no project is known, which the code below treats as a second question that
    // was never asked.
    std::optional<CloudCode::Answer> scoped;
    if (project) {
        scoped = co_await whileAlive(
            this, CloudCode::call(env, CloudCode::kRetrieveUserQuotaSummary,
                                  QJsonObject{{QStringLiteral("project"), *project}},
                                  credentials.access));
        if (!scoped) {
            co_return gone();
        }
        backOffAfter(*scoped);
    }
    // An answer that is missing or carries no object counts as no bars, so chooseBars() always
    // gets two lists.
    const auto barsOf = [](const std::optional<CloudCode::Answer>& answer) {
        return answer && answer->object ? parseCloudQuota(*answer->object) : QList<LimitBar>();
    };
    const QList<LimitBar> bars = CloudCode::chooseBars(barsOf(plain), barsOf(scoped));
    if (bars.isEmpty()) {
        // One object from either call is enough to count as answered; having no bars in spite of
        // that means the content wasn't understood.
        const bool answered = plain->object || (scoped && scoped->object);
        if (!answered) {
            // Nothing came back at all: say why, rather than blaming a changed service.
            co_return failed(scoped ? scoped->failure : plain->failure);
        }
        co_return failed(GeminiError::badResponse());
    }
    const Quota quota{bars, CloudCode::plan(loadAnswer), std::nullopt};
    // The caller gets this quota even if the sign-in changed meanwhile, but it is kept for reuse
    // only when it still belongs to the stored one.
    if (current()) {
        cached_ = quota;
        nextFetch_ = secondsFrom(env.clock.now(), kReuseAfterSuccess);
    }
    co_return quota;
}
