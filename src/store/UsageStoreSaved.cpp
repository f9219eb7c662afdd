#include "store/UsageStore.h"

QMap<QString, QList<LimitBar>> UsageStore::loadSavedLimits() const {
    return {};
}
void UsageStore::saveLimits(const QMap<QString, QList<LimitBar>>&) {}
void UsageStore::forgetSavedLimits(const QString&) {}
QList<LimitBar> UsageStore::markResetBars(const QList<LimitBar>& bars, const QDateTime&) {
    return bars;
}
void UsageStore::markRefilled(const QString&, const QList<LimitBar>&, const QList<LimitBar>&) {}
std::optional<QDateTime> UsageStore::lastUpdated() const {
    return std::nullopt;
}
bool UsageStore::isStale(const QString&) const {
    return false;
}
QMap<QString, QDateTime> UsageStore::recentSuccesses(const QMap<QString, QDateTime>& s) const {
    return s;
}
