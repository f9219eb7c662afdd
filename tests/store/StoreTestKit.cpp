#include "StoreTestKit.h"

#include "model/ToolInfo.h"

namespace {

const QString kOffline = QStringLiteral("You're offline");

}  // namespace

StoreTestKit::StoreTestKit() : fakes(world.clock) {
    fakes.readers.setDefaults(LimitsResult::failure(ReadError::other(kOffline)));
    fakes.readers.official.setDefault(
        LimitsResult::failure(ReadError{ReadError::Kind::noLogin, kOffline}));
}

StoreTestKit::~StoreTestKit() {
    store_.reset();
}

UsageStore& StoreTestKit::open(bool antigravityInstalled) {
    store_.reset();
    store_ = std::make_unique<UsageStore>(*world.env, fakes.services(),
                                          StoreFakes::toolsWithoutLogs(antigravityInstalled));
    return *store_;
}

UsageStore& StoreTestKit::restart(bool antigravityInstalled) {
    store_.reset();
    world.reopenDefaults();
    return open(antigravityInstalled);
}

void StoreTestKit::setReports(UsageStore& store, const QList<ProviderReport>& reports) {
    store.reports_ = reports;
    store.notify();
}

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

ProviderReport StoreTestKit::report(const QString& toolId, const QList<LimitBar>& bars) {
    ProviderReport r;
    r.id = toolId;
    const auto info = ToolInfo::find(toolId);
    r.name = info ? info->name : toolId;
    r.limits = bars;
    return r;
}

LimitBar StoreTestKit::bar(const QString& id, double percent,
                           const std::optional<QDateTime>& resetsAt, const QString& label) {
    return LimitBar{id, label, percent, resetsAt, std::nullopt};
}
