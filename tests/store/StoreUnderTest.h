#pragma once

#include "StoreFakes.h"
#include "TestEnvironment.h"
#include "UsageStoreTestAccess.h"
#include "services/SharedContainer.h"
#include "store/UsageStore.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

// A store over a private world and neighbours that find nothing, with the first refresh of
// construction settled and its traces on the widget and cloud bookkeeping wiped, so a test starts
// from a calm store whose throttles have never fired.
struct StoreUnderTest {
    struct Options {
        bool antigravity = false;
        // Write the widget file for real into the world's shared folder (no bus to signal on).
        bool sharedFolder = false;
    };

    StoreUnderTest() : StoreUnderTest(Options{}) {}
    explicit StoreUnderTest(Options options) : fakes(world.clock) {
        // Readers that find nothing, so only what a test puts in shows.
        fakes.readers.setDefaults(LimitsResult::success({}));
        if (options.sharedFolder) {
            container = std::make_unique<SharedContainer>(world.env->appGroupFolder,
                                                          QDBusConnection(QStringLiteral("none")));
        }
        store = std::make_unique<UsageStore>(*world.env, fakes.services(container.get()),
                                             StoreFakes::toolsWithoutLogs(options.antigravity));
        // The refresh hops to the thread pool and back a few times before its merge is done.
        for (int round = 0; round < 10; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        UsageStoreTestAccess::forgetPushes(*store);
        fakes.sync.writes.clear();
        fakes.sync.uploads.clear();
        fakes.sync.reloads = 0;
    }

    int scheduledRefreshes() const { return UsageStoreTestAccess::scheduledRefreshes(*store); }

    TestEnvironment world;
    StoreFakes fakes;
    std::unique_ptr<SharedContainer> container;
    std::unique_ptr<UsageStore> store;
};

inline LimitBar bar(const QString& id, double percent, std::optional<QDateTime> resetsAt = {}) {
    return LimitBar{id, id, percent, std::move(resetsAt), std::nullopt};
}

inline ProviderReport reportWith(const QString& id, const QString& name, QList<LimitBar> limits) {
    ProviderReport report;
    report.id = id;
    report.name = name;
    report.limits = std::move(limits);
    return report;
}
