#include "store/UsageStore.h"

#include "platform/DateCoding.h"
#include "platform/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kSavedLimits = QStringLiteral("savedLimits");

constexpr double kRefillFloor = 40;         // the earlier value must be at least this
constexpr double kRefillDrop = 30;          // points the first bar must fall by
constexpr double kRefillMarkSeconds = 120;  // how long a refill stays marked
constexpr double kStaleSeconds = 1800;
constexpr double kRecentSeconds = 604800;

// JSON has no spelling for a percent that is not finite (Qt would write null, which then fails
// to decode and loses every tool's saved numbers): such a table is not encodable, and the data
// already stored stays as it is.
void writeSaved(Defaults& defaults, const QMap<QString, QList<LimitBar>>& saved) {
    QJsonObject object;
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        for (const LimitBar& bar : it.value()) {
            if (!std::isfinite(bar.percent)) {
                return;
            }
        }
        object.insert(it.key(), limitBarsToJson(it.value()));
    }
    defaults.setData(kSavedLimits, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

QMap<QString, QList<LimitBar>> UsageStore::loadSavedLimits() const {
    const std::optional<QByteArray> data = env_.defaults.data(kSavedLimits);
    if (!data) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) {
        return {};
    }
    // One bad entry makes the whole table unusable: the next save then starts afresh.
    QMap<QString, QList<LimitBar>> saved;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<QList<LimitBar>> bars = limitBarsFromJson(it.value());
        if (!bars) {
            return {};
        }
        saved.insert(it.key(), std::move(*bars));
    }
    return saved;
}

void UsageStore::saveLimits(const QMap<QString, QList<LimitBar>>& bars) {
    // A read that brought nothing never wipes what an earlier read saved.
    QMap<QString, QList<LimitBar>> fresh;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        if (!it.value().isEmpty()) {
            fresh.insert(it.key(), it.value());
        }
    }
    if (fresh.isEmpty()) {
        return;
    }
    QMap<QString, QList<LimitBar>> saved = loadSavedLimits();
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        saved.insert(it.key(), it.value());
    }
    writeSaved(env_.defaults, saved);
}

void UsageStore::forgetSavedLimits(const QString& toolId) {
    QMap<QString, QList<LimitBar>> saved = loadSavedLimits();
    if (saved.remove(toolId) == 0) {
        return;
    }
    writeSaved(env_.defaults, saved);
}

QList<LimitBar> UsageStore::markResetBars(const QList<LimitBar>& bars, const QDateTime& now) {
    QList<LimitBar> marked;
    marked.reserve(bars.size());
    for (const LimitBar& bar : bars) {
        if (bar.resetsAt && *bar.resetsAt <= now) {
            marked.append(LimitBar{bar.id, bar.label, 0, std::nullopt, true});
        } else {
            marked.append(bar);
        }
    }
    return marked;
}

void UsageStore::markRefilled(const QString& toolId, const QList<LimitBar>& previous,
                              const QList<LimitBar>& fresh) {
    if (previous.isEmpty() || fresh.isEmpty()) {
        return;
    }
    const LimitBar& before = previous.first();
    const auto after = std::find_if(fresh.begin(), fresh.end(),
                                    [&](const LimitBar& bar) { return bar.id == before.id; });
    if (after == fresh.end()) {
        return;
    }
    // Written so that a percent that is not a number never marks.
    if (!(before.percent >= kRefillFloor && after->percent <= before.percent - kRefillDrop)) {
        return;
    }
    justRefilled_.insert(toolId);
    notify();
    // Each mark removes the id on its own schedule, whatever marks came in between.
    env_.clock.callAfter(kRefillMarkSeconds, this, [this, toolId] {
        justRefilled_.remove(toolId);
        notify();
    });
}

std::optional<QDateTime> UsageStore::lastUpdated() const {
    std::optional<QDateTime> latest;
    for (const ProviderReport& report : focusCandidates()) {
        const auto it = lastSuccess_.constFind(report.id);
        if (it != lastSuccess_.constEnd() && (!latest || *it > *latest)) {
            latest = *it;
        }
    }
    return latest;
}

bool UsageStore::isStale(const QString& toolId) const {
    const auto it = lastSuccess_.constFind(toolId);
    if (it == lastSuccess_.constEnd()) {
        return false;
    }
    return DateCoding::secondsBetween(*it, env_.clock.now()) > kStaleSeconds;
}

QMap<QString, QDateTime> UsageStore::recentSuccesses(
    const QMap<QString, QDateTime>& successes) const {
    const QDateTime now = env_.clock.now();
    QMap<QString, QDateTime> recent;
    for (auto it = successes.begin(); it != successes.end(); ++it) {
        if (DateCoding::secondsBetween(it.value(), now) < kRecentSeconds) {
            recent.insert(it.key(), it.value());
        }
    }
    return recent;
}
