/*
 * Turns one usage snapshot into a JSON object, or into nothing at all when a single limit can't be
 * written.
 */
#include "services/SyncedUsage.h"

#include "platform/DateCoding.h"

#include <QJsonArray>

#include <cmath>

std::optional<QJsonObject> SyncedUsage::toJson() const {
    QJsonArray bars;
    for (const LimitBar& bar : limits) {
        // JSON has no NaN or infinity, and Qt would write either as null, so one such percent
        // refuses the whole snapshot.
        if (!std::isfinite(bar.percent)) {
            return std::nullopt;
        }
        bars.append(bar.toJson());
    }
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("limits"), bars},
                       {QStringLiteral("updatedAt"), DateCoding::toReferenceSeconds(updatedAt)}};
    if (source) {
        object.insert(QStringLiteral("source"), *source);
    }
    if (plan) {
        object.insert(QStringLiteral("plan"), *plan);
    }
    return object;
}
