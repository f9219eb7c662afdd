#pragma once

#include "ScriptedCall.h"
#include "signin/SignInServices.h"

#include <QStringList>

// Nothing stored unless a test says so; fetches fail with "not logged in" by default. Calls that
// matter for ordering go to the shared log: "claudeLogin fetch" / "claudeLogin signOut",
// "codexLogin fetch" / "codexLogin signOut", "browserLogin <tool>".
class FakeSignIns final : public SignInServices {
public:
    FakeSignIns(Clock& clock, QStringList& log);

    bool hasClaudeLogin() override { return claudeStored; }
    QCoro::Task<LimitsResult> fetchClaudeLoginLimits() override;
    void signOutClaudeLogin() override;
    std::optional<QDateTime> claudeLoginFetchedAt() const override { return claudeFetchedAt; }

    bool hasCodexLogin() override { return codexStored; }
    QCoro::Task<LimitsResult> fetchCodexLoginLimits() override;
    void signOutCodexLogin() override;
    std::optional<QDateTime> codexLoginFetchedAt() const override { return codexFetchedAt; }

    void startBrowserLogin(const QString& toolId, std::function<void()> completion) override;

    bool claudeStored = false;
    bool codexStored = false;
    ScriptedCall<LimitsResult> claudeFetches;
    ScriptedCall<LimitsResult> codexFetches;
    std::optional<QDateTime> claudeFetchedAt;
    std::optional<QDateTime> codexFetchedAt;

private:
    QStringList& log_;
};
