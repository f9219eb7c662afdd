#pragma once

#include "platform/HttpFetch.h"
#include "signin/BrowserSignIn.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Cursor's own sign-in: its login page opens in the browser with a PKCE challenge and a random
// id, and Cursor's API is polled until that login has finished. The access token it hands out
// becomes the website's session cookie in the shared web profile, where the hidden Cursor reader
// finds it.
//
// One poll at a time: a new start silences the one before, which then neither stores nor says
// anything. The sign-in completes only once the profile has reported the cookie stored. The
// verifier travels in the poll's address; nothing here logs or shows it. Main thread only. When
// the object goes while a poll waits (the application quits), the poll ends without a word.
class CursorLogin : public QObject {
    Q_OBJECT
public:
    static constexpr double kPollWait = 2;
    static constexpr double kPollTime = 600;
    static constexpr double kRequestTimeout = 10;
    static constexpr double kDefaultLifetime = 30.0 * 24 * 3600;
    static const QString kCookieName;

    // Puts the cookie into the shared web profile; true once the profile has reported it.
    using StoreCookie = std::function<QCoro::Task<bool>(QNetworkCookie cookie)>;

    // The session cookie for a poll answer, or the failure text when there is none.
    struct Cookie {
        std::optional<QNetworkCookie> cookie;
        QString failure;
    };

    CursorLogin(BrowserSignIn::Context context, StoreCookie storeCookie, QObject* parent = nullptr);

    // Opens the login page and polls. `completion` runs once, after the cookie is stored; a
    // failure shows the login-failure alert for `toolId` with the same completion.
    void start(const QString& toolId, std::function<void()> completion);
    // Ends the poll under way without a word; it stops at its next turn.
    void cancel();
    // From a start until that sign-in has ended (stored, failed, replaced or cancelled).
    bool isWaiting() const { return waiting_; }

    // The session cookie, host-only (the profile ties it to the Cursor website it is stored
    // for): its value is the user id (from `authId`, else the token's "sub"; the part after the
    // last "|") and the token; it expires at the token's "exp", or 30 days after `now` without
    // one.
    static Cookie sessionCookie(const QString& accessToken, const std::optional<QString>& authId,
                                const QDateTime& now);

signals:
    void waitingChanged();

private:
    enum class Step { pollAgain, ended };

    QCoro::Task<> poll(quint64 attempt, QString toolId, QString requestId, QString verifier,
                       std::function<void()> completion);
    QCoro::Task<Step> finish(quint64 attempt, HttpResponse response, QString toolId,
                             std::function<void()> completion);
    // Ends the sign-in under way with the login-failure alert.
    void fail(const QString& text, const QString& toolId, std::function<void()> completion);
    void setWaiting(bool waiting);

    BrowserSignIn::Context context_;
    StoreCookie storeCookie_;
    quint64 attempt_ = 0;
    bool waiting_ = false;
};
