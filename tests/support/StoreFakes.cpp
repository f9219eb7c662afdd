/*
 * Builds the store's fakes around one clock and one log, and hands them out together as the
 * store's services. The log is declared before the fakes, so it outlives them.
 */
#include "StoreFakes.h"

#include "model/ToolInfo.h"
#include "model/UsageProvider.h"

StoreFakes::StoreFakes(Clock& clock)
    : readers(clock, log), signIn(clock, log), alerts(log), diagnostics(log) {}

StoreServices StoreFakes::services(UsageSync* otherSync) {
    return StoreServices{readers, signIn, alerts, diagnostics, rules, otherSync ? *otherSync : sync,
                         power};
}

// The lists are emptied in place: the recorders hold a reference to `log` and go on writing to it.
void StoreFakes::clearRecords() {
    log.clear();
    alerts.evaluated.clear();
    alerts.calls.clear();
    diagnostics.outcomes.clear();
    diagnostics.uploads.clear();
    rules.checks.clear();
    sync.writes.clear();
    sync.uploads.clear();
    sync.reloads = 0;
}

UsageStore::Providers StoreFakes::toolsWithoutLogs(bool antigravity) {
    return UsageStore::defaultProviders(
        std::make_shared<NoLogsProvider>(ToolIds::claude, QStringLiteral("Claude Code")),
        std::make_shared<NoLogsProvider>(ToolIds::codex, QStringLiteral("Codex")),
        std::make_shared<NoLogsProvider>(ToolIds::gemini, QStringLiteral("Antigravity")),
        antigravity);
}
