#include "StoreUnderTest.h"

#include "platform/DateCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Access = UsageStoreTestAccess;

namespace {

void setClaude(UsageStore& store, double percent) {
    Access::setReports(store, {reportWith("claude", "Claude Code", {bar("five_hour", percent)})});
}

}  // namespace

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

    void theRefreshNotificationForcesTheNextReload() {
        StoreUnderTest t;
        setClaude(*t.store, 40);
        t.store->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.reloads, 1);
        t.world.clock.advance(5);
        t.store->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.reloads, 1);
        t.store->setForceWidgetReload(true);
        t.store->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.reloads, 2);
    }
};

QTEST_GUILESS_MAIN(TestStorePush)
#include "tst_storepush.moc"
