/*
 * Feeds hand-built usage reports to AlertManager and compares three results: the notifications a
 * recording notifier received, the reset-soon notices still pending, and the JSON state kept in
 * the defaults. Evaluations build on each other, because level, window and percent are stored
 * under keys like "codex|secondary|level", so the order of evaluate calls in a test is part of
 * what it checks. Time comes from a fake clock that the tests set and advance themselves.
 * Functions ending in _data fill rows, and Qt Test runs the function of the same name once for
 * each row, each time with a new world.
 */
#include "FakeNotifier.h"
#include "ScopedTimeZone.h"
#include "TestEnvironment.h"
#include "services/AlertManager.h"

#include <QJsonObject>
#include <QtTest>

#include <limits>

namespace {

// The expected texts depend on this moment: a reset on 18 December reads "Fri 9:00 AM", one at
// 18:40 on the same day only "6:40 PM".
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);  // a Wednesday

// The id becomes the first part of the state keys and the end of the "resetSoon-" ids; the name
// appears only in the texts. Fields not set here keep their defaults.
ProviderReport report(const QString& id, const QString& name, QList<LimitBar> bars) {
    ProviderReport r;
    r.id = id;
    r.name = name;
    r.limits = std::move(bars);
    return r;
}

// An empty resetsAt means the reset time is unknown. The id matters beyond the state key:
// "five_hour" and "primary" bars get a reset-soon notice, "seven_day" does not.
LimitBar bar(const QString& id, const QString& label, double percent,
             std::optional<QDateTime> resetsAt) {
    LimitBar b;
    b.id = id;
    b.label = label;
    b.percent = percent;
    b.resetsAt = resetsAt;
    return b;
}

// One world with a recording notifier, in UTC and US English so texts are fixed.
struct Alerts {
    Alerts() {
        world.clock.setNow(kNow);
        alerts.registerDefaults();
    }
    // The order of these members matters, as they are built from top to bottom: the time zone is
    // set before anything formats a time, and the manager comes last because it is built from the
    // others. It is also destroyed first, while they still exist.
    ScopedTimeZone zone{"UTC"};
    TestEnvironment world;
    FakeNotifier notifier;
    AlertManager alerts{*world.defaults, world.clock, notifier};
};

}  // namespace

class TestAlertManager : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the test functions. The expected "6:40 PM" and "Fri" would differ under
    // another default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void registersTheSwitchesWithoutOverridingAChoice() {
        TestEnvironment world;
        // Stored before registerDefaults runs, so the check at the end shows that registering does
        // not replace a stored value.
        world.defaults->setBoolean("alertSound", false);
        FakeNotifier notifier;
        AlertManager alerts(*world.defaults, world.clock, notifier);
        alerts.registerDefaults();
        for (const char* key : {"alertAt80", "alertAt90", "alertOnReset", "alertResetSoon"}) {
            QCOMPARE(world.defaults->boolean(QString::fromLatin1(key)), true);
        }
        QCOMPARE(world.defaults->boolean("alertSound"), false);
    }

    void remembersADeniedPermission() {
        TestEnvironment world;
        FakeNotifier notifier;
        AlertManager alerts(*world.defaults, world.clock, notifier);
        QVERIFY(!alerts.permissionDenied());
        // Sets the flag directly, in both directions, without asking the notifier.
        alerts.applyAuthorization(false);
        QVERIFY(alerts.permissionDenied());
        alerts.applyAuthorization(true);
        QVERIFY(!alerts.permissionDenied());

        // Asking means asking whether a notification server is there.
        notifier.serverRuns = false;
        alerts.requestAuthorization();
        // The answer may arrive through the event loop, so the check is retried while events are
        // processed.
        QTRY_VERIFY(alerts.permissionDenied());
        notifier.serverRuns = true;
        alerts.refreshPermission();
        QTRY_VERIFY(!alerts.permissionDenied());
    }

    // Each step is a setting ("key=value"), or an evaluation of one weekly Codex bar: its percent,
    // after moving its reset time by "+seconds" when given.
    void levelsOncePerWindow_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("level");  // stored at the end

        QTest::newRow("first sight at 85")
            << QStringList{"85"} << QStringList{"Codex at 80%"} << 80.0;
        // 95 passes both levels at once. Only the higher one is announced, and storing 90 covers
        // the 80 as well.
        QTest::newRow("50 to 95 posts only critical")
            << QStringList{"50", "95"} << QStringList{"Codex almost at limit"} << 90.0;
        // Within one window the stored level does not fall: 91 stores 90, 50 leaves it there, and
        // 92 finds it already announced.
        QTest::newRow("falls and rises in one window")
            << QStringList{"83.4", "91", "50", "92"}
            << QStringList{"Codex at 80%", "Codex almost at limit"} << 90.0;
        // The silent 85 stores level 80, so 86 has nothing new to announce once the switch is back
        // on.
        QTest::newRow("switch off still records the level")
            << QStringList{"alertAt80=false", "85", "alertAt80=true", "86"} << QStringList{}
            << 80.0;
        // Reset times may drift between reports. A shift of exactly 600 s still counts as the same
        // window and keeps the stored level.
        QTest::newRow("reset 600 s later is the same window")
            << QStringList{"85", "+600 86"} << QStringList{"Codex at 80%"} << 80.0;
        // No reset note here, since usage rose from 85 to 86 instead of falling.
        QTest::newRow("reset 601 s later re-arms the levels")
            << QStringList{"85", "+601 86"} << QStringList{"Codex at 80%", "Codex at 80%"} << 80.0;
        // A reset note needs a later window and a fall from heavy use, here 62 to 3 and 95 to 85.
        // The 85 is also past the warning level, so that evaluation posts two notes, the reset
        // first.
        QTest::newRow("reset after heavy use, before its level")
            << QStringList{"62", "+3600 3", "95", "+3600 85"}
            << QStringList{"Codex this week reset", "Codex almost at limit",
                           "Codex this week reset", "Codex at 80%"}
            << 80.0;
        // Usage falls from 45 to 44 in a new window, but 45 is too little for a reset note. The
        // level is still announced again.
        QTest::newRow("reset from 45 re-arms without a note")
            << QStringList{"alertWarnLevel=40", "45", "+3600 44"}
            << QStringList{"Codex at 40%", "Codex at 40%"} << 40.0;
        QTest::newRow("reset switch off")
            << QStringList{"alertOnReset=false", "62", "+3600 3"} << QStringList{} << 0.0;
        // The stored 80 is below the new level of 85, so 86 reaches a level not yet announced.
        QTest::newRow("raised warning level announces again")
            << QStringList{"80", "alertWarnLevel=85", "86"}
            << QStringList{"Codex at 80%", "Codex at 85%"} << 85.0;
        // The stored 80 already covers the new level of 70, so 87 stays silent and 80 remains
        // stored.
        QTest::newRow("lowered warning level announces nothing")
            << QStringList{"86", "alertWarnLevel=70", "87"} << QStringList{"Codex at 80%"} << 80.0;
        // Both settings fall back to 80 and 90. The last step also shows that a level counts as
        // reached at exactly its value.
        QTest::newRow("level 0 or less counts as unset")
            << QStringList{"alertWarnLevel=0", "alertCriticalLevel=-5", "85", "90"}
            << QStringList{"Codex at 80%", "Codex almost at limit"} << 90.0;
        // The title cuts 72.9 to 72, while the state keeps the fraction so that later comparisons
        // use the real level.
        QTest::newRow("fractional level shows its whole part")
            << QStringList{"alertWarnLevel=72.9", "73"} << QStringList{"Codex at 72%"} << 72.9;
    }
    void levelsOncePerWindow() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, titles);
        QFETCH(double, level);
        Alerts a;
        // Carried from step to step: each "+seconds" moves it further from where the last one left
        // it.
        QDateTime resetsAt = kNow.addDays(2);
        for (const QString& step : steps) {
            if (step.contains(QLatin1Char('='))) {
                const QString key = step.section(QLatin1Char('='), 0, 0);
                const QString value = step.section(QLatin1Char('='), 1);
                // Switches must be stored as booleans and levels as numbers, so the text of the
                // value picks the setter.
                if (value == QLatin1String("true") || value == QLatin1String("false")) {
                    a.world.defaults->setBoolean(key, value == QLatin1String("true"));
                } else {
                    a.world.defaults->setNumber(key, value.toDouble());
                }
                continue;
            }
            QString percent = step;
            if (step.startsWith(QLatin1Char('+'))) {
                // The leading plus sign is part of the number: "+600 86" gives 600 seconds here
                // and a percent of 86 below.
                resetsAt = resetsAt.addSecs(step.section(QLatin1Char(' '), 0, 0).toLongLong());
                percent = step.section(QLatin1Char(' '), 1);
            }
            a.alerts.evaluate({report(
                "codex", "Codex", {bar("secondary", "This week", percent.toDouble(), resetsAt)})});
        }
        QCOMPARE(a.notifier.titles(), titles);
        const QJsonObject state = a.world.defaults->raw(AlertManager::kStateKey)->toObject();
        QCOMPARE(state.value("codex|secondary|level").toDouble(), level);
        // The stored window follows the latest reset time, even when a shift of up to 600 s did
        // not open a new window.
        QCOMPARE(state.value("codex|secondary|window").toDouble(),
                 static_cast<double>(resetsAt.toSecsSinceEpoch()));
    }

    // The texts in full; `previous` is evaluated first with a reset time a day earlier.
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // A negative value means there is no earlier evaluation.
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QDateTime>("resetsAt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        // The title names the level reached, 80, while the body gives the usage itself, 83.4
        // rounded to 83.
        QTest::newRow("warning, reset on another day")
            << "Codex"
            << "This week" << -1.0 << 83.4 << QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC)
            << "Codex at 80%"
            << "You've used 83% of your Codex this week. Resets Fri 9:00 AM.";
        QTest::newRow("critical, reset later today")
            << "Claude Code"
            << "Current session" << -1.0 << 92.0
            << QDateTime(QDate(2026, 12, 16), QTime(18, 40), Qt::UTC)
            << "Claude Code almost at limit"
            << "You've used 92% of your Claude Code current session. Resets at 6:40 PM.";
        QTest::newRow("no reset time, half rounds up")
            << "Grok"
            << "Monthly" << -1.0 << 80.5 << QDateTime() << "Grok at 80%"
            << "You've used 81% of your Grok monthly.";
        // The earlier window ends a day before this one, far beyond the 600 s tolerance, so the
        // fall from 62 to 2.5 counts as a reset.
        QTest::newRow("reset, half rounds up")
            << "Codex"
            << "This week" << 62.0 << 2.5 << QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC)
            << "Codex this week reset"
            << "You're back to 3%. Full limit available.";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(double, previous);
        QFETCH(double, percent);
        QFETCH(QDateTime, resetsAt);
        QFETCH(QString, title);
        QFETCH(QString, body);
        Alerts a;
        // The row with an invalid date stands for a bar without a reset time.
        const auto reset = resetsAt.isValid() ? std::optional(resetsAt) : std::nullopt;
        if (previous >= 0) {
            a.alerts.evaluate(
                {report("tool", name, {bar("seven_day", label, previous, resetsAt.addDays(-1))})});
        }
        a.alerts.evaluate({report("tool", name, {bar("seven_day", label, percent, reset)})});
        // Exactly one post: the earlier evaluation at 62 lies below the warning level and must
        // stay silent.
        QCOMPARE(a.notifier.posted.size(), 1);
        QCOMPARE(a.notifier.posted.last().title, title);
        QCOMPARE(a.notifier.posted.last().body, body);
        QVERIFY(a.notifier.posted.last().sound);

        // The sound setting is read for each post, so a change applies without a new manager. The
        // unused id "other" has no stored level, which lets 99 post again.
        a.world.defaults->setBoolean("alertSound", false);
        a.alerts.evaluate({report("other", name, {bar("seven_day", label, 99, reset)})});
        QVERIFY(!a.notifier.posted.last().sound);
    }

    // A bar without a finite percent is left out; the state stays readable, so no tool's
    // levels are forgotten and announced again.
    void nonFinitePercentLeavesTheStateIntact() {
        ScopedTimeZone zone("UTC");
        TestEnvironment world;
        world.clock.setNow(kNow);
        FakeNotifier notifier;
        const QDateTime reset = kNow.addDays(2);
        const auto codex = [reset](double percent) {
            return report("codex", "Codex", {bar("secondary", "This week", percent, reset)});
        };
        // This manager is gone after the statement. What the later ones know of the 85 comes only
        // from the stored state.
        AlertManager(*world.defaults, world.clock, notifier).evaluate({codex(85)});
        for (double bad :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            // Each round as after a restart: the state comes back from the file.
            AlertManager alerts(*world.defaults, world.clock, notifier);
            // The bad bar comes first, so this also shows that the tools after it are still
            // evaluated.
            alerts.evaluate(
                {report("claude", "Claude Code", {bar("five_hour", "Current session", bad, reset)}),
                 codex(86)});
            world.reopenDefaults();
        }
        // A lost state would show up here as a second note, because 86 would count as first seen
        // above 80.
        QCOMPARE(notifier.titles(), QStringList{"Codex at 80%"});
        const QJsonObject state = world.defaults->raw(AlertManager::kStateKey)->toObject();
        QCOMPARE(state.value("codex|secondary|pct").toDouble(), 86.0);
        QVERIFY(!state.contains("claude|five_hour|pct"));
    }

    void resetSoonScheduling_data() {
        QTest::addColumn<QString>("barId");
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("resetIn");  // seconds; 0: no reset time
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("scheduled");

        QTest::newRow("session bar in 3 h") << "five_hour" << 42.0 << 3 * 3600 << true << true;
        QTest::newRow("primary bar counts too") << "primary" << 42.0 << 3 * 3600 << true << true;
        QTest::newRow("only the session bar counts")
            << "seven_day" << 42.0 << 3 * 3600 << true << false;
        QTest::newRow("nothing used") << "five_hour" << 0.0 << 3 * 3600 << true << false;
        QTest::newRow("no reset time") << "five_hour" << 42.0 << 0 << true << false;
        // The notice is due 30 minutes before the reset. With 1805 s left that is 5 s from now,
        // too close to schedule; with 1806 s it is 6 s away and is scheduled.
        QTest::newRow("30 min 5 s away") << "five_hour" << 42.0 << 1805 << true << false;
        QTest::newRow("30 min 6 s away") << "five_hour" << 42.0 << 1806 << true << true;
        QTest::newRow("switch off") << "five_hour" << 42.0 << 3 * 3600 << false << false;
    }
    void resetSoonScheduling() {
        QFETCH(QString, barId);
        QFETCH(double, percent);
        QFETCH(int, resetIn);
        QFETCH(bool, switchOn);
        QFETCH(bool, scheduled);
        Alerts a;
        // A notice from an earlier evaluation is replaced or removed in every case.
        const QDateTime earlier = kNow.addSecs(4 * 3600);
        // Puts a notice in place that is due in 3 h 30 min, so each row starts with one to replace
        // or remove.
        a.alerts.evaluate({report("codex", "Codex", {bar("primary", "Session", 10, earlier)})});
        QCOMPARE(a.alerts.pendingResetSoon(), QStringList{"resetSoon-codex"});

        a.world.defaults->setBoolean("alertResetSoon", switchOn);
        const auto reset = resetIn ? std::optional(kNow.addSecs(resetIn)) : std::nullopt;
        // The notice id holds only the tool's id, so a "five_hour" bar replaces the notice that a
        // "primary" bar scheduled.
        a.alerts.evaluate({report("codex", "Codex", {bar(barId, "Session", percent, reset)})});
        QCOMPARE(a.alerts.pendingResetSoon(),
                 scheduled ? QStringList{"resetSoon-codex"} : QStringList{});
        // Goes past both the 3 h and the 4 h reset. An earlier notice left behind would fire as
        // well and raise the count.
        a.world.clock.advance(6 * 3600);
        QCOMPARE(a.notifier.posted.size(), scheduled ? 1 : 0);
        QVERIFY(a.alerts.pendingResetSoon().isEmpty());
    }

    // The notice comes exactly 30 minutes before the reset, with the latest numbers; one whose
    // timer fires only after the reset (the computer slept) says nothing.
    void resetSoonTiming() {
        Alerts a;
        const QDateTime reset = kNow.addSecs(3 * 3600);
        a.alerts.evaluate(
            {report("claude", "Claude Code", {bar("five_hour", "Current session", 30, reset)})});
        a.alerts.evaluate(
            {report("claude", "Claude Code", {bar("five_hour", "Current session", 41.5, reset)})});
        // The notice is due after 3 h less 30 min, or 9000 s. This stops at 8999 s, and the next
        // second makes it due.
        a.world.clock.advance(3 * 3600 - 1800 - 1);
        QVERIFY(a.notifier.posted.isEmpty());
        a.world.clock.advance(1);
        QCOMPARE(a.notifier.titles(), QStringList{"Claude Code resets in 30 minutes"});
        // 41.5 rounds up to 42. The replaced notice would have said 30%.
        QCOMPARE(a.notifier.posted.last().body,
                 QString::fromUtf8("You're at 42% — fresh limit at 3:00 PM."));

        // The next reset is a day later, so the new notice is due 24 h from now. Usage rose to 50,
        // so there is no reset note.
        a.alerts.evaluate({report("claude", "Claude Code",
                                  {bar("five_hour", "Current session", 50, reset.addDays(1))})});
        QCOMPARE(a.alerts.pendingResetSoon(), QStringList{"resetSoon-claude"});
        // Lets two days pass asleep, then advances the 24 h the timer still needs, so it fires
        // when the reset is already over.
        a.world.clock.suspend(2 * 24 * 3600);
        a.world.clock.advance(24 * 3600);
        QVERIFY(a.world.clock.now() > reset.addDays(1));
        // The late notice is dropped without a post, and its id no longer counts as pending.
        QCOMPARE(a.notifier.posted.size(), 1);
        QVERIFY(a.alerts.pendingResetSoon().isEmpty());
    }
};

// Runs the tests with an event loop but without a GUI; the retried checks above need that loop.
QTEST_GUILESS_MAIN(TestAlertManager)
#include "tst_alertmanager.moc"
