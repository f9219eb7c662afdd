/*
 * Declares fakes that replace the store's services in tests. State that a test sets, such as
 * stored flags or switched-off tools, is returned by the overrides, while lists collect what the
 * store passed in. The fakes with a `log_` share one QStringList owned by the test, which must
 * outlive them.
 */
#pragma once

#include "FakePowerMonitor.h"
#include "ScriptedCall.h"
#include "services/AlertService.h"
#include "services/Diagnostics.h"
#include "services/RemoteRules.h"
#include "services/UsageSync.h"
#include "signin/SignInServices.h"

#include <QMap>
#include <QPair>
#include <QStringList>

// Fakes of the store's neighbours. Calls that matter for ordering are written to the shared
// log: "claudeLogin fetch" / "claudeLogin signOut", "codexLogin fetch" / "codexLogin signOut",
// "browserLogin <tool>", "alerts", "diagnostics upload".

// Nothing stored unless a test says so; fetches fail with "not logged in" by default.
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

    // Set directly by tests to choose what `hasClaudeLogin` answers. A fetch neither reads nor
    // changes it, so the answer has to be scripted separately in `claudeFetches`.
    bool claudeStored = false;
    bool codexStored = false;
    ScriptedCall<LimitsResult> claudeFetches;
    ScriptedCall<LimitsResult> codexFetches;
    // Fetches leave this alone: a test that needs a fetch time sets it, and signing out resets it.
    std::optional<QDateTime> claudeFetchedAt;
    std::optional<QDateTime> codexFetchedAt;

private:
    QStringList& log_;
};

class RecordingAlerts final : public AlertService {
public:
    explicit RecordingAlerts(QStringList& log) : log_(log) {}
    void registerDefaults() override {}
    void applyAuthorization(bool) override {}
    void evaluate(const QList<ProviderReport>& reports) override;

    // One entry per call, holding the full list of reports of that call.
    QList<QList<ProviderReport>> evaluated;

private:
    QStringList& log_;
};

class RecordingDiagnostics final : public Diagnostics {
public:
    using Outcome = QPair<QString, std::optional<FailureKind>>;
    explicit RecordingDiagnostics(QStringList& log) : log_(log) {}
    void record(const QString& toolId, std::optional<FailureKind> failure) override;
    QCoro::Task<> uploadIfDue(QSet<QString> connected) override;

    // "claude ok", "codex timeout", ... in call order.
    QStringList outcomes;
    // The connected tools passed to each upload, in call order. An upload is recorded on every
    // call, as the fake does not judge whether one is due.
    QList<QSet<QString>> uploads;

private:
    QStringList& log_;
};

class FakeRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return switchedOff; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;

    // Returned as it is by `off()`. `check` does not change it, so a test has to switch tools
    // itself.
    QSet<QString> switchedOff;
    // Messages by tool id. A tool without an entry gets a default text.
    QMap<QString, QString> messages;
    QList<bool> checks;  // the force flag of every check
};

class FakeUsageSync final : public UsageSync {
public:
    void writeUsage(const QList<SyncedUsage>& records) override { writes.append(records); }
    void reloadWidgets() override { ++reloads; }
    // Fixed to true, so the cloud counts as set up in every test using this fake.
    bool cloudConfigured() const override { return true; }
    QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) override;

    // Local writes and cloud uploads are kept apart, one entry per call, so a test can compare
    // what went where.
    QList<QList<SyncedUsage>> writes;
    QList<QList<SyncedUsage>> uploads;
    int reloads = 0;
};
