/*
 * Passes the store's saved limits, success times and refill marks through to the SavedNumbers
 * object in saved_, which has to exist before these calls. Marking reset bars is the exception: it
 * is a static call that depends only on the bars and the time given.
 */
#include "store/UsageStore.h"

#include "store/SavedNumbers.h"

QMap<QString, QList<LimitBar>> UsageStore::loadSavedLimits() const {
    return saved_->load();
}

void UsageStore::saveLimits(const QMap<QString, QList<LimitBar>>& bars) {
    saved_->save(bars);
}

void UsageStore::forgetSavedLimits(const QString& toolId) {
    saved_->forget(toolId);
}

QList<LimitBar> UsageStore::markResetBars(const QList<LimitBar>& bars, const QDateTime& now) {
    return SavedNumbers::markResetBars(bars, now);
}

void UsageStore::markRefilled(const QString& toolId, const QList<LimitBar>& previous,
                              const QList<LimitBar>& fresh) {
    saved_->markRefilled(toolId, previous, fresh);
}

const QSet<QString>& UsageStore::justRefilled() const {
    return saved_->justRefilled();
}

const QMap<QString, QDateTime>& UsageStore::lastSuccess() const {
    return saved_->lastSuccess();
}

void UsageStore::setLastSuccess(const QMap<QString, QDateTime>& times) {
    saved_->setLastSuccess(times);
}

// Asks only about visible tools that have bars, so a success of a hidden tool or of one with
// nothing to show does not count here.
std::optional<QDateTime> UsageStore::lastUpdated() const {
    QList<QString> shown;
    for (const ProviderReport& report : focusCandidates()) {
        shown.append(report.id);
    }
    return saved_->latestSuccess(shown);
}

bool UsageStore::isStale(const QString& toolId) const {
    return saved_->isStale(toolId);
}

QMap<QString, QDateTime> UsageStore::recentSuccesses(
    const QMap<QString, QDateTime>& successes) const {
    return saved_->recentSuccesses(successes);
}
