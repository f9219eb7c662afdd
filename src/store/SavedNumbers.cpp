#include "store/SavedNumbers.h"

#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kSavedLimits = QStringLiteral("savedLimits");
const QString kLastSuccess = QStringLiteral("lastSuccess");

constexpr double kRefillFloor = 40;         // the earlier value must be at least this
constexpr double kRefillDrop = 30;          // points the first bar must fall by
constexpr double kRefillMarkSeconds = 120;  // how long a refill stays marked
constexpr double kStaleSeconds = 1800;
constexpr double kRecentSeconds = 604800;

// JSON has no spelling for a percent that is not finite (Qt would write null, which then fails
// to decode and loses every tool's saved numbers).
bool encodable(const QList<LimitBar>& bars) {
    return std::all_of(bars.begin(), bars.end(),
                       [](const LimitBar& bar) { return std::isfinite(bar.percent); });
}

void writeSaved(Defaults& defaults, const QMap<QString, QList<LimitBar>>& saved) {
    QJsonObject object;
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        if (encodable(it.value())) {
            object.insert(it.key(), limitBarsToJson(it.value()));
        }
    }
    defaults.setData(kSavedLimits, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

SavedNumbers::SavedNumbers(Defaults& defaults, Clock& clock)
    : defaults_(defaults),
      clock_(clock),
      lastSuccess_(defaults.dateMap(kLastSuccess).value_or(QMap<QString, QDateTime>())) {}

QMap<QString, QList<LimitBar>> SavedNumbers::load() const {
    const std::optional<QByteArray> data = defaults_.data(kSavedLimits);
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

void SavedNumbers::save(const QMap<QString, QList<LimitBar>>& bars) {
    // A read that brought nothing never wipes what an earlier read saved. Nor does a list that
    // cannot be written: that tool keeps its earlier list, and the other tools are saved.
    QMap<QString, QList<LimitBar>> fresh;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        if (!it.value().isEmpty() && encodable(it.value())) {
            fresh.insert(it.key(), it.value());
        }
    }
    if (fresh.isEmpty()) {
        return;
    }
    QMap<QString, QList<LimitBar>> saved = load();
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        saved.insert(it.key(), it.value());
    }
    writeSaved(defaults_, saved);
}

void SavedNumbers::forget(const QString& toolId) {
    QMap<QString, QList<LimitBar>> saved = load();
    if (saved.remove(toolId) == 0) {
        return;
    }
    writeSaved(defaults_, saved);
}

QList<LimitBar> SavedNumbers::markResetBars(const QList<LimitBar>& bars, const QDateTime& now) {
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

void SavedNumbers::markRefilled(const QString& toolId, const QList<LimitBar>& previous,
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
    emit changed();
    // Each mark removes the id on its own schedule, whatever marks came in between.
    clock_.callAfter(kRefillMarkSeconds, this, [this, toolId] {
        justRefilled_.remove(toolId);
        emit changed();
    });
}

void SavedNumbers::setLastSuccess(const QMap<QString, QDateTime>& times) {
    lastSuccess_ = times;
    defaults_.setDateMap(kLastSuccess, times);
    emit changed();
}

std::optional<QDateTime> SavedNumbers::latestSuccess(const QList<QString>& toolIds) const {
    std::optional<QDateTime> latest;
    for (const QString& toolId : toolIds) {
        const auto it = lastSuccess_.constFind(toolId);
        if (it != lastSuccess_.constEnd() && (!latest || *it > *latest)) {
            latest = *it;
        }
    }
    return latest;
}

bool SavedNumbers::isStale(const QString& toolId) const {
    const auto it = lastSuccess_.constFind(toolId);
    if (it == lastSuccess_.constEnd()) {
        return false;
    }
    return DateCoding::secondsBetween(*it, clock_.now()) > kStaleSeconds;
}

QMap<QString, QDateTime> SavedNumbers::recentSuccesses(
    const QMap<QString, QDateTime>& successes) const {
    const QDateTime now = clock_.now();
    QMap<QString, QDateTime> recent;
    for (auto it = successes.begin(); it != successes.end(); ++it) {
        if (DateCoding::secondsBetween(it.value(), now) < kRecentSeconds) {
            recent.insert(it.key(), it.value());
        }
    }
    return recent;
}
