/*
 * Builds a UsageStore over fakes and moves it forward by hand: `start` creates it, settles the
 * work of its construction and clears the records, so what a test then sees comes from its own
 * calls.
 */
#include "StoreHarness.h"

#include <QCoreApplication>
#include <QThreadPool>

StoreHarness::StoreHarness(bool withAntigravity)
    : clock(world.clock), fakes(world.clock), withAntigravity_(withAntigravity) {
    fakes.sync.cloud = true;
}

StoreHarness::~StoreHarness() {
    // The store goes first, while the fakes and world it refers to still exist.
    store.reset();
}

void StoreHarness::start(UsageStore::Providers providers) {
    if (providers.isEmpty()) {
        providers = StoreFakes::toolsWithoutLogs(withAntigravity_);
    }
    store = std::make_unique<UsageStore>(*world.env, fakes.services(), providers);
    settle();
    clearRecords();
}

void StoreHarness::settle() {
    // Each round lets one hop between the pool and the main thread happen; a refresh needs a few.
    for (int round = 0; round < 20; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        clock.runDue();
    }
}

void StoreHarness::refreshAndSettle() {
    store->refresh();
    settle();
}

void StoreHarness::clearRecords() {
    fakes.clearRecords();
}
