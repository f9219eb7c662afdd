#pragma once

#include "model/LimitBar.h"
#include "model/LimitsResult.h"
#include "model/ReadError.h"
#include "model/ServiceAddresses.h"
#include "platform/HttpFetch.h"
#include "platform/SharedFlight.h"
#include "signin/AsyncQueue.h"
#include "signin/LoopbackListener.h"
#include "signin/OAuthLogin.h"
#include "signin/OAuthLoginKeyring.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DownloadedReaders;
class LoginFailureAlert;
class SecretStore;
class Workspace;
struct Environment;

// One tool's browser sign-in (OAuth with PKCE through a loopback redirect) and the usage
// requests made with it. ClaudeSignIn and ChatGPTSignIn fill in what differs: addresses,
// request bodies, how answers read.
//
// The stored login lives in the Secret Service; this object keeps the in-memory copy, the last
// bars and the wait before the next request. Everything runs on the main thread (requests are
// asynchronous), so the state needs no lock. Rules that keep the sign-in safe:
// - One fetch at a time: a fetch that starts while another runs joins it, so a rotating refresh
//   token is never spent twice.
// - A fetch writes its results back only while the login it started with is still current: a
//   sign-out or a new sign-in during the fetch wins.
// - A refreshed login whose save failed is saved again by later fetches.
// - Keyring writes of one tool take turns, in the order they were asked for.
// - Only "no such item" reads as signed out; a locked or absent keyring is read again later,
//   never with a prompt.
// - The object may go (the application quits) while a request, a keyring call or a wait is
//   pending: what was under way then ends without touching it, a fetch with a failure; a
//   sign-out's removal from the keyring still happens. Subclasses ask through postForToken and
//   getUsage, and return a failure they bring at once.
class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    struct Context {
        const Environment& env;
        SecretStore& secrets;
        Workspace& workspace;
        LoginFailureAlert& alert;
        // May override how the usage answers are read.
        const DownloadedReaders& downloaded;
    };

    static constexpr double kListenerTimeout = 600;
    static constexpr double kRefreshMargin = 60;
    static constexpr double kReuseAfterSuccess = 20;

    // `name` is the provider's as the failure texts say it ("ChatGPT"); `clientId` empty: the
    // build has none and every start says so.
    BrowserSignIn(QString toolId, QString name, QString clientId, quint16 port, QString path,
                  Context context, QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Starts a sign-in in the browser. Returns at once; `completion` runs once, on the main
    // thread, after the login has been stored; a failure shows the login-failure alert with the
    // same completion; a sign-in replaced by a newer one (or cancelled) ends without either.
    void start(std::function<void()> completion);
    // Ends the sign-in under way without a word; the port is free again at once.
    void cancel();
    // From a start until that sign-in has ended (stored, failed, replaced or cancelled).
    bool isWaiting() const { return waiting_; }
    // Whether the build has a client for this sign-in; without one, start() only says so.
    bool isConfigured() const { return !clientId_.isEmpty(); }

    // Reads the stored login once (joining a read under way). Until a read succeeds, hasLogin()
    // is false and the next call reads again.
    QCoro::Task<> loadStored();
    bool hasLogin() const { return login_.has_value(); }
    QCoro::Task<LimitsResult> fetchLimits();
    void signOut();
    std::optional<QDateTime> fetchedAt() const { return fetchedAt_; }

    const QString& toolId() const { return toolId_; }
    LoopbackListener& listener() { return listener_; }
    // "http://localhost:<port><path>" of the latest start, with the port listened on.
    QString redirectUri() const;

protected:
    struct TokenAnswer {
        std::optional<OAuthLogin> login;
        ReadError error;  // notLoggedIn: a refresh token the server refused
    };
    struct UsageAnswer {
        enum class Outcome { bars, refused, rateLimited, failed };
        Outcome outcome = Outcome::failed;
        QList<LimitBar> bars;
        double wait = 0;              // rateLimited: seconds
        ReadError error;              // its text, for every outcome but bars
        std::optional<QString> plan;  // see LimitsResult::plan
    };

    const Environment& env() const { return context_.env; }
    const DownloadedReaders& downloaded() const { return context_.downloaded; }
    ServiceAddresses addresses() const;

    const QString& clientId() const { return clientId_; }
    // The alert's text when the sign-in can't even start for want of secure random bytes.
    virtual QString startFailureText(const QString& reason) const = 0;
    // What to do when another program holds the redirect port.
    virtual QString portTakenHint() const { return BrowserLoginError::closeTheOtherProgram(); }
    virtual QUrl authorizeUrl(const QString& challenge, const QString& state) const = 0;
    virtual QMap<QString, QString> codeFields(const QString& code, const QString& verifier,
                                              const QString& state) const = 0;
    virtual QMap<QString, QString> refreshFields(const OAuthLogin& login) const = 0;
    virtual QCoro::Task<TokenAnswer> requestToken(QMap<QString, QString> fields,
                                                  std::optional<OAuthLogin> previous) = 0;
    virtual QCoro::Task<UsageAnswer> requestUsage(OAuthLogin login) = 0;
    // Whether a refused usage request is worth one refresh and one more try.
    virtual bool retriesRefusedUsage() const = 0;
    // How long nothing is asked after a 429 that asked for `wait`.
    virtual double backOffSeconds(double wait) const = 0;
    // Said when there is no stored login.
    virtual QString notLoggedInText() const = 0;

    // The address with the query items in the given order; values keep ":" and "/" as they are.
    static QUrl withQuery(QUrl url, const QList<QPair<QString, QString>>& items);
    // Why a request brought no HTTP answer ("The request timed out.", the network's words);
    // empty when it was answered or too large.
    static QString transportFailureText(const HttpResponse& response);
    // A 200 answer that is not JSON at all, in words a person can read.
    static QString notJsonText();
    // "expires_in" in seconds, or `fallback` when it is missing, not a number, not positive or
    // more than a year.
    static double tokenLifetime(const QJsonValue& expiresIn, double fallback);
    static QDateTime secondsFrom(const QDateTime& date, double seconds);

    // Token and usage answers are small; anything larger is not one.
    static constexpr qint64 kLargestAnswer = 1024 * 1024;

    // Where the providers' token answers read differently.
    struct TokenRules {
        double defaultLifetime;  // seconds, for a missing or nonsense "expires_in"
        // A body that is no JSON at all: the parser's words, rather than tokenFailure's.
        bool saysNotJson;
    };
    struct TokenReply {
        std::optional<TokenAnswer> failure;  // set when the answer brings no usable login
        QJsonObject answer;
        OAuthLogin login;  // without account and plan
    };
    // Posts `body` for a token and reads what every provider answers alike: no answer at all; a
    // refused refresh (400 or 401 while `previous` is set: signed out); another status than 200;
    // a body that is not a JSON object; tokens that can't go into a header. A refresh token the
    // answer leaves out is the previous one. When the sign-in has gone before the answer came,
    // the reply is a failure too: a subclass returns it at once, touching nothing of itself.
    QCoro::Task<TokenReply> postForToken(QNetworkRequest request, QByteArray body,
                                         std::optional<OAuthLogin> previous, TokenRules rules);
    // "ChatGPT couldn't complete sign-in (500). Try again."
    TokenAnswer tokenFailure(int status) const;

    // A usage request's failures, in the provider's words.
    struct UsageTexts {
        QList<int> refused;   // the statuses that mean the login is no longer good
        QString badResponse;  // an answer too large to be one
        std::function<QString(int status)> http;  // another status, or 200 without an object
        // The wait in seconds and the text for a 429 answer.
        std::function<std::pair<double, QString>(const HttpResponse&)> rateLimited;
    };
    struct UsageReply {
        std::optional<UsageAnswer> failure;
        QJsonObject answer;
    };
    // Gets the usage and reads what every provider answers alike, up to the JSON object. As for
    // postForToken, a sign-in gone before the answer came gets a failure.
    QCoro::Task<UsageReply> getUsage(QNetworkRequest request, UsageTexts texts);

signals:
    void waitingChanged();

private:
    QCoro::Task<> finish(quint64 attempt, LoopbackListener::Result result, QString state,
                         QString verifier, std::function<void()> completion);
    // Ends the sign-in under way with the login-failure alert.
    void fail(const QString& text, std::function<void()> completion);
    void setWaiting(bool waiting);
    QCoro::Task<bool> readStored();
    QCoro::Task<LimitsResult> fetchNow();
    // What a fetch of `generation` returns when it fails.
    LimitsResult fetchFailure(ReadError error, quint64 generation) const;
    // Refreshes `login` for a fetch of `generation`: nothing once `login` is the new one, else
    // what the fetch returns (a failure also when the sign-in has gone).
    QCoro::Task<std::optional<LimitsResult>> refreshForFetch(OAuthLogin& login, quint64 generation);
    QCoro::Task<TokenAnswer> refresh(OAuthLogin login, quint64 generation);
    QCoro::Task<> saveAgain(quint64 generation);
    // Static: a sign-out's removal is owed even when this object has gone by the time its turn
    // comes.
    static QCoro::Task<> removeStored(AsyncQueue::Next turn, OAuthLoginKeyring keyring,
                                      QString toolId);

    QString toolId_;
    QString name_;
    QString clientId_;
    QString path_;
    QString redirectUri_;
    Context context_;
    OAuthLoginKeyring keyring_;
    LoopbackListener listener_;
    AsyncQueue writes_;

    std::optional<OAuthLogin> login_;
    bool loaded_ = false;
    bool unsaved_ = false;  // login_ is newer than the stored item
    std::optional<QList<LimitBar>> bars_;
    std::optional<QDateTime> fetchedAt_;
    QDateTime nextAllowed_;
    // Changes whenever the login is replaced from outside a fetch (sign-in, sign-out).
    quint64 generation_ = 0;
    quint64 attempt_ = 0;  // sign-ins started (and cancelled)
    bool waiting_ = false;
    std::shared_ptr<SharedFlight<bool>> loading_;
    std::shared_ptr<SharedFlight<LimitsResult>> fetching_;
};
