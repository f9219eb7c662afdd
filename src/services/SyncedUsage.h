#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The per-tool snapshot shared with the widgets and the phone app.
struct SyncedUsage {
    QString id;
    QString name;
    QList<LimitBar> limits;
    std::optional<QString> source;
    QDateTime updatedAt;
    std::optional<QString> plan;

    // Keys id, name, limits, source, updatedAt (seconds since 2001), plan; absent ones omitted.
    // Fails (absent) when a value has no JSON form, such as a percent that is not finite.
    std::optional<QJsonObject> toJson() const;

    friend bool operator==(const SyncedUsage&, const SyncedUsage&) = default;
};
