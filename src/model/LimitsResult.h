#pragma once

#include "model/LimitBar.h"
#include "model/ReadError.h"

#include <QList>
#include <QString>

#include <optional>

// Bars, or why there are none. Readers never throw across a coroutine boundary.
struct LimitsResult {
    QList<LimitBar> bars;
    std::optional<ReadError> error;
    // What the read learned of the user's plan, as the service names it, failed reads included:
    // absent when it learned nothing, empty when the tool has no plan (see PlanTable::record).
    std::optional<QString> plan;

    bool ok() const { return !error.has_value(); }
    static LimitsResult success(QList<LimitBar> bars, std::optional<QString> plan = std::nullopt) {
        return {std::move(bars), std::nullopt, std::move(plan)};
    }
    static LimitsResult failure(ReadError error, std::optional<QString> plan = std::nullopt) {
        return {{}, std::move(error), std::move(plan)};
    }
};
