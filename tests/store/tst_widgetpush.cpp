/*
 * Checks when WidgetPush reloads the widgets, when it uploads to the cloud copy, and what the
 * records it hands over contain. Each test builds a PushWorld, moves its clock, calls the push
 * directly and then reads what the recording sync collected and the last status the push reported.
 * The throttle tests run tables of steps against a single world, so each step depends on the
 * reloads, uploads and failures before it, and the order of the rows matters.
 */
#include "FakeClock.h"
#include "FakeUsageSync.h"
#include "model/ToolInfo.h"
#include "store/WidgetPush.h"

#include <QTest>

#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The push over a recording sync in virtual time; `status` holds the last upload outcome.
struct PushWorld {
    PushWorld() {
        // The lambda writes through this world's address; the connection ends when `push`, a
        // member of the same world, is destroyed.
        QObject::connect(&push, &WidgetPush::synced, [this](const QString& s) { status = s; });
    }
    // The clock and the sync are declared before `push` because it is built from them; members go
    // in reverse order, so they also outlive it.
    FakeClock clock;
    FakeUsageSync sync;
    WidgetPush push{clock, sync};
    QString status;
};

// The id fills both of the first two fields and the last two stay absent, so bars made here differ
// only by id and percent.
LimitBar bar(const QString& id, double percent) {
    return LimitBar{id, id, percent, std::nullopt, std::nullopt};
}

WidgetPush::Tool tool(const QString& id, const QString& name, QList<LimitBar> bars) {
    return {id, name, std::move(bars), std::nullopt, std::nullopt, std::nullopt};
}

WidgetPush::Tool claude(double percent) {
    return tool("claude", "Claude Code", {bar("five_hour", percent)});
}

WidgetPush::Tool codex(double percent) {
    return tool("codex", "Codex", {bar("primary", percent)});
}

// One check of the widget throttle: at `at` seconds, Claude's only bar shows `percent`.
struct WidgetCheck {
    // Seconds since the start of the test, not since the check before.
    double at = 0;
    double percent = 0;
    bool force = false;
    bool reloads = false;
};

// One push: at `at` seconds, Claude's bars are `percent` (NaN for an unreadable one);
// the upload answers `failure` (empty: success).
struct PushStep {
    // Counted from the start of the test, as in WidgetCheck.
    double at = 0;
    double percent = 0;
    QString failure;
    bool uploads = false;
    QString status;  // empty: absent
};

}  // namespace

Q_DECLARE_METATYPE(WidgetCheck)
Q_DECLARE_METATYPE(QList<WidgetCheck>)
Q_DECLARE_METATYPE(PushStep)
Q_DECLARE_METATYPE(QList<PushStep>)

class TestWidgetPush : public QObject {
    Q_OBJECT

private slots:
    // Both copies come from the same record; only the cloud copy names Antigravity as the
    // source of Gemini's numbers.
    void theCopiesDifferOnlyInGeminisSource_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("via");
        QTest::addColumn<std::optional<QString>>("cloudSource");
        QTest::newRow("gemini") << "gemini" << std::optional<QString>()
                                << std::optional<QString>("Antigravity");
        // A `via` of its own does not win for Gemini: the cloud copy still says Antigravity, while
        // the widget copy keeps "elsewhere".
        QTest::newRow("gemini with a via") << "gemini" << std::optional<QString>("elsewhere")
                                           << std::optional<QString>("Antigravity");
        // For the other ids the cloud copy passes `via` through as it is, present or absent.
        QTest::newRow("grok") << "grok" << std::optional<QString>("grok.com")
                              << std::optional<QString>("grok.com");
        QTest::newRow("claude, no via")
            << "claude" << std::optional<QString>() << std::optional<QString>();
    }
    void theCopiesDifferOnlyInGeminisSource() {
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, via);
        QFETCH(std::optional<QString>, cloudSource);
        // Thirty seconds before the fallback, so a record that carried the wrong one of the two
        // times would fail the comparison.
        const QDateTime fetched = FakeClock().now().addSecs(-30);
        const QDateTime fallback = FakeClock().now();
        WidgetPush::Tool known{id, "Name", {bar("a", 5)}, via, fetched, QStringLiteral("Pro")};
        const SyncedUsage widget = WidgetPush::record(WidgetPush::Copy::widget, known, fallback);
        SyncedUsage cloud = WidgetPush::record(WidgetPush::Copy::cloud, known, fallback);
        QCOMPARE(widget, (SyncedUsage{id, "Name", {bar("a", 5)}, via, fetched, "Pro"}));
        QCOMPARE(cloud.source, cloudSource);
        // With the source evened out, comparing the whole records shows that no other field
        // differs.
        cloud.source = widget.source;
        QCOMPARE(cloud, widget);

        // Without a known fetch time the record carries the time it is given.
        WidgetPush::Tool unknown = tool(id, "Name", {});
        QCOMPARE(WidgetPush::record(WidgetPush::Copy::widget, unknown, fallback).updatedAt,
                 fallback);
        QCOMPARE(WidgetPush::record(WidgetPush::Copy::widget, unknown, fallback).plan,
                 std::nullopt);
    }

    void cloudNotConfiguredUploadsNothing() {
        PushWorld t;
        t.push.pushToCloud({claude(40)});
        QCOMPARE(t.sync.uploads.size(), 0);
        // Skipping the upload is not reported as a failure: the status stays empty.
        QCOMPARE(t.status, QString());
    }

    void widgetReloadThrottle_data() {
        QTest::addColumn<QList<WidgetCheck>>("checks");
        QTest::newRow("first check after start reloads")
            << QList<WidgetCheck>{{0, 40, false, true}};
        // The change to 50 at 30 s comes too soon and is held back. At 70 s the percent is
        // compared with the 40 of the last reload; had the 50 been remembered at 30 s, this check
        // would see no change and wait on.
        QTest::newRow("held-back change is still a change later") << QList<WidgetCheck>{
            {0, 40, false, true}, {30, 50, false, false}, {70, 50, false, true}};
        QTest::newRow("unchanged reloads only after 300 s") << QList<WidgetCheck>{
            {0, 40, false, true}, {299, 40, false, false}, {301, 40, false, true}};
        // The limit is strict: exactly 60 s after the last reload is too early, 60.5 s is enough.
        QTest::newRow("change needs more than 60 s") << QList<WidgetCheck>{
            {0, 40, false, true}, {60, 41, false, false}, {60.5, 41, false, true}};
        // Both 40.4 and 40.45 round to 40. The check comes at 61 s, past the 60 s limit, so only
        // the rounding can hold the reload back.
        QTest::newRow("rounding hides a tiny change")
            << QList<WidgetCheck>{{0, 40.4, false, true}, {61, 40.45, false, false}};
        // 12.5 rounds to 13 and so does 13.4, so nothing changed. Rounding halves to even would
        // give 12 and then 13, and a reload.
        QTest::newRow("halves round away from zero")
            << QList<WidgetCheck>{{0, 12.5, false, true}, {61, 13.4, false, false}};
        // At 5 s the percent is unchanged and the time too short, so only the flag can cause the
        // reload. At 10 s there is none: the flag works once.
        QTest::newRow("refresh notification forces the next reload") << QList<WidgetCheck>{
            {0, 40, false, true}, {5, 40, true, true}, {10, 40, false, false}};
        // NaN never equals itself, so a plain comparison would see a change at 61 s; two
        // unreadable values must count as the same. Going from NaN to 40 and back are both real
        // changes. The checks are 61 s apart, so the 60 s limit never decides.
        QTest::newRow("unreadable percent keeps its place and can change")
            << QList<WidgetCheck>{{0, kNaN, false, true},
                                  {61, kNaN, false, false},
                                  {122, 40, false, true},
                                  {183, kNaN, false, true}};
    }
    void widgetReloadThrottle() {
        QFETCH(QList<WidgetCheck>, checks);
        PushWorld t;
        const QDateTime start = t.clock.now();
        int reloads = 0;
        for (const WidgetCheck& check : checks) {
            // Whole milliseconds keep the half second of 60.5. setNow only changes the date and
            // fires no callbacks.
            t.clock.setNow(start.addMSecs(qint64(check.at * 1000)));
            if (check.force) {
                t.push.setForceReload(true);
            }
            t.push.reloadWidgetsIfNeeded({claude(check.percent)}, start);
            // A running total, so a missing or extra reload fails at the very step where it
            // happens.
            reloads += check.reloads ? 1 : 0;
            QVERIFY2(t.sync.reloads == reloads, qPrintable(QString::number(check.at)));
            // The flag is down after each check, also after the one that was forced.
            QVERIFY(!t.push.forceReload());
        }
        // The file follows every check, reload or not.
        QCOMPARE(t.sync.writes.size(), checks.size());
    }

    void pushThrottle_data() {
        QTest::addColumn<QList<PushStep>>("steps");
        const QString synced = "Synced to your cloud copy";
        // Again a strict limit: at 900 s nothing goes up and the status stays as it was, at 901 s
        // the same bars are sent again.
        QTest::newRow("unchanged waits more than 900 s") << QList<PushStep>{
            {0, 40, {}, true, synced}, {900, 40, {}, false, synced}, {901, 40, {}, true, synced}};
        // Unlike the widget reload, a changed percent has no shortest wait: 10 s after the last
        // upload it goes up.
        QTest::newRow("changed goes at once")
            << QList<PushStep>{{0, 40, {}, true, synced}, {10, 41, {}, true, synced}};
        // The failed 41 must not count as pushed. If it did, the same 41 at 20 s would look
        // unchanged and wait until more than 900 s had passed.
        QTest::newRow("failure is retried with the same bars")
            << QList<PushStep>{{0, 40, {}, true, synced},
                               {10, 41, "offline", true, "Cloud copy failed: offline"},
                               {20, 41, {}, true, synced}};
        // The failed try at 901 s must not restart the wait: at 902 s it is only 1 s old, but the
        // last success is 902 s back, so the push is due.
        QTest::newRow("failed 900-second push is retried")
            << QList<PushStep>{{0, 40, {}, true, synced},
                               {901, 40, "quota", true, "Cloud copy failed: quota"},
                               {902, 40, {}, true, synced}};
        // NaN has no form in JSON, so nothing is sent, and the status names the tool instead of
        // claiming success. The readable 40 goes up 10 s later.
        QTest::newRow("unencodable numbers are not uploaded and not called synced")
            << QList<PushStep>{
                   {0,
                    kNaN,
                    {},
                    false,
                    "Cloud copy failed: the numbers of Claude Code could not be encoded"},
                   {10, 40, {}, true, synced}};
    }
    void pushThrottle() {
        QFETCH(QList<PushStep>, steps);
        PushWorld t;
        t.sync.cloud = true;
        const QDateTime start = t.clock.now();
        int uploads = 0;
        for (const PushStep& step : steps) {
            t.clock.setNow(start.addMSecs(qint64(step.at * 1000)));
            // The answer has to be queued before the push that will use it.
            if (!step.failure.isEmpty()) {
                t.sync.answers.push_back(step.failure);
            }
            t.push.pushToCloud({claude(step.percent)});
            uploads += step.uploads ? 1 : 0;
            QVERIFY2(t.sync.uploads.size() == uploads, qPrintable(QString::number(step.at)));
            // No events are run between the push and these checks, so the upload and its status
            // must be complete when pushToCloud returns.
            QCOMPARE(t.status, step.status);
        }
    }

    void pushKeepsOtherToolsAndSkipsOnlyTheBadRecord() {
        PushWorld t;
        t.sync.cloud = true;
        // Codex goes from 5 to 6 to 7 over the three pushes, so it is due each time and the upload
        // count rises even when Claude is left out.
        t.push.pushToCloud({claude(40), codex(5)});
        QCOMPARE(t.sync.uploads.last().size(), 2);

        // An empty list neither uploads the tool nor forgets what it last pushed.
        t.clock.advance(10);
        t.push.pushToCloud({tool("claude", "Claude Code", {}), codex(6)});
        QCOMPARE(t.sync.uploads.size(), 2);
        QCOMPARE(t.sync.uploads.last().size(), 1);
        QCOMPARE(t.sync.uploads.last()[0].id, "codex");
        QCOMPARE(t.push.lastPushed().value("claude"), QList<LimitBar>{bar("five_hour", 40)});

        // One unreadable record: the rest goes up, the bad one stays pending and is reported.
        t.clock.advance(10);
        t.push.pushToCloud({claude(kNaN), codex(7)});
        QCOMPARE(t.sync.uploads.size(), 3);
        QCOMPARE(t.sync.uploads.last().size(), 1);
        QCOMPARE(t.sync.uploads.last()[0].id, "codex");
        QCOMPARE(t.status, "Cloud copy failed: the numbers of Claude Code could not be encoded");
        // Codex counts as pushed although the status reports a failure: success is kept for each
        // tool, not for the whole push.
        QCOMPARE(t.push.lastPushed().value("codex"), QList<LimitBar>{bar("primary", 7)});
        QCOMPARE(t.push.lastPushed().value("claude"), QList<LimitBar>{bar("five_hour", 40)});
    }
};

QTEST_GUILESS_MAIN(TestWidgetPush)
#include "tst_widgetpush.moc"
