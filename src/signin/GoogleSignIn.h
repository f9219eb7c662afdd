#pragma once

#include "platform/HttpFetch.h"
#include "platform/SharedFlight.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "signin/AsyncQueue.h"
#include "signin/BrowserSignIn.h"
#include "signin/GoogleCredentials.h"
#include "signin/GoogleRedirectListener.h"

#include <QDateTime>
#include <QMap>
#include <QUrl>

#include <memory>
#include <optional>

// The application's own Google sign-in, there only to read Antigravity's quota from Google's
// Cloud Code service: a browser sign-in (OAuth with PKCE, redirected to 127.0.0.1:51123), the
// tokens in one keyring item, their refresh, and the quota fetch itself.
//
// Everything runs on the main thread. Rules that keep it sound:
// - Sign-out wins: a sign-in or a fetch that was under way when the user signed out (or signed
//   in anew) writes nothing back, so a signed-out account never comes back by itself.
// - One fetch at a time: a fetch that starts while another runs joins it, so there is one token
//   refresh at a time.
// - Keyring writes take turns, in the order they were asked for.
// - The client secret goes only into token requests; no token, secret or verifier is logged.
// - The object may go (the application quits) while a request, a keyring call or a wait is
//   pending: what was under way then ends without touching it, a fetch as if there were no
//   sign-in; a sign-out's removal from the keyring still happens.
class GoogleSignIn final : public AntigravityGoogle {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 51123;
    static constexpr double kListenerTimeout = 600;
    static constexpr double kRefreshMargin = 60;
    static constexpr double kReuseAfterSuccess = 20;
    static constexpr double kRateLimitBackOff = 300;
    static const QString kService;
    static const QString kAccount;

    // What the build (or a test) sets. `apisHost`: scheme and host of the API scope names.
    // `port` 0 takes any free port.
    struct Settings {
        QString clientId;
        QString clientSecret;
        QString apisHost;
        quint16 port = kPort;

        static Settings fromBuild();
    };

    // Starts reading the stored sign-in at once; loadStored() waits for that read.
    GoogleSignIn(BrowserSignIn::Context context, Settings settings, QObject* parent = nullptr);
    ~GoogleSignIn() override;

    bool connected() const override { return credentials_.has_value(); }
    bool signingIn() const override { return signingIn_; }
    QString failure() const override { return failure_; }

    QCoro::Task<> loadStored() override;
    void signIn() override;
    void cancelSignIn() override;
    void signOut() override;
    // The quota: the cached answer within 20 s of a success (and within 300 s of a 429 while
    // there is one), else a token refresh when due and the Cloud Code requests.
    QCoro::Task<Quota> fetchQuota() override;

    GoogleRedirectListener& listener() { return listener_; }

private:
    struct Pending {
        QString state;
        QString verifier;
        // As the authorisation request named it: the code exchange must name the same one.
        QString redirectUri;
    };
    struct TokenAnswer {
        std::optional<GoogleCredentials> credentials;
        QString failure;
        bool refused = false;  // a refresh Google turned down: the sign-in is over
    };

    bool configured() const;
    // "http://127.0.0.1:<port>/oauth2callback", with the port listened on now.
    QString listenedRedirectUri() const;
    QUrl authorizeUrl(const QString& challenge, const QString& state,
                      const QString& redirectUri) const;
    QCoro::Task<> handleCallback(quint64 attempt,
                                 std::optional<GoogleRedirectListener::Query> query);
    QCoro::Task<TokenAnswer> requestToken(QMap<QString, QString> fields,
                                          std::optional<GoogleCredentials> existing);
    TokenAnswer parseTokenResponse(const HttpResponse& response,
                                   const std::optional<GoogleCredentials>& existing) const;
    QCoro::Task<bool> readStored();
    QCoro::Task<Quota> fetchNow();
    // Static: a sign-out's removal is owed even when this object has gone by the time its turn
    // comes.
    static QCoro::Task<> removeStored(AsyncQueue::Next turn, SecretStore& secrets);

    // Ends the sign-in under way: `failure` (if any) first, then signingIn false.
    void endSignIn(const QString& failure);
    void setSigningIn(bool signingIn);
    void setFailure(const QString& failure);
    void setCredentials(std::optional<GoogleCredentials> credentials);

    BrowserSignIn::Context context_;
    Settings settings_;
    GoogleRedirectListener listener_;
    AsyncQueue writes_;

    std::optional<GoogleCredentials> credentials_;
    bool loaded_ = false;
    bool signingIn_ = false;
    QString failure_;
    std::optional<Pending> pending_;
    std::optional<Quota> cached_;
    QDateTime nextFetch_;
    // Changes whenever the stored sign-in is replaced from outside a fetch (sign-in, sign-out).
    quint64 generation_ = 0;
    // Changes with every start of a sign-in and every sign-out.
    quint64 attempt_ = 0;
    std::shared_ptr<SharedFlight<bool>> loading_;
    std::shared_ptr<SharedFlight<Quota>> fetching_;
};
