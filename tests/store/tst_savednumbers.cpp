/*
 * Checks the saved limit bars, refill marks and success times on their own, without a store around
 * them. Each test works on a SavedWorld, whose settings file lies in a temporary directory and
 * whose clock the test moves. Bars pass through save and forget into the settings and are read
 * back with load, while savedOnDisk and a second Defaults on the same path show what reached the
 * file. The threshold tests place their rows on both sides of each limit, so a change from "at
 * least" to "more than" makes one of them fail.
 */
#include "FakeClock.h"
#include "platform/Defaults.h"
#include "store/SavedNumbers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

using Bars = QList<LimitBar>;
using Saved = QMap<QString, Bars>;

// Saved numbers over a settings file of their own, in virtual time.
struct SavedWorld {
    // The order of these members matters: the settings need the directory's path, and the numbers
    // are built from the settings and the clock. Destruction runs backwards, so the directory is
    // removed last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    FakeClock clock;
    SavedNumbers numbers{defaults, clock};
};

LimitBar bar(const QString& id, double percent,
             const std::optional<QDateTime>& resetsAt = std::nullopt) {
    return LimitBar{id, QStringLiteral("Current session"), percent, resetsAt, std::nullopt};
}

// The form a bar takes once its reset time has passed: 0 percent, no reset time and the last field
// set to true.
LimitBar resetBar(const QString& id) {
    return LimitBar{id, QStringLiteral("Current session"), 0, std::nullopt, true};
}

// "savedLimits" as the settings file on disk holds it.
std::optional<QByteArray> savedOnDisk(SavedWorld& kit) {
    // A second Defaults opened on the same path reads the file itself and not what the first one
    // holds in memory.
    return Defaults(kit.defaults.filePath()).data("savedLimits");
}

}  // namespace

class TestSavedNumbers : public QObject {
    Q_OBJECT

private slots:
    void savingMergesNonEmptyListsOnly() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const Bars claude{bar("five_hour", 12)};
        const Bars codex{bar("primary", 20), bar("secondary", 55)};
        numbers.save({{"claude", claude}});
        // The empty claude list means nothing new to save; it must not erase the 12 percent saved
        // just before.
        numbers.save({{"claude", {}}, {"codex", codex}});
        QCOMPARE(numbers.load(), (Saved{{"claude", claude}, {"codex", codex}}));

        // A new non-empty list replaces the old one.
        const Bars newer{bar("five_hour", 13)};
        numbers.save({{"claude", newer}});
        QCOMPARE(numbers.load(), (Saved{{"claude", newer}, {"codex", codex}}));
    }

    void savingOnlyEmptyListsWritesNothing() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        numbers.save({{"claude", {}}, {"codex", {}}});
        QVERIFY(!kit.defaults.contains("savedLimits"));
        numbers.save({});
        QVERIFY(!kit.defaults.contains("savedLimits"));

        numbers.save({{"grok", {bar("primary", 5)}}});
        // The stored bytes are compared as a whole, so even a rewrite that changed their content
        // but loaded the same would be noticed.
        const auto before = savedOnDisk(kit);
        numbers.save({{"grok", {}}});
        QCOMPARE(savedOnDisk(kit), before);
    }

    // JSON cannot carry such a percent; writing it would turn the whole table unreadable.
    void anUnencodableTableLeavesTheStoredOneAlone() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const Bars good{bar("primary", 5)};
        numbers.save({{"grok", good}});
        numbers.save({{"codex", {bar("primary", std::numeric_limits<double>::quiet_NaN())}}});
        numbers.save({{"codex", {bar("primary", std::numeric_limits<double>::infinity())}}});
        QCOMPARE(numbers.load(), (Saved{{"grok", good}}));
    }

    // One tool's unwritable numbers leave out only that tool's entry: it keeps its earlier list,
    // and the other tools' new numbers are saved.
    void oneUnencodableToolKeepsItsEarlierListOnly_data() {
        QTest::addColumn<double>("percent");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void oneUnencodableToolKeepsItsEarlierListOnly() {
        QFETCH(double, percent);
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const Bars codex{bar("primary", 20)};
        numbers.save({{"claude", {bar("five_hour", 1)}}, {"codex", codex}});
        const Bars claude{bar("five_hour", 2)};
        // The codex list has one good bar and one that cannot be written. The list is refused as a
        // unit: codex stays at 20 and does not take the new 5, while claude moves from 1 to 2.
        numbers.save({{"claude", claude}, {"codex", {bar("primary", 5), bar("x", percent)}}});
        QCOMPARE(numbers.load(), (Saved{{"claude", claude}, {"codex", codex}}));
    }

    void forgettingRemovesOneTool() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const Bars codex{bar("primary", 20)};
        numbers.save({{"claude", {bar("five_hour", 1)}}, {"codex", codex}});
        numbers.forget("claude");
        QCOMPARE(numbers.load(), (Saved{{"codex", codex}}));

        numbers.forget("grok");
        QCOMPARE(numbers.load(), (Saved{{"codex", codex}}));
        numbers.forget("codex");
        QVERIFY(numbers.load().isEmpty());
        // Forgetting the last tool leaves an empty table stored; the setting itself is not
        // removed.
        QVERIFY(savedOnDisk(kit));
    }

    void markResetBars_data() {
        QTest::addColumn<Bars>("input");
        QTest::addColumn<Bars>("expected");
        // The rows and the test body each create their own FakeClock, so the "resets now" rows
        // hold only as long as every new one starts at the same time.
        const QDateTime now = FakeClock().now();
        // A reset time equal to now already counts as passed, while one a single second ahead
        // leaves the bar untouched.
        QTest::newRow("resets now")
            << Bars{bar("five_hour", 80, now)} << Bars{resetBar("five_hour")};
        QTest::newRow("reset in the past")
            << Bars{bar("five_hour", 80, now.addDays(-3))} << Bars{resetBar("five_hour")};
        QTest::newRow("one second to go") << Bars{bar("five_hour", 80, now.addSecs(1))}
                                          << Bars{bar("five_hour", 80, now.addSecs(1))};
        QTest::newRow("no reset time") << Bars{bar("primary", 80)} << Bars{bar("primary", 80)};
        QTest::newRow("already reset")
            << Bars{resetBar("five_hour")} << Bars{resetBar("five_hour")};
        QTest::newRow("order kept, only passed bars change")
            << Bars{bar("a", 10, now.addSecs(60)), bar("b", 20, now), bar("c", 30)}
            << Bars{bar("a", 10, now.addSecs(60)), resetBar("b"), bar("c", 30)};
        QTest::newRow("empty") << Bars{} << Bars{};
    }
    void markResetBars() {
        QFETCH(Bars, input);
        QFETCH(Bars, expected);
        QCOMPARE(SavedNumbers::markResetBars(input, FakeClock().now()), expected);
    }

    void markRefilled_data() {
        QTest::addColumn<Bars>("previous");
        QTest::addColumn<Bars>("fresh");
        QTest::addColumn<bool>("marked");
        // Two conditions show in these four rows. The fall must be at least 30 points, so 85 to 55
        // marks and 85 to 56, a fall of 29, does not. The earlier percent must also be high
        // enough: 40 to 10 marks, but 39 to 0 does not although it falls by 39.
        QTest::newRow("85 to 55") << Bars{bar("five_hour", 85)} << Bars{bar("five_hour", 55)}
                                  << true;
        QTest::newRow("85 to 56") << Bars{bar("five_hour", 85)} << Bars{bar("five_hour", 56)}
                                  << false;
        QTest::newRow("40 to 10") << Bars{bar("five_hour", 40)} << Bars{bar("five_hour", 10)}
                                  << true;
        QTest::newRow("39 to 0") << Bars{bar("five_hour", 39)} << Bars{bar("five_hour", 0)}
                                 << false;
        QTest::newRow("matching bar further down the new list")
            << Bars{bar("five_hour", 90), bar("seven_day", 10)}
            << Bars{bar("seven_day", 10), bar("five_hour", 5)} << true;
        // The five_hour bar falls by 85 points here, but it is second in the earlier list, and the
        // first one, seven_day, stays at 10.
        QTest::newRow("only the first previous bar counts")
            << Bars{bar("seven_day", 10), bar("five_hour", 90)}
            << Bars{bar("seven_day", 10), bar("five_hour", 5)} << false;
        QTest::newRow("no bar with the same id")
            << Bars{bar("five_hour", 90)} << Bars{bar("primary", 0), bar("secondary", 0)} << false;
        QTest::newRow("no previous bars") << Bars{} << Bars{bar("five_hour", 0)} << false;
        QTest::newRow("no new bars") << Bars{bar("five_hour", 90)} << Bars{} << false;
        QTest::newRow("not a number before")
            << Bars{bar("five_hour", std::numeric_limits<double>::quiet_NaN())}
            << Bars{bar("five_hour", 0)} << false;
    }
    void markRefilled() {
        QFETCH(Bars, previous);
        QFETCH(Bars, fresh);
        QFETCH(bool, marked);
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        numbers.markRefilled("claude", previous, fresh);
        QCOMPARE(numbers.justRefilled().contains("claude"), marked);
    }

    void theRefillMarkLastsTwoMinutesFromTheFirstMark() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        QSignalSpy changed(&numbers, &SavedNumbers::changed);
        numbers.markRefilled("claude", {bar("five_hour", 90)}, {bar("five_hour", 0)});
        QCOMPARE(changed.count(), 1);
        // The second claude mark at 60 s neither extends the first nor replaces it, so claude's
        // ends at 120 s. The codex mark made at 60 s lasts until 180 s, which is why the two end
        // separately.
        kit.clock.advance(60);
        numbers.markRefilled("claude", {bar("five_hour", 90)}, {bar("five_hour", 0)});
        numbers.markRefilled("codex", {bar("primary", 90)}, {bar("primary", 0)});
        kit.clock.advance(59.9);
        QCOMPARE(numbers.justRefilled(), (QSet<QString>{"claude", "codex"}));
        kit.clock.advance(0.1);
        QCOMPARE(numbers.justRefilled(), QSet<QString>{"codex"});
        kit.clock.advance(60);
        QVERIFY(numbers.justRefilled().isEmpty());
    }

    void isStale_data() {
        QTest::addColumn<std::optional<double>>("secondsAgo");
        QTest::addColumn<bool>("stale");
        // A tool with no success on record is not stale; the limit applies to a known time, and
        // exactly 1800 s is still within it.
        QTest::newRow("never succeeded") << std::optional<double>() << false;
        QTest::newRow("just now") << std::optional<double>(0) << false;
        QTest::newRow("exactly 1800 s") << std::optional<double>(1800) << false;
        QTest::newRow("1800.5 s") << std::optional<double>(1800.5) << true;
        QTest::newRow("a day") << std::optional<double>(86400) << true;
    }
    void isStale() {
        QFETCH(std::optional<double>, secondsAgo);
        QFETCH(bool, stale);
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const QDateTime now = kit.clock.now();
        if (secondsAgo) {
            // Milliseconds are needed for the 1800.5 s row, which becomes -1800500; whole seconds
            // would cut it to 1800 and lose the difference being tested.
            numbers.setLastSuccess({{"codex", now.addMSecs(qint64(-*secondsAgo * 1000))}});
        }
        QCOMPARE(numbers.isStale("codex"), stale);
    }

    void recentSuccessesKeepLessThanAWeek() {
        SavedWorld kit;
        SavedNumbers& numbers = kit.numbers;
        const QDateTime now = kit.clock.now();
        // 604800 s is exactly seven days and is dropped, while one second less is kept. A time in
        // the future, as for grok, is kept too.
        const QMap<QString, QDateTime> all{{"claude", now.addSecs(-604800)},
                                           {"codex", now.addSecs(-604799)},
                                           {"grok", now.addSecs(600)},
                                           {"cursor", now.addDays(-30)}};
        const QMap<QString, QDateTime> recent = numbers.recentSuccesses(all);
        // QMap returns its keys sorted, so this order does not depend on how the map was filled.
        QCOMPARE(recent.keys(), (QStringList{"codex", "grok"}));
        QCOMPARE(recent.value("codex"), all.value("codex"));
    }

    void successTimesSurviveARestart() {
        SavedWorld kit;
        const QDateTime now = kit.clock.now();
        QSignalSpy changed(&kit.numbers, &SavedNumbers::changed);
        kit.numbers.setLastSuccess({{"codex", now}});
        QCOMPARE(changed.count(), 1);
        // Reading through new objects on the same file proves that the time was written out, and
        // the comparison shows that it came back unchanged.
        Defaults again(kit.defaults.filePath());
        SavedNumbers reopened(again, kit.clock);
        QCOMPARE(reopened.lastSuccess(), (QMap<QString, QDateTime>{{"codex", now}}));
    }
};

QTEST_GUILESS_MAIN(TestSavedNumbers)
#include "tst_savednumbers.moc"
