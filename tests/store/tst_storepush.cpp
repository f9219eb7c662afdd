/*
 * Checks what the store hands on to the widgets and to iCloud. Tests put reports, sources, read
 * times and plans straight into a store that reads nothing by itself, call reloadWidgetsIfNeeded()
 * or pushToICloud(), and inspect what the fake sync recorded: snapshots written, widget reloads
 * and uploads. One test goes on to the real file in the shared folder. Starting the store may
 * already leave records behind, so tests that count writes from zero reset them after start().
 */
#include "StoreTestKit.h"

#include "platform/DateCoding.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Kit = StoreTestKit;

namespace {

// A bar labelled with its own id.
LimitBar bar(const QString& id, double percent, const std::optional<QDateTime>& resetsAt = {}) {
    return Kit::bar(id, percent, resetsAt, id);
}

void setClaude(UsageStore& store, double percent) {
    Kit::setReports(store, {Kit::report("claude", {bar("five_hour", percent)})});
}

}  // namespace

class TestStorePush : public QObject {
    Q_OBJECT

private slots:
    void widgetSnapshotFollowsVisibleReportsWithBars() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        const QDateTime now = t.world.clock.now();
        const QDateTime codexRead = now.addSecs(-40);
        const QDateTime updated = now.addSecs(-5);
        // Of the four reports two must drop out: grok has no bars, and cursor, which does have
        // one, is hidden just below.
        Kit::setReports(*t, {Kit::report("claude", {bar("five_hour", 12.5)}),
                             Kit::report("codex", {bar("primary", 7.49, now)}),
                             Kit::report("grok", {}), Kit::report("cursor", {bar("primary", 1)})});
        t->setHiddenTools({"cursor"});
        Kit::setVia(*t, QStringLiteral("claude"), QStringLiteral("claude.example"));
        Kit::setVia(*t, QStringLiteral("codex"), QStringLiteral("Codex app"));
        // Only codex gets a read time of its own and only claude a plan. The expected records
        // therefore show both fallbacks: claude takes the store's general update time, and codex
        // has no plan.
        Kit::setFetchedAt(*t, {{"codex", codexRead}});
        Kit::setPlans(*t, {{"claude", "Max"}});
        Kit::setUpdated(*t, updated);
        // Drops earlier writes, so the size of 1 below belongs to the one explicit call.
        t.fakes.sync.writes.clear();

        t->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.writes.size(), 1);
        const QList<SyncedUsage> expected{
            {"claude", "Claude Code", {bar("five_hour", 12.5)}, "claude.example", updated, "Max"},
            {"codex", "Codex", {bar("primary", 7.49, now)}, "Codex app", codexRead, std::nullopt}};
        // The whole list is compared, so order counts too, and 7.49 must arrive unrounded.
        QCOMPARE(t.fakes.sync.writes.last(), expected);
    }

    void widgetFileIsWrittenIntoTheSharedFolder() {
        StoreTestKit t({.reads = Kit::Reads::nothing, .sharedFolder = true});
        t.start();
        const QDateTime updated = t.world.clock.now();
        Kit::setUpdated(*t, updated);
        Kit::setReports(*t, {Kit::report("claude", {bar("five_hour", 12.5)})});
        t->reloadWidgetsIfNeeded();

        // Reads back the JSON from disk, which also covers the file name and the field names a
        // reader of the file depends on.
        QFile file(t.world.env->appGroupFolder + "/usage.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray records = QJsonDocument::fromJson(file.readAll()).array();
        QCOMPARE(records.size(), 1);
        const QJsonObject claude = records[0].toObject();
        QCOMPARE(claude.value("id").toString(), "claude");
        QCOMPARE(claude.value("name").toString(), "Claude Code");
        // Dates are stored as a plain number in the reference seconds of DateCoding, not as text.
        QCOMPARE(claude.value("updatedAt").toDouble(), DateCoding::toReferenceSeconds(updated));
        QCOMPARE(claude.value("limits").toArray()[0].toObject().value("percent").toDouble(), 12.5);
        // No source or plan was set. Such fields are left out of the record altogether instead of
        // being written as null.
        QVERIFY(!claude.contains("source"));
        QVERIFY(!claude.contains("plan"));
    }

    void freshInstallSimulationWritesAndUploadsNothing() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        // Switched on after start(), so the counters are reset below to leave out anything the
        // start itself wrote or reloaded.
        t.world.env->simulateFreshInstall = true;
        // The cloud is made available on purpose. Otherwise the missing upload would prove
        // nothing, because an unconfigured cloud uploads nothing either.
        t.fakes.sync.cloud = true;
        t.fakes.sync.writes.clear();
        t.fakes.sync.reloads = 0;
        setClaude(*t, 40);
        t->reloadWidgetsIfNeeded();
        t->pushToICloud({{"claude", {bar("five_hour", 40)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.writes.size(), 0);
        QCOMPARE(t.fakes.sync.reloads, 0);
        QCOMPARE(t.fakes.sync.uploads.size(), 0);
        QCOMPARE(t->syncStatus(), std::nullopt);
    }

    void cloudNotConfiguredClaimsNoSync() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        t->pushToICloud({{"claude", {bar("five_hour", 40)}}}, std::nullopt);
        QCOMPARE(t.fakes.sync.uploads.size(), 0);
        // The status stays empty, neither success nor failure, so nothing can suggest that a sync
        // took place.
        QCOMPARE(t->syncStatus(), std::nullopt);
    }

    void cloudRecordFields() {
        StoreTestKit t({.reads = Kit::Reads::nothing, .antigravity = true});
        t.start();
        t.fakes.sync.cloud = true;
        const QDateTime now = t.world.clock.now();
        const QDateTime grokRead = now.addSecs(-15);
        // Claude has both a remembered source and the one passed to pushToICloud() below. The
        // passed one must win, so "older via" may not turn up in the upload.
        Kit::setVia(*t, QStringLiteral("claude"), QStringLiteral("older via"));
        Kit::setVia(*t, QStringLiteral("grok"), QStringLiteral("grok.example"));
        Kit::setFetchedAt(*t, {{"grok", grokRead}});
        Kit::setPlans(*t, {{"grok", "SuperGrok"}});
        t->pushToICloud({{"claude", {bar("five_hour", 1)}},
                         {"gemini", {bar("gemini-session", 2)}},
                         {"grok", {bar("primary", 3)}},
                         {"mystery", {bar("primary", 4)}}},
                        QStringLiteral("Claude Code"));
        // Keyed by id, so the checks do not depend on the order of the uploaded records.
        QMap<QString, SyncedUsage> byId;
        for (const SyncedUsage& record : t.fakes.sync.uploads.last()) {
            byId.insert(record.id, record);
        }
        // No read time was stored for claude, so its record carries the current time; grok below
        // keeps its own time, 15 seconds earlier.
        QCOMPARE(
            byId.value("claude"),
            (SyncedUsage{
                "claude", "Claude Code", {bar("five_hour", 1)}, "Claude Code", now, std::nullopt}));
        // Nothing was stored as gemini's source, yet the record names one: the tool's display name
        // is used for it.
        QCOMPARE(byId.value("gemini"), (SyncedUsage{"gemini",
                                                    "Antigravity",
                                                    {bar("gemini-session", 2)},
                                                    "Antigravity",
                                                    now,
                                                    std::nullopt}));
        // The source passed in belongs to claude's numbers only; grok keeps its remembered one.
        QCOMPARE(byId.value("grok"),
                 (SyncedUsage{
                     "grok", "Grok", {bar("primary", 3)}, "grok.example", grokRead, "SuperGrok"}));
        // An id the store does not know is still uploaded. It serves as its own name, and the
        // source stays empty.
        QCOMPARE(byId.value("mystery"),
                 (SyncedUsage{
                     "mystery", "mystery", {bar("primary", 4)}, std::nullopt, now, std::nullopt}));
    }

    void theRefreshNotificationForcesTheNextReload() {
        StoreTestKit t({.reads = Kit::Reads::nothing});
        t.start();
        setClaude(*t, 40);
        t->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.reloads, 1);
        t.world.clock.advance(5);
        t->reloadWidgetsIfNeeded();
        // The bars are unchanged and only five seconds have passed, so the second call must not
        // reload the widgets again.
        QCOMPARE(t.fakes.sync.reloads, 1);
        // With the same data and the same clock time as the call before, the flag is the only
        // difference, so the second reload can come from nothing else.
        t->setForceWidgetReload(true);
        t->reloadWidgetsIfNeeded();
        QCOMPARE(t.fakes.sync.reloads, 2);
    }
};

QTEST_GUILESS_MAIN(TestStorePush)
#include "tst_storepush.moc"
