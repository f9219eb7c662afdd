#include "store/WidgetPush.h"

#include "model/ToolInfo.h"
#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "services/UsageSync.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <qcoro/qcorotask.h>

namespace {

constexpr double kReloadWhenChanged = 60;
constexpr double kReloadAnyway = 300;
constexpr double kPushUnchangedAfter = 900;

const QString kSynced = QStringLiteral("Synced to your cloud copy");
const QString kSyncFailed = QStringLiteral("Cloud copy failed: ");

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

WidgetPush::WidgetPush(Clock& clock, UsageSync& sync)
    : clock_(clock),
      sync_(sync),
      lastPushTime_(DateCoding::distantPast()),
      lastWidgetReload_(DateCoding::distantPast()) {}

SyncedUsage WidgetPush::record(Copy copy, const Tool& tool, const QDateTime& fallbackTime) {
    SyncedUsage record;
    record.id = tool.id;
    record.name = tool.name;
    record.limits = tool.bars;
    record.source = tool.via;
    // The one difference between the copies: the cloud copy's readers expect Gemini's numbers
    // to name the app they come from.
    if (copy == Copy::cloud && tool.id == ToolIds::gemini) {
        record.source = QStringLiteral("Antigravity");
    }
    record.updatedAt = tool.fetchedAt.value_or(fallbackTime);
    record.plan = tool.plan;
    return record;
}

void WidgetPush::reloadWidgetsIfNeeded(const QList<Tool>& shown, const QDateTime& updated) {
    QList<SyncedUsage> snapshot;
    for (const Tool& tool : shown) {
        snapshot.append(record(Copy::widget, tool, updated));
    }
    // The file follows every check, even when the reload is held back.
    sync_.writeUsage(snapshot);

    const QDateTime now = clock_.now();
    const QByteArray signature = widgetSignature(snapshot);
    const double elapsed = DateCoding::secondsBetween(lastWidgetReload_, now);
    const bool changedNumbers = !lastWidgetData_ || *lastWidgetData_ != signature;
    if (!forceReload_ && !(elapsed > kReloadAnyway) &&
        !(changedNumbers && elapsed > kReloadWhenChanged)) {
        // The older signature stays, so a change held back now is still a change next time.
        return;
    }
    lastWidgetData_ = signature;
    forceReload_ = false;
    lastWidgetReload_ = now;
    sync_.reloadWidgets();
}

void WidgetPush::pushToCloud(const QList<Tool>& tools) {
    // Without a configured cloud copy nothing is uploaded, so no sync status is ever claimed.
    if (!sync_.cloudConfigured()) {
        return;
    }
    QList<Tool> kept;
    for (const Tool& tool : tools) {
        if (!tool.bars.isEmpty()) {
            kept.append(tool);
        }
    }
    if (kept.isEmpty()) {
        return;
    }
    bool changedBars = false;
    for (const Tool& tool : kept) {
        if (!lastPushed_.contains(tool.id) || lastPushed_.value(tool.id) != tool.bars) {
            changedBars = true;
            break;
        }
    }
    const QDateTime pushTime = clock_.now();
    if (!changedBars &&
        DateCoding::secondsBetween(lastPushTime_, pushTime) <= kPushUnchangedAfter) {
        return;
    }

    // A record whose numbers have no JSON form is left out rather than uploaded without them;
    // the outcome then says so instead of claiming a complete sync.
    QList<SyncedUsage> records;
    QMap<QString, QList<LimitBar>> uploaded;
    QStringList unencodable;
    for (const Tool& tool : kept) {
        SyncedUsage synced = record(Copy::cloud, tool, pushTime);
        if (!synced.toJson()) {
            unencodable.append(synced.name);
            continue;
        }
        records.append(synced);
        uploaded.insert(tool.id, tool.bars);
    }
    const std::optional<QString> skippedError =
        unencodable.isEmpty()
            ? std::nullopt
            : std::optional<QString>(QStringLiteral("the numbers of %1 could not be encoded")
                                         .arg(unencodable.join(QStringLiteral(", "))));
    if (records.isEmpty()) {
        emit synced(kSyncFailed + *skippedError);
        return;
    }

    QCoro::connect(sync_.upload(records), this,
                   [this, uploaded, pushTime, skippedError](const std::optional<QString>& error) {
                       if (error) {
                           emit synced(kSyncFailed + *error);
                           return;
                       }
                       for (auto it = uploaded.begin(); it != uploaded.end(); ++it) {
                           lastPushed_.insert(it.key(), it.value());
                       }
                       lastPushTime_ = pushTime;
                       emit synced(skippedError ? kSyncFailed + *skippedError : kSynced);
                   });
}
