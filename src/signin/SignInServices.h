#pragma once

#include "model/LimitsResult.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The application's own sign-ins, as the store and readers use them. All on the main thread.
class SignInServices {
public:
    virtual ~SignInServices() = default;

    // Reads the stored sign-ins from the keyring, once; the read path awaits it before asking
    // hasClaudeLogin or hasCodexLogin. A keyring that can't be read now (locked, not started)
    // is read again at the next call, and meanwhile nothing counts as stored.
    // Services that keep nothing in the keyring have nothing to read.
    virtual QCoro::Task<> loadStoredLogins() { co_return; }

    // Claude browser sign-in.
    virtual bool hasClaudeLogin() = 0;
    // Fails with kind notLoggedIn when none is stored or the server rejects it.
    virtual QCoro::Task<LimitsResult> fetchClaudeLoginLimits() = 0;
    virtual void signOutClaudeLogin() = 0;
    virtual std::optional<QDateTime> claudeLoginFetchedAt() const = 0;

    // ChatGPT browser sign-in (tool "codex").
    virtual bool hasCodexLogin() = 0;
    virtual QCoro::Task<LimitsResult> fetchCodexLoginLimits() = 0;
    virtual void signOutCodexLogin() = 0;
    virtual std::optional<QDateTime> codexLoginFetchedAt() const = 0;

    // Starts the tool's sign-in; `completion` runs on the main thread when it has finished.
    // A start while the tool's sign-in waits begins it afresh.
    virtual void startBrowserLogin(const QString& toolId, std::function<void()> completion) = 0;
    // Whether the tool's sign-in waits for the browser now.
    virtual bool isSignInWaiting(const QString& toolId) const {
        (void)toolId;
        return false;
    }
    // Ends that wait without a word; the next start begins afresh.
    virtual void cancelSignIn(const QString& toolId) { (void)toolId; }
    // Whether a start opens the website's own login window in the application rather than the
    // browser (a build without the tool's browser client).
    virtual bool opensInAppWindow(const QString& toolId) const {
        (void)toolId;
        return false;
    }
};
