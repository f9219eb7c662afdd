#pragma once

#include "model/LimitBar.h"
#include "model/ProviderReport.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The panel's words that depend on values: times, captions, detail lines and what a screen
// reader says. Vendor texts pass through them verbatim; the widgets show them as plain text.
namespace PanelTexts {

// How long ago, coarsely: "45 min", "2 hr 15 min", "1 day", "3 days 4 hr". Negative ages (a clock
// turned back) read as "0 min".
QString age(qint64 seconds);

// "Updated 45 min ago — couldn't get newer numbers".
QString staleCaption(const QDateTime& updatedAt, const QDateTime& now);

// The footer's freshness: "Refreshing…" while checking, else "No numbers yet" without an update,
// else "Updated " and the time of day.
QString freshness(bool checking, const std::optional<QDateTime>& lastUpdated);

// The footer's sync state, from the store's status text ("Synced to your cloud copy" or "Cloud
// copy failed: " and a reason).
struct SyncState {
    bool synced = false;
    QString word;     // "Synced" or "Sync failed"
    QString tooltip;  // the whole status
};
std::optional<SyncState> syncState(const std::optional<QString>& status);

// The header dot's help text.
QString connectionHelp(bool allConnected);

// A countdown of whole minutes and hours, not folded into days: "0m", "59m", "1h 0m", "30h 0m".
QString shortCountdown(qint64 seconds);

// "42%" for a counting number; "–%" when it is not a number.
QString countingPercent(double value);

// The detail line under a ring tile while the pointer is on it: "wk 40% · 2h 5m", either part, or
// the tool's name when it has neither.
QString tileDetail(const ProviderReport& report, const QDateTime& now);

// What a screen reader says for a ring tile: "Claude Code current session 41 percent" (the share
// used cut to a whole number), "… no data" without a session bar, "… percent unknown" when the
// share is not a number.
QString tileAccessibleLabel(const ProviderReport& report);

// What a screen reader says for a bar row: "Weekly, 42 percent used, Resets in 2h 5m · …".
QString barAccessibleLabel(const LimitBar& bar, const QString& resetText);

}  // namespace PanelTexts
