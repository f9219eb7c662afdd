/*
 * Feeds limit bars to a WidgetPush, which reloads the widgets and fills the cloud copy. Each route
 * builds its tools through pushedTool, which joins the caller's bars with the source, fetch time
 * and plan the store keeps per tool. startPush creates push_, so it has to run before the force
 * flag, the widget reload or the cloud push is used.
 */
#include "store/UsageStore.h"

#include "model/ToolInfo.h"
#include "store/WidgetPush.h"

void UsageStore::startPush() {
    push_ = std::make_unique<WidgetPush>(env_.clock, services_.sync);
    // Passing this as context ties the connection to the store's lifetime, so the lambda cannot
    // run on a destroyed store.
    connect(push_.get(), &WidgetPush::synced, this, [this](const QString& status) {
        syncStatus_ = status;
        notify();
    });
}

// Claude's source comes from the argument, not sourceVia_, so pushToICloud can send a value that
// differs from claudeVia_.
WidgetPush::Tool UsageStore::pushedTool(const QString& toolId, const QString& name,
                                        const QList<LimitBar>& bars,
                                        const std::optional<QString>& claudeVia) const {
    WidgetPush::Tool tool{toolId, name, bars, std::nullopt, std::nullopt, std::nullopt};
    if (toolId == ToolIds::claude) {
        tool.via = claudeVia;
    } else if (sourceVia_.contains(toolId)) {
        tool.via = sourceVia_.value(toolId);
    }
    // Checking contains first leaves a missing time as nullopt instead of a default-built one.
    if (fetchedAt_.contains(toolId)) {
        tool.fetchedAt = fetchedAt_.value(toolId);
    }
    if (plans_.contains(toolId)) {
        tool.plan = plans_.value(toolId);
    }
    return tool;
}

QString UsageStore::providerName(const QString& toolId) const {
    for (const auto& provider : providers_) {
        if (provider->id() == toolId) {
            return provider->name();
        }
    }
    return toolId;
}

void UsageStore::setForceWidgetReload(bool force) {
    push_->setForceReload(force);
}

void UsageStore::reloadWidgetsIfNeeded() {
    if (env_.simulateFreshInstall) {
        return;
    }
    QList<WidgetPush::Tool> shown;
    // Hidden tools and tools without bars stay out of the widgets, while pushToICloud sends every
    // entry of its map.
    for (const ProviderReport& report : focusCandidates()) {
        shown.append(pushedTool(report.id, report.name, report.limits, claudeVia_));
    }
    push_->reloadWidgetsIfNeeded(shown, updated_);
}

SyncedUsage UsageStore::syncedUsage(const QString& toolId, const QList<LimitBar>& bars,
                                    const QDateTime& pushTime) const {
    return WidgetPush::record(WidgetPush::Copy::cloud,
                              pushedTool(toolId, providerName(toolId), bars, claudeVia_), pushTime);
}

void UsageStore::pushToICloud(const QMap<QString, QList<LimitBar>>& bars,
                              const std::optional<QString>& claudeVia) {
    if (env_.simulateFreshInstall) {
        return;
    }
    QList<WidgetPush::Tool> tools;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        tools.append(pushedTool(it.key(), providerName(it.key()), it.value(), claudeVia));
    }
    push_->pushToCloud(tools);
}
