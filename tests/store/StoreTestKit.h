#pragma once

#include "TestEnvironment.h"
#include "model/LimitBar.h"
#include "model/ProviderReport.h"
#include "platform/PowerMonitor.h"
#include "readers/WebsiteReader.h"
#include "services/AlertService.h"
#include "services/Diagnostics.h"
#include "services/RemoteRules.h"
#include "services/UsageSync.h"
#include "NoSignIns.h"
#include "store/ToolReaders.h"
#include "store/UsageStore.h"

#include <QMap>
#include <QObject>

#include <memory>

// Neighbours of the store that have nothing to offer: every read fails at once with a short
// error, nothing is signed in, nothing is switched off. A refresh against them keeps whatever
// bars the reports hold, so tests of settings and selection see only what they put in.
class KitWebsite final : public WebsiteReader {
public:
    KitWebsite(QString toolId, QString site) : toolId_(std::move(toolId)), site_(std::move(site)) {}
    QString toolId() const override { return toolId_; }
    QString site() const override { return site_; }
    QCoro::Task<LimitsResult> fetch() override;
    void reload() override {}
    QCoro::Task<> logOut() override;
    std::optional<QDateTime> fetchedAt() const override { return std::nullopt; }
    void showLogin(std::function<void()>) override {}

private:
    QString toolId_;
    QString site_;
};

class KitReaders final : public ToolReaders {
public:
    KitReaders();
    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) override;
    std::optional<QDateTime> claudeOfficialFetchedAt() const override { return std::nullopt; }
    WebsiteReader& claudeWebsite() override { return *websites_.value(QStringLiteral("claude")); }
    WebsiteReader* website(const QString& toolId) override;
    QCoro::Task<QList<LimitBar>> fetchCodexLocal() override;
    QCoro::Task<LimitsResult> fetchAntigravity() override;

private:
    QMap<QString, std::shared_ptr<KitWebsite>> websites_;
};

class KitAlerts final : public AlertService {
public:
    void registerDefaults() override {}
    void applyAuthorization(bool) override {}
    void evaluate(const QList<ProviderReport>&) override {}
};

class KitDiagnostics final : public Diagnostics {
public:
    void record(const QString&, std::optional<FailureKind>) override {}
    QCoro::Task<> uploadIfDue(QSet<QString> connected) override;
};

class KitRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return {}; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;
};

class KitSync final : public UsageSync {
public:
    void writeUsage(const QList<SyncedUsage>&) override {}
    void reloadWidgets() override {}
    bool cloudConfigured() const override { return false; }
    QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) override;
};

class KitPower final : public PowerMonitor {
public:
    bool lowPowerMode() const override { return false; }
};

// A store over fakes in a private world (temporary HOME, FakeClock, settings files there).
// Make one per test function. The store is built by `open` and rebuilt by `restart`, which
// reopens the settings files in between as a new process would.
class StoreTestKit {
public:
    StoreTestKit();
    ~StoreTestKit();

    // Builds the store with Claude, Codex, Antigravity (when `antigravityInstalled`), Grok and
    // Cursor, none of which keeps logs.
    UsageStore& open(bool antigravityInstalled = false);
    // Destroys the store, reopens the settings files and builds a new store.
    UsageStore& restart(bool antigravityInstalled = false);
    UsageStore& store() { return *store_; }
    Defaults& defaults() { return *world.defaults; }

    // State that only a refresh would set.
    static void setReports(UsageStore& store, const QList<ProviderReport>& reports);
    static void setLimits(UsageStore& store, const QString& toolId, const QList<LimitBar>& bars,
                          const std::optional<QString>& error = std::nullopt);
    static void addHadNumbers(UsageStore& store, const QString& toolId);

    // A report with just an id, a name and bars, as a merge would leave it.
    static ProviderReport report(const QString& toolId, const QList<LimitBar>& bars = {});
    static LimitBar bar(const QString& id, double percent,
                        const std::optional<QDateTime>& resetsAt = std::nullopt,
                        const QString& label = QStringLiteral("Current session"));

    TestEnvironment world;
    KitReaders readers;
    NoSignIns signIn;  // nothing stored: sign-in fetches fail as not logged in
    KitAlerts alerts;
    KitDiagnostics diagnostics;
    KitRemoteRules remoteRules;
    KitSync sync;
    KitPower power;

private:
    std::unique_ptr<UsageStore> store_;
};
