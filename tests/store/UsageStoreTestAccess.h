#pragma once

#include "store/RefreshSchedule.h"
#include "store/UsageStore.h"

// Reaches the store's bookkeeping that has no public setter, so a test can put the store into
// the state a merge would leave and then drive one mechanism alone.
class UsageStoreTestAccess {
public:
    static int scheduledRefreshes(const UsageStore& store) {
        return store.schedule_->scheduledRefreshes();
    }

    static void setReports(UsageStore& store, QList<ProviderReport> reports) {
        store.reports_ = std::move(reports);
    }
    static void setLastChecked(UsageStore& store, std::optional<QDateTime> date) {
        store.lastChecked_ = std::move(date);
    }
    static void setClaudeVia(UsageStore& store, std::optional<QString> via) {
        store.claudeVia_ = std::move(via);
    }
    static void setSourceVia(UsageStore& store, QMap<QString, QString> via) {
        store.sourceVia_ = std::move(via);
    }
    static void setFetchedAt(UsageStore& store, QMap<QString, QDateTime> times) {
        store.fetchedAt_ = std::move(times);
    }
    static void setPlans(UsageStore& store, QMap<QString, QString> plans) {
        store.plans_ = std::move(plans);
    }
    static void setUpdated(UsageStore& store, QDateTime updated) {
        store.updated_ = std::move(updated);
    }
    // Back to construction values for everything a merge leaves on the widget and cloud side.
    static void forgetPushes(UsageStore& store) {
        store.claudeVia_.reset();
        store.sourceVia_.clear();
        store.fetchedAt_.clear();
        store.startPush();
        store.syncStatus_.reset();
    }
};
