#pragma once

#include "model/LimitBar.h"

#include <QList>
#include <QString>

#include <optional>

// The outcome of one tool read of a refresh.
struct ToolReadResult {
    QList<LimitBar> bars;
    std::optional<QString> error;  // why there are no numbers, for the user
    std::optional<QString> via;    // "Claude Code", "Codex app" or a site label
    bool needsLogin = false;       // the website says the user is not logged in
    // What the reads learned of the plan (see LimitsResult::plan), whether or not they brought
    // numbers; the store keeps the table.
    std::optional<QString> plan;

    static ToolReadResult empty() { return {}; }
    static ToolReadResult timedOut() {
        return {{}, QStringLiteral("Took too long — trying again soon"), std::nullopt, false, {}};
    }

    friend bool operator==(const ToolReadResult&, const ToolReadResult&) = default;
};
