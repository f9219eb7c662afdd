#pragma once

#include "model/LimitBar.h"
#include "model/ReadError.h"

#include <QList>

#include <optional>

// Bars, or why there are none. Readers never throw across a coroutine boundary.
struct LimitsResult {
    QList<LimitBar> bars;
    std::optional<ReadError> error;

    bool ok() const { return !error.has_value(); }
    static LimitsResult success(QList<LimitBar> bars) { return {std::move(bars), std::nullopt}; }
    static LimitsResult failure(ReadError error) { return {{}, std::move(error)}; }
};
