#include "store/UsageStore.h"

#include "model/ToolInfo.h"
#include "platform/DateCoding.h"
#include "services/UsageSync.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr double kReloadWhenChanged = 60;
constexpr double kReloadAnyway = 300;
constexpr double kPushUnchangedAfter = 900;

const QString kSynced = QStringLiteral("Synced to iCloud");
const QString kSyncFailed = QStringLiteral("iCloud sync failed: ");

// The numbers as the widgets show them: tool id, then each bar's whole percent. A percent with
// no whole number (not finite, or absurdly large) is written as "-", so it still holds its
// place and a change to or from it counts as a change.
QByteArray widgetSignature(const QList<SyncedUsage>& records) {
    QJsonArray outer;
    for (const SyncedUsage& record : records) {
        QJsonArray inner{record.id};
        for (const LimitBar& bar : record.limits) {
            const auto whole = LimitBar::wholePercent(bar.percent);
            inner.append(whole ? QString::number(*whole) : QStringLiteral("-"));
        }
        outer.append(inner);
    }
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

}  // namespace

void UsageStore::reloadWidgetsIfNeeded() {
    if (env_.simulateFreshInstall) {
        return;
    }
    QList<SyncedUsage> snapshot;
    for (const ProviderReport& report : focusCandidates()) {
        SyncedUsage record;
        record.id = report.id;
        record.name = report.name;
        record.limits = report.limits;
        if (report.id == ToolIds::claude) {
            record.source = claudeVia_;
        } else if (sourceVia_.contains(report.id)) {
            record.source = sourceVia_.value(report.id);
        }
        record.updatedAt = fetchedAt_.value(report.id, updated_);
        if (plans_.contains(report.id)) {
            record.plan = plans_.value(report.id);
        }
        snapshot.append(record);
    }
    // The file follows every check, even when the reload is held back.
    services_.sync.writeUsage(snapshot);

    const QDateTime now = env_.clock.now();
    const QByteArray signature = widgetSignature(snapshot);
    const double elapsed = DateCoding::secondsBetween(lastWidgetReload_, now);
    const bool changedNumbers = !lastWidgetData_ || *lastWidgetData_ != signature;
    if (!forceWidgetReload_ && !(elapsed > kReloadAnyway) &&
        !(changedNumbers && elapsed > kReloadWhenChanged)) {
        // The older signature stays, so a change held back now is still a change next time.
        return;
    }
    lastWidgetData_ = signature;
    forceWidgetReload_ = false;
    lastWidgetReload_ = now;
    services_.sync.reloadWidgets();
}

SyncedUsage UsageStore::syncedUsage(const QString& toolId, const QList<LimitBar>& bars,
                                    const QDateTime& pushTime) const {
    SyncedUsage record;
    record.id = toolId;
    record.name = toolId;
    for (const auto& provider : providers_) {
        if (provider->id() == toolId) {
            record.name = provider->name();
            break;
        }
    }
    record.limits = bars;
    if (toolId == ToolIds::claude) {
        record.source = claudeVia_;
    } else if (toolId == ToolIds::gemini) {
        record.source = QStringLiteral("Antigravity");
    } else if (sourceVia_.contains(toolId)) {
        record.source = sourceVia_.value(toolId);
    }
    record.updatedAt = fetchedAt_.value(toolId, pushTime);
    if (plans_.contains(toolId)) {
        record.plan = plans_.value(toolId);
    }
    return record;
}

void UsageStore::pushToICloud(const QMap<QString, QList<LimitBar>>& bars,
                              const std::optional<QString>& claudeVia) {
    // Without a configured cloud copy nothing is uploaded, so no sync status is ever claimed.
    if (env_.simulateFreshInstall || !services_.sync.cloudConfigured()) {
        return;
    }
    QMap<QString, QList<LimitBar>> kept;
    for (auto it = bars.begin(); it != bars.end(); ++it) {
        if (!it.value().isEmpty()) {
            kept.insert(it.key(), it.value());
        }
    }
    if (kept.isEmpty()) {
        return;
    }
    bool changedBars = false;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!lastPushed_.contains(it.key()) || lastPushed_.value(it.key()) != it.value()) {
            changedBars = true;
            break;
        }
    }
    const QDateTime pushTime = env_.clock.now();
    if (!changedBars &&
        DateCoding::secondsBetween(lastPushTime_, pushTime) <= kPushUnchangedAfter) {
        return;
    }

    // A record whose numbers have no JSON form is left out rather than uploaded without them;
    // the outcome then says so instead of claiming a complete sync.
    QList<SyncedUsage> records;
    QMap<QString, QList<LimitBar>> uploaded;
    QStringList unencodable;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        SyncedUsage record = syncedUsage(it.key(), it.value(), pushTime);
        if (it.key() == ToolIds::claude) {
            record.source = claudeVia;
        }
        if (!record.toJson()) {
            unencodable.append(record.name);
            continue;
        }
        records.append(record);
        uploaded.insert(it.key(), it.value());
    }
    const std::optional<QString> skippedError =
        unencodable.isEmpty()
            ? std::nullopt
            : std::optional<QString>(QStringLiteral("the numbers of %1 could not be encoded")
                                         .arg(unencodable.join(QStringLiteral(", "))));
    if (records.isEmpty()) {
        syncStatus_ = kSyncFailed + *skippedError;
        notify();
        return;
    }

    QCoro::connect(services_.sync.upload(records), this,
                   [this, uploaded, pushTime, skippedError](const std::optional<QString>& error) {
                       if (error) {
                           syncStatus_ = kSyncFailed + *error;
                       } else {
                           for (auto it = uploaded.begin(); it != uploaded.end(); ++it) {
                               lastPushed_.insert(it.key(), it.value());
                           }
                           lastPushTime_ = pushTime;
                           syncStatus_ = skippedError ? kSyncFailed + *skippedError : kSynced;
                       }
                       notify();
                   });
}
