#pragma once

#include "StoreFakes.h"
#include "TestEnvironment.h"
#include "model/LimitBar.h"
#include "model/ProviderReport.h"
#include "store/UsageStore.h"

#include <QMap>

#include <memory>
#include <optional>

class SharedContainer;

// A store over one fake per neighbour (StoreFakes) in a private world: a temporary HOME,
// virtual time (FakeClock), the settings files there. Make one per test function.
//
// `open` builds the store and leaves what its construction started pending; `start` also lets
// that finish and forgets every call it made, so a test begins from a calm store. `restart`
// reopens the settings files in between, as a new process would.
class StoreTestKit {
public:
    // What the readers answer when a test scripts nothing.
    enum class Reads {
        offline,   // every read fails at once ("You're offline"), Claude Code has no login
        nothing,   // every read succeeds with no bars, so only what a test puts in shows
        scripted,  // the fakes' own answers (see FakeToolReaders), for tests that script reads
    };
    struct Options {
        Reads reads = Reads::offline;
        // Antigravity's traces are on the machine, so the default tools include it.
        bool antigravity = false;
        // A cloud database is configured.
        bool cloud = false;
        // The widget file is written for real into the world's shared folder (no bus to signal
        // on) instead of to the recording fake.
        bool sharedFolder = false;
    };

    // The refresh tests' world: the readers answer what a test scripts (else the fakes' own
    // answers), Antigravity is there and a cloud database is configured.
    static Options scripted(bool antigravity = true) {
        return {.reads = Reads::scripted, .antigravity = antigravity, .cloud = true};
    }

    StoreTestKit() : StoreTestKit(Options{}) {}
    explicit StoreTestKit(Options options);
    ~StoreTestKit();

    // Builds the store over `providers` (the default tools without logs when empty).
    UsageStore& open(UsageStore::Providers providers = {});
    // Destroys the store, reopens the settings files and builds a new store.
    UsageStore& restart(UsageStore::Providers providers = {});
    // `open`, then `settle` and `clearRecords`, and the store forgets what the first merge left
    // on the widget and cloud side.
    UsageStore& start(UsageStore::Providers providers = {});
    // Runs queued events, finished pool work and due timers until nothing is left to do now.
    void settle();
    void refreshAndSettle();
    // Forgets the calls recorded so far; scripts and settings stay.
    void clearRecords();

    UsageStore& store() { return *store_; }
    UsageStore& operator*() { return *store_; }
    UsageStore* operator->() { return store_.get(); }
    // Destroys the store (the fakes and the world stay).
    void close() { store_.reset(); }
    Defaults& defaults() { return *world.defaults; }
    int scheduledRefreshes() const;

    // State that only a refresh would set. Each tells the store's observers, as a merge does.
    static void setReports(UsageStore& store, const QList<ProviderReport>& reports);
    static void setLimits(UsageStore& store, const QString& toolId, const QList<LimitBar>& bars,
                          const std::optional<QString>& error = std::nullopt);
    static void addHadNumbers(UsageStore& store, const QString& toolId);
    static void setNeedsLogin(UsageStore& store, const QString& toolId);
    static void setSyncStatus(UsageStore& store, const std::optional<QString>& status);
    static void setLastErrors(UsageStore& store, const QMap<QString, QString>& errors);
    static void setVia(UsageStore& store, const QString& toolId, const QString& via);
    static void setLastChecked(UsageStore& store, const QDateTime& checked);
    static void setFetchedAt(UsageStore& store, const QMap<QString, QDateTime>& times);
    static void setPlans(UsageStore& store, const QMap<QString, QString>& plans);
    static void setUpdated(UsageStore& store, const QDateTime& updated);

    // A report with just an id, the catalogue's name and bars, as a merge would leave it.
    static ProviderReport report(const QString& toolId, const QList<LimitBar>& bars = {});
    static LimitBar bar(const QString& id, double percent,
                        const std::optional<QDateTime>& resetsAt = std::nullopt,
                        const QString& label = QStringLiteral("Current session"));

    TestEnvironment world;
    FakeClock& clock;
    StoreFakes fakes;

private:
    Options options_;
    std::unique_ptr<SharedContainer> container_;
    std::unique_ptr<UsageStore> store_;
};
