#include "store/UsageStore.h"

void UsageStore::reloadWidgetsIfNeeded() {}
void UsageStore::pushToICloud(const QMap<QString, QList<LimitBar>>&, const std::optional<QString>&) {
}
SyncedUsage UsageStore::syncedUsage(const QString& toolId, const QList<LimitBar>& bars,
                                    const QDateTime& pushTime) const {
    return {toolId, toolId, bars, std::nullopt, pushTime, std::nullopt};
}
