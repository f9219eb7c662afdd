#pragma once

#include "StoreFakes.h"
#include "TestEnvironment.h"
#include "model/LimitBar.h"
#include "model/ProviderReport.h"
#include "store/UsageStore.h"

#include <memory>

// A store over fakes in a private world (temporary HOME, FakeClock, settings files there) whose
// neighbours have nothing to offer: every read fails at once with a short error, nothing is
// signed in, nothing is switched off. A refresh against them keeps whatever bars the reports
// hold, so tests of settings and selection see only what they put in.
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
    static void setNeedsLogin(UsageStore& store, const QString& toolId);
    static void setSyncStatus(UsageStore& store, const std::optional<QString>& status);
    static void setLastErrors(UsageStore& store, const QMap<QString, QString>& errors);
    static void setVia(UsageStore& store, const QString& toolId, const QString& via);
    static void setLastChecked(UsageStore& store, const QDateTime& checked);

    // A report with just an id, a name and bars, as a merge would leave it.
    static ProviderReport report(const QString& toolId, const QList<LimitBar>& bars = {});
    static LimitBar bar(const QString& id, double percent,
                        const std::optional<QDateTime>& resetsAt = std::nullopt,
                        const QString& label = QStringLiteral("Current session"));

    TestEnvironment world;
    StoreFakes fakes;

private:
    std::unique_ptr<UsageStore> store_;
};
