#pragma once

#include "model/LimitBar.h"
#include "services/SyncedUsage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

class Clock;
class UsageSync;

// Where the numbers go after a check: the widget file with its throttled reload, and the
// cloud copy with its own throttle. Main thread only.
class WidgetPush : public QObject {
    Q_OBJECT

public:
    enum class Copy { widget, cloud };

    // What the store knows of one tool when it pushes.
    struct Tool {
        QString id;
        QString name;
        QList<LimitBar> bars;
        std::optional<QString> via;
        std::optional<QDateTime> fetchedAt;
        std::optional<QString> plan;
    };

    WidgetPush(Clock& clock, UsageSync& sync);

    // The one record both copies are made of. `fallbackTime` stands for a fetch time the store
    // does not know.
    static SyncedUsage record(Copy copy, const Tool& tool, const QDateTime& fallbackTime);

    // Writes the widget file for every check; reloads the widgets when asked to, when the
    // numbers changed and the last reload is more than a minute old, or after five minutes.
    void reloadWidgetsIfNeeded(const QList<Tool>& shown, const QDateTime& updated);
    // Asks for one reload at the next check, whatever the throttle says.
    void setForceReload(bool force) { forceReload_ = force; }
    bool forceReload() const { return forceReload_; }

    // Uploads the tools with bars when any changed since the last upload, or every 15 minutes;
    // nothing without a configured cloud copy. The outcome comes as `synced()`.
    void pushToCloud(const QList<Tool>& tools);
    // The bars last uploaded, by tool.
    const QMap<QString, QList<LimitBar>>& lastPushed() const { return lastPushed_; }

signals:
    // The outcome of an upload (or of one refused before it started), as the user reads it.
    void synced(const QString& status);

private:
    Clock& clock_;
    UsageSync& sync_;
    QMap<QString, QList<LimitBar>> lastPushed_;
    QDateTime lastPushTime_;
    std::optional<QByteArray> lastWidgetData_;
    QDateTime lastWidgetReload_;
    bool forceReload_ = false;
};
