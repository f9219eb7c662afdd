#pragma once

#include "StoreFakes.h"
#include "TestEnvironment.h"
#include "store/UsageStore.h"

#include <memory>

// A store over fake readers and services in virtual time. Make one per test function.
class StoreHarness {
public:
    // The default tools: Claude, Codex, Antigravity (when `withAntigravity`), Grok, Cursor.
    explicit StoreHarness(bool withAntigravity = true);
    ~StoreHarness();

    // Builds the store with `providers` (the default tools when empty), lets whatever its
    // construction started finish, then forgets every call made so far.
    void start(UsageStore::Providers providers = {});
    // Runs queued events, finished pool work and due timers until nothing is left to do now.
    void settle();
    void refreshAndSettle();
    void clearRecords();

    UsageStore& operator*() { return *store; }
    UsageStore* operator->() { return store.get(); }

    TestEnvironment world;
    FakeClock& clock;
    StoreFakes fakes;
    std::unique_ptr<UsageStore> store;

private:
    bool withAntigravity_;
};
