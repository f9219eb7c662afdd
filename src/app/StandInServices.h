#pragma once

// Minimal neighbours for the store until the real services are wired in: no sign-ins, no
// notifications beyond registering their defaults, no diagnostics, no remote rules.

#include "services/AlertService.h"
#include "services/Diagnostics.h"
#include "services/RemoteRules.h"
#include "signin/SignInServices.h"

class Defaults;

class StandInSignIns final : public SignInServices {
public:
    bool hasClaudeLogin() override { return false; }
    QCoro::Task<LimitsResult> fetchClaudeLoginLimits() override;
    void signOutClaudeLogin() override {}
    std::optional<QDateTime> claudeLoginFetchedAt() const override { return std::nullopt; }
    bool hasCodexLogin() override { return false; }
    QCoro::Task<LimitsResult> fetchCodexLoginLimits() override;
    void signOutCodexLogin() override {}
    std::optional<QDateTime> codexLoginFetchedAt() const override { return std::nullopt; }
    void startBrowserLogin(const QString&, std::function<void()>) override {}
};

class StandInAlerts final : public AlertService {
public:
    explicit StandInAlerts(Defaults& defaults) : defaults_(defaults) {}
    // Writes true for each alert switch that has no value yet.
    void registerDefaults() override;
    void applyAuthorization(bool granted) override { granted_ = granted; }
    void evaluate(const QList<ProviderReport>&) override {}

    std::optional<bool> granted() const { return granted_; }

private:
    Defaults& defaults_;
    std::optional<bool> granted_;
};

class StandInDiagnostics final : public Diagnostics {
public:
    void record(const QString&, std::optional<FailureKind>) override {}
    QCoro::Task<> uploadIfDue(QSet<QString>) override;
};

class StandInRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return {}; }
    QCoro::Task<> check(bool) override;
    QString message(const QString& toolId) const override;
};
