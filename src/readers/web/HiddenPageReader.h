#pragma once

#include "platform/web/HiddenPage.h"
#include "readers/WebsiteReader.h"
#include "readers/web/LoginWindow.h"
#include "readers/web/WebUsageError.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class WebProfile;

// What every website reader does alike: the hidden page with its load waits, the script run,
// the answer's error member, the cache with its call limits, the log-out and the login window.
// The readers differ in how a good answer becomes bars, in their sign-in cookie test and in which
// cookies are theirs. Main thread only.
class HiddenPageReader : public QObject, public WebsiteReader {
    Q_OBJECT
public:
    // Cached bars are returned without asking the site this long after a success...
    static constexpr double kWaitAfterSuccess = 20.0;
    // ...and this long after the site asked us to wait.
    static constexpr double kWaitAfterRate = 300.0;
    // How long storing a sign-in cookie may take before it counts as failed.
    static constexpr double kCookieWait = 10.0;

    ~HiddenPageReader() override;

    QString toolId() const override { return toolId_; }
    QString site() const override { return site_; }
    QCoro::Task<LimitsResult> fetch() override;
    // Starts a fresh load of the home page and lifts the call limit; keeps the cached bars.
    void reload() override;
    // Forgets the cached bars and times and reloads the home page.
    void reset();
    // Removes the site's cookies, forgets the cached bars and times, and drops the page (and a
    // login window that is not on screen).
    QCoro::Task<> logOut() override;
    std::optional<QDateTime> fetchedAt() const override { return fetchedAt_; }
    void showLogin(std::function<void()> onLoggedIn) override;
    // For the site of the home page; waits at most kCookieWait seconds.
    QCoro::Task<bool> storeSessionCookie(QNetworkCookie cookie) override;

    // Returns when the home page has loaded, a load failed, or after at most 15 seconds.
    QCoro::Task<> ensureLoaded() { return page_.ensureLoaded(); }

    const HiddenPage& page() const { return page_; }
    LoginWindow* loginWindow() const { return loginWindow_; }
    const std::optional<QList<LimitBar>>& lastBars() const { return lastBars_; }

protected:
    HiddenPageReader(WebProfile& profile, QString toolId, QString site, QUrl home, QObject* parent);

    WebProfile& profile() const { return profile_; }
    Clock& clock() const;
    WebUsageError error(WebUsageError::Kind kind, int status = 0) const;

    virtual QString script() const = 0;
    // Whether the reader may ask the site at all; a false answer reads as not logged in. By
    // default only when the record holds a live cookie with a value for the site: without one
    // there is no sign-in to use, and asking would start the browser engine (two hundred
    // megabytes and more) for nothing.
    virtual bool mayAsk();
    // Turns an answer without an "error" member into bars, or says why it cannot.
    virtual LimitsResult readAnswer(const QJsonObject& answer, const QDateTime& now) = 0;
    // Whether a cookie of this domain belongs to the site (removed on log-out).
    virtual bool ownsCookieDomain(const QString& domain) const = 0;
    virtual LoginSetup loginSetup() const = 0;

private:
    void forget();
    LimitsResult interpret(const ScriptOutcome& outcome);
    void loginFinished();

    WebProfile& profile_;
    QString toolId_;
    QString site_;
    HiddenPage page_;
    std::optional<QList<LimitBar>> lastBars_;
    std::optional<QDateTime> fetchedAt_;
    QDateTime nextAllowed_;  // invalid: the distant past
    QPointer<LoginWindow> loginWindow_;
    // Gone once the reader's destruction has begun: the page then ends the reads still waiting
    // on it (a QPointer to the reader would still be set while its members go).
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};
