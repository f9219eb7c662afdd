#pragma once

#include "model/LimitBar.h"

#include <QList>
#include <QString>

#include <optional>

// A reader's failure as the store needs it: the user-facing text, plus the two kinds the refresh
// treats specially. Each reader keeps its own error enum and turns it into one of these.
struct ReadError {
    enum class Kind {
        notLoggedIn,  // the website or sign-in says the user is not logged in
        noLogin,      // Claude Code has no stored login at all
        other,
    };
    Kind kind = Kind::other;
    QString text;  // the short sentence the user sees

    static ReadError notLoggedIn(QString text) { return {Kind::notLoggedIn, std::move(text)}; }
    static ReadError other(QString text) { return {Kind::other, std::move(text)}; }
};

// Bars, or why there are none. Readers never throw across a coroutine boundary.
struct LimitsResult {
    QList<LimitBar> bars;
    std::optional<ReadError> error;

    bool ok() const { return !error.has_value(); }
    static LimitsResult success(QList<LimitBar> bars) { return {std::move(bars), std::nullopt}; }
    static LimitsResult failure(ReadError error) { return {{}, std::move(error)}; }
};
