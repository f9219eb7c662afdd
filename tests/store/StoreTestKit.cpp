/*
 * Sets up a store over fakes, drives it in rounds, and writes directly into its private state for
 * tests that need a result without a refresh. The constructor chooses what the readers answer and
 * whether widget data goes to a real folder; `open`, `restart` and `start` then build the store
 * from that. Most setters change one field and call `notify`, so observers see the change as they
 * would after a merge.
 */
#include "StoreTestKit.h"

#include "model/ToolInfo.h"
#include "services/SharedContainer.h"
#include "store/RefreshSchedule.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThreadPool>

namespace {

const QString kOffline = QStringLiteral("You're offline");

}  // namespace

StoreTestKit::StoreTestKit(Options options)
    : clock(world.clock), fakes(world.clock), options_(options) {
    switch (options.reads) {
        case Reads::offline:
            fakes.readers.setDefaults(LimitsResult::failure(ReadError::other(kOffline)));
            // Comes after `setDefaults` so that it has the last word: this reader fails with the
            // kind noLogin, not with a plain error.
            fakes.readers.official.setDefault(
                LimitsResult::failure(ReadError{ReadError::Kind::noLogin, kOffline}));
            break;
        case Reads::nothing:
            fakes.readers.setDefaults(LimitsResult::success({}));
            break;
        case Reads::scripted:
            break;
    }
    fakes.sync.cloud = options.cloud;
    if (options.sharedFolder) {
        // No bus connection of this name is opened here, so the container gets one that is not
        // connected. While `container_` is null, `services` falls back to the recording sync.
        container_ = std::make_unique<SharedContainer>(world.env->appGroupFolder,
                                                       QDBusConnection(QStringLiteral("none")));
    }
}

StoreTestKit::~StoreTestKit() {
    store_.reset();
}

UsageStore& StoreTestKit::open(UsageStore::Providers providers) {
    // Assigning the new store alone would build it while the old one still lives, and both would
    // use the same fakes and settings for a moment.
    store_.reset();
    if (providers.isEmpty()) {
        providers = StoreFakes::toolsWithoutLogs(options_.antigravity);
    }
    store_ = std::make_unique<UsageStore>(*world.env, fakes.services(container_.get()), providers);
    return *store_;
}

UsageStore& StoreTestKit::restart(UsageStore::Providers providers) {
    // `open` also drops the old store, but only after the settings were reopened underneath it.
    store_.reset();
    world.reopenDefaults();
    return open(std::move(providers));
}

UsageStore& StoreTestKit::start(UsageStore::Providers providers) {
    open(std::move(providers));
    settle();
    clearRecords();
    // So that no throttle of the widget and cloud push has fired yet.
    UsageStore& s = *store_;
    s.claudeVia_.reset();
    s.sourceVia_.clear();
    s.fetchedAt_.clear();
    s.startPush();
    s.syncStatus_.reset();
    return s;
}

void StoreTestKit::settle() {
    // Each round lets one hop between the pool and the main thread happen; a refresh needs a few.
    for (int round = 0; round < 20; ++round) {
        // This waits without a time limit, so a test that holds a pool task back must not call
        // `settle` until it lets the task go.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        clock.runDue();
    }
}

void StoreTestKit::refreshAndSettle() {
    store_->refresh();
    settle();
}

void StoreTestKit::clearRecords() {
    fakes.clearRecords();
}

int StoreTestKit::scheduledRefreshes() const {
    return store_->schedule_->scheduledRefreshes();
}

void StoreTestKit::setReports(UsageStore& store, const QList<ProviderReport>& reports) {
    store.reports_ = reports;
    store.notify();
}

// A null `error` clears the earlier one. An id that matches no report changes nothing, but
// observers are still told.
void StoreTestKit::setLimits(UsageStore& store, const QString& toolId, const QList<LimitBar>& bars,
                             const std::optional<QString>& error) {
    for (ProviderReport& r : store.reports_) {
        if (r.id == toolId) {
            r.limits = bars;
            r.limitsError = error;
        }
    }
    store.notify();
}

void StoreTestKit::addHadNumbers(UsageStore& store, const QString& toolId) {
    store.hadNumbers_.insert(toolId);
}

// Claude has a flag of its own while the other tools share a set. Both branches only switch the
// state on.
void StoreTestKit::setNeedsLogin(UsageStore& store, const QString& toolId) {
    if (toolId == ToolIds::claude) {
        store.claudeNeedsLogin_ = true;
    } else {
        store.webNeedsLogin_.insert(toolId);
    }
    store.notify();
}

void StoreTestKit::setSyncStatus(UsageStore& store, const std::optional<QString>& status) {
    store.syncStatus_ = status;
    store.notify();
}

void StoreTestKit::setLastErrors(UsageStore& store, const QMap<QString, QString>& errors) {
    store.lastError_ = errors;
    store.notify();
}

void StoreTestKit::setVia(UsageStore& store, const QString& toolId, const QString& via) {
    if (toolId == ToolIds::claude) {
        store.claudeVia_ = via;
    } else {
        store.sourceVia_.insert(toolId, via);
    }
    store.notify();
}

void StoreTestKit::setLastChecked(UsageStore& store, const QDateTime& checked) {
    store.lastChecked_ = checked;
    store.notify();
}

void StoreTestKit::setFetchedAt(UsageStore& store, const QMap<QString, QDateTime>& times) {
    store.fetchedAt_ = times;
    store.notify();
}

void StoreTestKit::setPlans(UsageStore& store, const QMap<QString, QString>& plans) {
    store.plans_ = PlanTable(plans);
    store.notify();
}

void StoreTestKit::setUpdated(UsageStore& store, const QDateTime& updated) {
    store.updated_ = updated;
    store.notify();
}

ProviderReport StoreTestKit::report(const QString& toolId, const QList<LimitBar>& bars) {
    ProviderReport r;
    r.id = toolId;
    const auto info = ToolInfo::find(toolId);
    // An id the catalogue does not know becomes its own name, so made-up tools work too.
    r.name = info ? info->name : toolId;
    r.limits = bars;
    return r;
}

LimitBar StoreTestKit::bar(const QString& id, double percent,
                           const std::optional<QDateTime>& resetsAt, const QString& label) {
    // The label is the second field here but the last parameter, so take care when changing either
    // order.
    return LimitBar{id, label, percent, resetsAt, std::nullopt};
}
