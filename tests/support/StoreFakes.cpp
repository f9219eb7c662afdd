#include "StoreFakes.h"

StoreFakes::StoreFakes(Clock& clock)
    : readers(clock, log), signIn(clock, log), alerts(log), diagnostics(log) {}

StoreServices StoreFakes::services(UsageSync* otherSync) {
    return StoreServices{readers, signIn, alerts, diagnostics, rules, otherSync ? *otherSync : sync,
                         power};
}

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
