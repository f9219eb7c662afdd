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
    virtual void startBrowserLogin(const QString& toolId, std::function<void()> completion) = 0;
};
