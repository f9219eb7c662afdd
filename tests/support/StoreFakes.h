#pragma once

#include "FakePowerMonitor.h"
#include "FakeRemoteRules.h"
#include "FakeSignIns.h"
#include "FakeToolReaders.h"
#include "FakeUsageSync.h"
#include "RecordingAlerts.h"
#include "RecordingDiagnostics.h"
#include "store/StoreServices.h"
#include "store/UsageStore.h"

#include <QStringList>

class Clock;

// Every neighbour of the store, one fake each, owned together. Calls that matter for ordering
// are written to `log` (see each fake for its entries).
struct StoreFakes {
    explicit StoreFakes(Clock& clock);

    // `otherSync` replaces the recording one (for a store that writes real files).
    StoreServices services(UsageSync* otherSync = nullptr);
    // Forgets every call recorded so far; scripts and settings stay.
    void clearRecords();
    // The default tools with no logs to read: Claude, Codex, Antigravity (when `antigravity`),
    // Grok and Cursor.
    static UsageStore::Providers toolsWithoutLogs(bool antigravity);

    QStringList log;
    FakeToolReaders readers;
    FakeSignIns signIn;
    RecordingAlerts alerts;
    RecordingDiagnostics diagnostics;
    FakeRemoteRules rules;
    FakeUsageSync sync;
    FakePowerMonitor power;
};
