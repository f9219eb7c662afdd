#pragma once

#include "platform/web/OneShot.h"
#include "platform/web/ScriptBridge.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

class LoadDeadline;
class WebProfile;
class QWebEnginePage;

// A web page that is never shown, holding one website's home page with the user's sign-in, in
// which the readers run their scripts. The page itself (about 100 MiB with its renderer) is made
// only when something must be loaded into it, and kept until close(). Main thread only.
class HiddenPage : public QObject {
    Q_OBJECT
public:
    // How long a caller waits for the page, and after how long a load that has not finished
    // counts as stale and is started again.
    static constexpr double kLoadWait = 15.0;
    // How long a script may take before it counts as failed.
    static constexpr double kScriptDeadline = 30.0;

    HiddenPage(WebProfile& profile, QUrl home, QObject* parent = nullptr);
    // Ends every wait on the page there and then, as close() does: whoever waits resumes inside
    // this destructor, so it must not touch the page's owner without checking that it is there.
    ~HiddenPage() override;

    const QUrl& home() const { return home_; }
    bool exists() const { return page_ != nullptr; }
    bool loaded() const { return loaded_; }
    // Whether a load is under way (it ends by itself, by failing, or by its time-out).
    bool loading() const;
    // The page's current address; empty before any load.
    QUrl url() const;

    // Returns once the home page has loaded, a load failed, or after at most kLoadWait seconds;
    // starts a load when none is under way (or the last one is stale).
    QCoro::Task<> ensureLoaded();

    // Starts a fresh load of the home page and marks the page as not loaded. With `restartClock`
    // the load counts as just started for the staleness rule. A page that was never made is left
    // unmade: the next ensureLoaded() loads it anyway.
    void loadHome(bool restartClock);

    // Drops the page and with it its renderer; loads and scripts under way end as failed, at
    // once. The next ensureLoaded() makes a new page.
    void close();

    // Runs an injected script (the body of an async function) in the current document.
    QCoro::Task<ScriptOutcome> run(const QString& body);

private:
    void makePage();
    void resumeWaiters();
    void load();

    WebProfile& profile_;
    QUrl home_;
    QWebEnginePage* page_ = nullptr;
    ScriptBridge* bridge_ = nullptr;
    LoadDeadline* deadline_ = nullptr;
    bool loaded_ = false;
    QDateTime loadStarted_;  // invalid: never
    QList<SharedOneShot<bool>> waiters_;
};
