/*
 * Checks the texts of the diagnostics page without building the page: relative times, the status
 * row of each tool and the plain-text report. The tests put a store into known states through the
 * test kit, then compare the complete strings that come out. Each of them first waits for the
 * store's refresh to end, and only then sets its states, so that they describe the store when the
 * rows are made. Times are measured against a fixed instant or the kit's clock.
 */
#include "ScopedTimeZone.h"
#include "StoreTestKit.h"
#include "ui/settings/DiagnosticsRows.h"

#include <QtTest>

#include <limits>

namespace {

// Passed explicitly so that the expected texts do not depend on the locale of the machine running
// the tests.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// The five tools in the states the page tells apart.
void describeTools(UsageStore& store, const QDateTime& now) {
    // The percents are chosen to tell truncating from rounding: 99.9 must come out as 99 and 0.4
    // as 0. Codex has a report without bars, so its line ends without limits.
    StoreTestKit::setReports(
        store,
        {StoreTestKit::report("claude", {StoreTestKit::bar("session", 99.9),
                                         StoreTestKit::bar("week", 0.4, std::nullopt, "Weekly")}),
         StoreTestKit::report("codex")});
    StoreTestKit::setVia(store, "claude", "Claude Code");
    StoreTestKit::setNeedsLogin(store, "codex");
    // Gemini is both hidden and failing, while Grok is only hidden; the pair shows which of the
    // two texts wins. Cursor has neither, only an old success.
    StoreTestKit::setLastErrors(store, {{"codex", "Session expired"}, {"gemini", "Not running"}});
    store.setHiddenTools({"gemini", "grok"});
    store.setLastSuccess({{"claude", now.addSecs(-30)}, {"cursor", now.addSecs(-3700)}});
}

}  // namespace

class TestDiagnosticsRows : public QObject {
    Q_OBJECT

private slots:
    void relativeTime_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // The LL suffix matters: a test row must hold the exact type of its column, and a plain
        // int is not converted to qint64.
        QTest::newRow("30 s") << 30LL << "just now";
        QTest::newRow("60 s") << 60LL << "1 min ago";
        QTest::newRow("61 s") << 61LL << "1 min ago";
        // 3700 s is 3600 + 60 + 40; the 40 s left over are dropped.
        QTest::newRow("1 h 1 min 40 s") << 3700LL << "1 hr, 1 min ago";
        QTest::newRow("25 h") << 90000LL << "1 day, 1 hr ago";
        // 86700 s is one day and 300 s. The second part is only the unit right below the first,
        // here zero hours, so the 5 minutes are not shown.
        QTest::newRow("1 day 0 h 5 min") << 86700LL << "1 day ago";
        QTest::newRow("in the future") << -3600LL << "just now";
    }
    void relativeTime() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        // A negative secondsAgo puts the time after now, which is how the row for the future
        // works.
        QCOMPARE(DiagnosticsRows::relativeTime(now.addSecs(-secondsAgo), now, kUs), expected);
    }

    void relativeTimeWithoutATime() {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        // No time at all means there was never a success, which is kept apart from a time that is
        // present but invalid.
        QCOMPARE(DiagnosticsRows::relativeTime(std::nullopt, now, kUs), QStringLiteral("Never"));
        // A time that is not a number (an invalid date) counts as recent.
        QCOMPARE(DiagnosticsRows::relativeTime(QDateTime(), now, kUs), QStringLiteral("just now"));
    }

    // Every tool of the catalogue in catalogue order: its source, its last success and its
    // problem, with the error winning over "Hidden".
    void statusRows() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        // The user's order is the exact reverse of the catalogue's, so rows that followed it would
        // fail the comparison of ids.
        store.setToolOrder({"cursor", "grok", "gemini", "codex", "claude"});
        describeTools(store, kit.world.clock.now());
        const auto rows = DiagnosticsRows::statusRows(store, kUs);
        QStringList ids, texts;
        QList<bool> problems;
        for (const auto& row : rows) {
            ids.append(row.tool.id);
            // Joined into one text per tool, so that a failure prints the row with its three
            // parts.
            texts.append(row.source + " | " + row.lastGood + " | " + row.lastProblem);
            problems.append(row.problem());
        }
        QCOMPARE(ids, (QStringList{"claude", "codex", "gemini", "grok", "cursor"}));
        QCOMPARE(texts,
                 (QStringList{"Claude Code | just now | None",
                              "Not logged in | Never | Session expired", "— | Never | Not running",
                              "— | Never | Hidden", "— | 1 hr, 1 min ago | None"}));
        // "Hidden" is a text in the problem column but does not count as a problem: Grok gives
        // false, while Gemini, hidden with an error, gives true.
        QCOMPARE(problems, (QList<bool>{false, true, true, false, false}));
    }

    // The whole report, line by line; bars truncated; with no reports nine lines and no limits.
    void report() {
        // The report writes the last check in local time, so the zone is pinned before anything is
        // formatted.
        ScopedTimeZone zone("UTC");
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        const QDateTime now = kit.world.clock.now();
        describeTools(store, now);
        store.setRefreshSpeed(RefreshSpeed::balanced);
        StoreTestKit::setSyncStatus(store, "Synced");
        StoreTestKit::setLastChecked(store,
                                     QDateTime::fromString("2026-01-02T15:04:05Z", Qt::ISODate));
        const DiagnosticsRows::Origin origin{"1.4.0",
                                             "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)"};
        const QString text = DiagnosticsRows::report(store, origin, kUs);
        // The date is formatted here with the same locale and conversion instead of being spelled
        // out, because the short format comes from Qt's locale data. The empty entry is the blank
        // line between the three heading lines and the tools.
        QCOMPARE(
            text.split('\n'),
            (QStringList{
                "Meterwick 1.4.0 · Linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)",
                "Last check: " +
                    kUs.toString(
                        QDateTime::fromString("2026-01-02T15:04:05Z", Qt::ISODate).toLocalTime(),
                        QLocale::ShortFormat) +
                    " · Refresh: Balanced (every 5 minutes)",
                "Cloud copy: Synced", "",
                "Claude Code: source=Claude Code · last good=just now · problem=None · "
                "Current session 99%, Weekly 0%",
                "Codex: source=Not logged in · last good=Never · problem=Session expired",
                "Antigravity: source=— · last good=Never · problem=Not running",
                "Grok: source=— · last good=Never · problem=Hidden",
                "Cursor: source=— · last good=1 hr, 1 min ago · problem=None"}));
        QVERIFY(!text.endsWith('\n'));

        // Only the reports and the sync status are cleared. The source and last success set
        // earlier stay, so Claude Code's line keeps both and loses just its limits.
        StoreTestKit::setReports(store, {});
        StoreTestKit::setSyncStatus(store, std::nullopt);
        const QStringList bare = DiagnosticsRows::report(store, {"", "X"}, kUs).split('\n');
        // Three heading lines, one blank line and five tools make nine; index 4 is therefore the
        // first tool. A line break at the end would add a tenth, empty entry.
        QCOMPARE(bare.size(), 9);
        QCOMPARE(bare[0], QStringLiteral("Meterwick ? · Linux X"));
        QCOMPARE(bare[2], QStringLiteral("Cloud copy: —"));
        QCOMPARE(
            bare[4],
            QStringLiteral("Claude Code: source=Claude Code · last good=just now · problem=None"));
    }

    // A text from outside with line breaks of any kind keeps to its own line, so the report
    // still has one line per tool and none that looks like the report's own.
    void reportKeepsOneLinePerItem() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        // The text after the break imitates a tool's line. The pair \r\n must become one space,
        // not two.
        StoreTestKit::setSyncStatus(store, "iCloud sync failed: bad\r\nGrok: source=fake");
        StoreTestKit::setLastErrors(store,
                                    {{"codex", QString::fromUtf8("one\ntwo\u2028three\vfour")}});
        const QStringList lines = DiagnosticsRows::report(store, {"1", "X\nY"}, kUs).split('\n');
        // Nine as in the bare report: none of the five line breaks put in above, counting \r\n as
        // one, has added a line.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("Meterwick 1 · Linux X Y"));
        QCOMPARE(lines[2], QStringLiteral("Cloud copy: iCloud sync failed: bad Grok: source=fake"));
        QVERIFY2(lines[5].endsWith("problem=one two three four"), qPrintable(lines[5]));
    }

    // A reader's percent that no whole number holds is written as unknown, not as a huge number.
    void reportOfAnUnusablePercent() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        // Not a number and 1e300 fail for different reasons: the first has no whole part, the
        // second is far beyond the largest 64-bit integer, about 9.2e18. Both keep their label and
        // their percent sign, with a dash for the number.
        StoreTestKit::setReports(
            store, {StoreTestKit::report(
                       "claude", {StoreTestKit::bar("a", std::numeric_limits<double>::quiet_NaN()),
                                  StoreTestKit::bar("b", 1e300, std::nullopt, "Weekly")})});
        const QString line = DiagnosticsRows::report(store, {"1", "X"}, kUs).split('\n').at(4);
        QVERIFY2(line.endsWith(" · Current session –%, Weekly –%"), qPrintable(line));
    }
};

QTEST_MAIN(TestDiagnosticsRows)
#include "tst_diagnosticsrows.moc"
