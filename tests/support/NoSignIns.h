#pragma once

#include "signin/SignInServices.h"

// Sign-in services with nothing ever stored, for tests of the store and start-up: every tool is
// read from its hidden website page, and signing in means the login window of that page (or,
// with none, finishing at once).
class NoSignIns final : public SignInServices {
public:
    // Opens the tool's website login window and arranges for `completion` to run once the user
    // has logged in there; answers false when the tool has no such window.
    using LoginWindowOpener =
        std::function<bool(const QString& toolId, std::function<void()> completion)>;

    explicit NoSignIns(LoginWindowOpener openLoginWindow = {});

    bool hasClaudeLogin() override { return false; }
    QCoro::Task<LimitsResult> fetchClaudeLoginLimits() override;
    void signOutClaudeLogin() override {}
    std::optional<QDateTime> claudeLoginFetchedAt() const override { return std::nullopt; }

    bool hasCodexLogin() override { return false; }
    QCoro::Task<LimitsResult> fetchCodexLoginLimits() override;
    void signOutCodexLogin() override {}
    std::optional<QDateTime> codexLoginFetchedAt() const override { return std::nullopt; }

    // Opens the website login window; without one there is nothing to wait for, so the
    // completion runs at once.
    void startBrowserLogin(const QString& toolId, std::function<void()> completion) override;

private:
    LoginWindowOpener openLoginWindow_;
};
