#include "StoreUnderTest.h"

#include "platform/DateCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using Access = UsageStoreTestAccess;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One check of the widget throttle: at `at` seconds, Claude's only bar shows `percent`.
struct WidgetCheck {
    double at = 0;
    double percent = 0;
    bool force = false;
    bool reloads = false;
};

// One push: at `at` seconds, Claude's bars are `percent` (NaN for an unreadable one);
// the upload answers `failure` (empty: success).
struct PushStep {
    double at = 0;
    double percent = 0;
    QString failure;
    bool uploads = false;
    QString status;  // empty: absent
};

void setClaude(UsageStore& store, double percent) {
    Access::setReports(store, {reportWith("claude", "Claude Code", {bar("five_hour", percent)})});
}

}  // namespace

Q_DECLARE_METATYPE(WidgetCheck)
Q_DECLARE_METATYPE(QList<WidgetCheck>)
Q_DECLARE_METATYPE(PushStep)
Q_DECLARE_METATYPE(QList<PushStep>)

class TestStorePush : public QObject {
    Q_OBJECT

private slots:
    void widgetSnapshotFollowsVisibleReportsWithBars() {
        StoreUnderTest t;
        const QDateTime now = t.world.clock.now();
        const QDateTime codexRead = now.addSecs(-40);
        const QDateTime updated = now.addSecs(-5);
        Access::setReports(*t.store, {reportWith("claude", "Claude Code", {bar("five_hour", 12.5)}),
                                      reportWith("codex", "Codex", {bar("primary", 7.49, now)}),
                                      reportWith("grok", "Grok", {}),
                                      reportWith("cursor", "Cursor", {bar("primary", 1)})});
        t.store->setHiddenTools({"cursor"});
        Access::setClaudeVia(*t.store, QStringLiteral("claude.example"));
        Access::setSourceVia(*t.store, {{"codex", "Codex app"}});
        Access::setFetchedAt(*t.store, {{"codex", codexRead}});
        Access::setPlans(*t.store, {{"claude", "Max"}});
        Access::setUpdated(*t.store, updated);
        t.fakes.sync.writes.clear();

        t.store->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.writes.size(), 1);
        const QList<SyncedUsage> expected{
            {"claude", "Claude Code", {bar("five_hour", 12.5)}, "claude.example", updated, "Max"},
            {"codex", "Codex", {bar("primary", 7.49, now)}, "Codex app", codexRead, std::nullopt}};
        QCOMPARE(t.fakes.sync.writes.last(), expected);
    }

    void widgetFileIsWrittenIntoTheSharedFolder() {
        StoreUnderTest t({.sharedFolder = true});
        const QDateTime updated = t.world.clock.now();
        Access::setUpdated(*t.store, updated);
        Access::setReports(*t.store,
                           {reportWith("claude", "Claude Code", {bar("five_hour", 12.5)})});
        t.store->reloadWidgetsIfNeeded();

        QFile file(t.world.env->appGroupFolder + "/usage.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray records = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(records.size(), 1);
        const QJsonObject claude = records[0].toObject();
        QCOMPARE(claude.value("id").toString(), "claude");
        QCOMPARE(claude.value("name").toString(), "Claude Code");
        QCOMPARE(claude.value("updatedAt").toDouble(), DateCoding::toReferenceSeconds(updated));
        QCOMPARE(claude.value("limits").toArray()[0].toObject().value("percent").toDouble(), 12.5);
        QVERIFY(!claude.contains("source"));
        QVERIFY(!claude.contains("plan"));
    }

    void widgetReloadThrottle_data() {
        QTest::addColumn<QList<WidgetCheck>>("checks");
        QTest::newRow("first check after start reloads")
            << QList<WidgetCheck>{{0, 40, false, true}};
        QTest::newRow("held-back change is still a change later") << QList<WidgetCheck>{
            {0, 40, false, true}, {30, 50, false, false}, {70, 50, false, true}};
        QTest::newRow("unchanged reloads only after 300 s") << QList<WidgetCheck>{
            {0, 40, false, true}, {299, 40, false, false}, {301, 40, false, true}};
        QTest::newRow("change needs more than 60 s") << QList<WidgetCheck>{
            {0, 40, false, true}, {60, 41, false, false}, {60.5, 41, false, true}};
        QTest::newRow("rounding hides a tiny change")
            << QList<WidgetCheck>{{0, 40.4, false, true}, {61, 40.45, false, false}};
        QTest::newRow("halves round away from zero")
            << QList<WidgetCheck>{{0, 12.5, false, true}, {61, 13.4, false, false}};
        QTest::newRow("refresh notification forces the next reload") << QList<WidgetCheck>{
            {0, 40, false, true}, {5, 40, true, true}, {10, 40, false, false}};
        QTest::newRow("unreadable percent keeps its place and can change")
            << QList<WidgetCheck>{{0, kNaN, false, true},
                                  {61, kNaN, false, false},
                                  {122, 40, false, true},
                                  {183, kNaN, false, true}};
    }
    void widgetReloadThrottle() {
        QFETCH(QList<WidgetCheck>, checks);
        StoreUnderTest t;
        const QDateTime start = t.world.clock.now();
        t.fakes.sync.writes.clear();
        t.fakes.sync.reloads = 0;
        int reloads = 0;
        for (const WidgetCheck& check : checks) {
            t.world.clock.setNow(start.addMSecs(qint64(check.at * 1000)));
            setClaude(*t.store, check.percent);
            if (check.force) {
                t.store->setForceWidgetReload(true);
            }
            t.store->reloadWidgetsIfNeeded();
            reloads += check.reloads ? 1 : 0;
            QVERIFY2(t.fakes.sync.reloads == reloads, qPrintable(QString::number(check.at)));
            QVERIFY(!Access::forceWidgetReload(*t.store));
        }
        // The file follows every check, reload or not.
        QCOMPARE(t.fakes.sync.writes.size(), checks.size());
    }

    void freshInstallSimulationWritesAndUploadsNothing() {
        StoreUnderTest t;
        t.world.env->simulateFreshInstall = true;
        t.fakes.sync.cloud = true;
        t.fakes.sync.writes.clear();
        t.fakes.sync.reloads = 0;
        setClaude(*t.store, 40);
        t.store->reloadWidgetsIfNeeded();
        t.store->pushToICloud({{"claude", {bar("five_hour", 40)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.writes.size(), 0);
        QCOMPARE(t.fakes.sync.reloads, 0);
        QCOMPARE(t.fakes.sync.uploads.size(), 0);
        QCOMPARE(t.store->syncStatus(), std::nullopt);
    }

    void cloudNotConfiguredClaimsNoSync() {
        StoreUnderTest t;
        t.store->pushToICloud({{"claude", {bar("five_hour", 40)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.uploads.size(), 0);
        QCOMPARE(t.store->syncStatus(), std::nullopt);
    }

    void pushThrottle_data() {
        QTest::addColumn<QList<PushStep>>("steps");
        const QString synced = "Synced to iCloud";
        QTest::newRow("unchanged waits more than 900 s") << QList<PushStep>{
            {0, 40, {}, true, synced}, {900, 40, {}, false, synced}, {901, 40, {}, true, synced}};
        QTest::newRow("changed goes at once")
            << QList<PushStep>{{0, 40, {}, true, synced}, {10, 41, {}, true, synced}};
        QTest::newRow("failure is retried with the same bars")
            << QList<PushStep>{{0, 40, {}, true, synced},
                               {10, 41, "offline", true, "iCloud sync failed: offline"},
                               {20, 41, {}, true, synced}};
        QTest::newRow("failed 900-second push is retried")
            << QList<PushStep>{{0, 40, {}, true, synced},
                               {901, 40, "quota", true, "iCloud sync failed: quota"},
                               {902, 40, {}, true, synced}};
        QTest::newRow("unencodable numbers are not uploaded and not called synced")
            << QList<PushStep>{
                   {0,
                    kNaN,
                    {},
                    false,
                    "iCloud sync failed: the numbers of Claude Code could not be encoded"},
                   {10, 40, {}, true, synced}};
    }
    void pushThrottle() {
        QFETCH(QList<PushStep>, steps);
        StoreUnderTest t;
        t.fakes.sync.cloud = true;
        const QDateTime start = t.world.clock.now();
        int uploads = 0;
        for (const PushStep& step : steps) {
            t.world.clock.setNow(start.addMSecs(qint64(step.at * 1000)));
            if (!step.failure.isEmpty()) {
                t.fakes.sync.answers.push_back(step.failure);
            }
            t.store->pushToICloud({{"claude", {bar("five_hour", step.percent)}}}, std::nullopt);
            uploads += step.uploads ? 1 : 0;
            QVERIFY2(t.fakes.sync.uploads.size() == uploads, qPrintable(QString::number(step.at)));
            QCOMPARE(t.store->syncStatus().value_or(QString()), step.status);
        }
    }

    void pushKeepsOtherToolsAndSkipsOnlyTheBadRecord() {
        StoreUnderTest t;
        t.fakes.sync.cloud = true;
        t.store->pushToICloud({{"claude", {bar("five_hour", 40)}}, {"codex", {bar("primary", 5)}}},
                              std::nullopt);
        QCOMPARE(t.fakes.sync.uploads.last().size(), 2);

        // An empty list neither uploads the tool nor forgets what it last pushed.
        t.world.clock.advance(10);
        t.store->pushToICloud({{"claude", {}}, {"codex", {bar("primary", 6)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.uploads.size(), 2);
        QCOMPARE(t.fakes.sync.uploads.last().size(), 1);
        QCOMPARE(t.fakes.sync.uploads.last()[0].id, "codex");
        QCOMPARE(Access::lastPushed(*t.store).value("claude"),
                 QList<LimitBar>{bar("five_hour", 40)});

        // One unreadable record: the rest goes up, the bad one stays pending and is reported.
        t.world.clock.advance(10);
        t.store->pushToICloud(
            {{"claude", {bar("five_hour", kNaN)}}, {"codex", {bar("primary", 7)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.uploads.size(), 3);
        QCOMPARE(t.fakes.sync.uploads.last().size(), 1);
        QCOMPARE(t.fakes.sync.uploads.last()[0].id, "codex");
        QCOMPARE(t.store->syncStatus(),
                 "iCloud sync failed: the numbers of Claude Code could not be encoded");
        QCOMPARE(Access::lastPushed(*t.store).value("codex"), QList<LimitBar>{bar("primary", 7)});
        QCOMPARE(Access::lastPushed(*t.store).value("claude"),
                 QList<LimitBar>{bar("five_hour", 40)});
    }

    void cloudRecordFields() {
        StoreUnderTest t({.antigravity = true});
        t.fakes.sync.cloud = true;
        const QDateTime now = t.world.clock.now();
        const QDateTime grokRead = now.addSecs(-15);
        Access::setClaudeVia(*t.store, QStringLiteral("older via"));
        Access::setSourceVia(*t.store, {{"grok", "grok.example"}});
        Access::setFetchedAt(*t.store, {{"grok", grokRead}});
        Access::setPlans(*t.store, {{"grok", "SuperGrok"}});
        t.store->pushToICloud({{"claude", {bar("five_hour", 1)}},
                               {"gemini", {bar("gemini-session", 2)}},
                               {"grok", {bar("primary", 3)}},
                               {"mystery", {bar("primary", 4)}}},
                              QStringLiteral("Claude Code"));
        QMap<QString, SyncedUsage> byId;
        for (const SyncedUsage& record : t.fakes.sync.uploads.last()) {
            byId.insert(record.id, record);
        }
        QCOMPARE(
            byId.value("claude"),
            (SyncedUsage{
                "claude", "Claude Code", {bar("five_hour", 1)}, "Claude Code", now, std::nullopt}));
        QCOMPARE(byId.value("gemini"), (SyncedUsage{"gemini",
                                                    "Antigravity",
                                                    {bar("gemini-session", 2)},
                                                    "Antigravity",
                                                    now,
                                                    std::nullopt}));
        QCOMPARE(byId.value("grok"),
                 (SyncedUsage{
                     "grok", "Grok", {bar("primary", 3)}, "grok.example", grokRead, "SuperGrok"}));
        QCOMPARE(byId.value("mystery"),
                 (SyncedUsage{
                     "mystery", "mystery", {bar("primary", 4)}, std::nullopt, now, std::nullopt}));
    }
};

QTEST_GUILESS_MAIN(TestStorePush)
#include "tst_storepush.moc"
