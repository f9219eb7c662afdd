/*
 * Checks the choices behind the panel and the words it shows: which tool and card appear, how tall
 * the list may grow, which way it slides, and how shares, ages and reset times read. Qt Test runs
 * each _data slot first to build a table, then the matching slot once per row, which fetches the
 * columns by name and compares the results. Reports come from two small builders, and reset times
 * and ages are counted from one fixed instant, so results don't hang on the real clock. Several
 * tables include a share that is not a number, which must neither win a ranking nor block one.
 */
#include "ScopedTimeZone.h"
#include "ui/panel/BestTool.h"
#include "ui/panel/PanelChoice.h"
#include "ui/panel/PanelTexts.h"

#include <QtTest>

#include <limits>

namespace {

// Ordered comparisons with this value are false, so a plain search for the maximum that started
// from it would never move on. The rows that use it guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// The id fills the first two members, so a test that checks the label sets it afterwards. Without
// resetInSeconds the reset time stays empty, while a zero or negative offset still gives a time,
// at or before kNow.
LimitBar bar(const QString& id, double percent, std::optional<qint64> resetInSeconds = {}) {
    LimitBar b{id, id, percent, std::nullopt, std::nullopt};
    if (resetInSeconds) {
        b.resetsAt = kNow.addSecs(*resetInSeconds);
    }
    return b;
}

// The bars get the ids bar0, bar1 and so on, which match none of the ids the tile tests rely on.
// The name is the id in upper case, which is why codex reads CODEX in a headline.
ProviderReport report(const QString& id, QList<double> percents) {
    ProviderReport r;
    r.id = id;
    r.name = id.toUpper();
    for (int i = 0; i < percents.size(); ++i) {
        r.limits.append(bar(QStringLiteral("bar%1").arg(i), percents[i]));
    }
    return r;
}

using Reports = QList<ProviderReport>;

}  // namespace

class PanelChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void displayedReport_data() {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("index");  // -1: none
        // The highest bars are 20 for a, 70 for b and none for c. So b is the automatic pick at
        // index 1, while selecting c gives 2 although it has nothing to rank.
        const Reports three{report("a", {20}), report("b", {10, 70}), report("c", {})};
        QTest::newRow("nothing to show") << Reports{} << QString() << -1;
        QTest::newRow("highest bar wins") << three << QString() << 1;
        QTest::newRow("selection wins") << three << QStringLiteral("c") << 2;
        QTest::newRow("vanished selection falls back") << three << QStringLiteral("gone") << 1;
        QTest::newRow("tie: earlier wins")
            << Reports{report("a", {40}), report("b", {40})} << QString() << 0;
        // A bar at 0 still ranks above having no bars, so zero can't double as the mark for
        // "none".
        QTest::newRow("bars beat no bars")
            << Reports{report("a", {}), report("b", {0})} << QString() << 1;
        QTest::newRow("no bars anywhere: first")
            << Reports{report("a", {}), report("b", {})} << QString() << 0;
        // Tool a has no usable share and the best usable one of c is 3, so b wins with 5.
        QTest::newRow("unknown share neither wins nor blocks")
            << Reports{report("a", {kNaN}), report("b", {5}), report("c", {kNaN, 3})} << QString()
            << 1;
        QTest::newRow("only unknown shares rank as none")
            << Reports{report("a", {kNaN}), report("b", {})} << QString() << 0;
    }

    void displayedReport() {
        QFETCH(Reports, reports);
        QFETCH(QString, selected);
        QFETCH(int, index);
        // An empty string in the table means no selection and becomes an absent optional here, so
        // the empty id itself is not looked up.
        const std::optional<qsizetype> shown = PanelChoice::displayedIndex(
            reports, selected.isEmpty() ? std::nullopt : std::optional<QString>(selected));
        QCOMPARE(shown ? int(*shown) : -1, index);
    }

    void card_data() {
        QTest::addColumn<bool>("hasReport");
        QTest::addColumn<bool>("hasBars");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("needsLogin");
        QTest::addColumn<int>("card");
        using C = PanelChoice::Card;
        QTest::newRow("no report") << false << false << false << false << int(C::none);
        QTest::newRow("numbers") << true << true << false << false << int(C::provider);
        // Both flags are set and there are no bars, so this row fixes the order: paused is decided
        // before login.
        QTest::newRow("paused before login") << true << false << true << true << int(C::paused);
        QTest::newRow("login without bars") << true << false << false << true << int(C::login);
        // The login card appears only when there are no numbers to show; with bars, the provider
        // card stays.
        QTest::newRow("login with bars keeps card")
            << true << true << false << true << int(C::provider);
        QTest::newRow("error only") << true << false << false << false << int(C::provider);
    }

    void card() {
        QFETCH(bool, hasReport);
        QFETCH(bool, hasBars);
        QFETCH(bool, paused);
        QFETCH(bool, needsLogin);
        QFETCH(int, card);
        const ProviderReport r = report("a", hasBars ? QList<double>{5} : QList<double>{});
        QCOMPARE(int(PanelChoice::card(hasReport ? &r : nullptr, paused, needsLogin)), card);
    }

    void scrollCap_data() {
        QTest::addColumn<int>("screen");  // -1: no screen
        QTest::addColumn<int>("cap");
        // The caps fit the screen height less 140, held between 120 and 560: 600 gives 460, 1400
        // stops at 560, and 100 would give -40 and so stops at 120. Without a screen the upper
        // bound applies.
        QTest::newRow("600") << 600 << 460;
        QTest::newRow("700") << 700 << 560;
        QTest::newRow("large") << 1400 << 560;
        QTest::newRow("no screen") << -1 << 560;
        QTest::newRow("small") << 300 << 160;
        QTest::newRow("tiny") << 100 << 120;
    }

    void scrollCap() {
        QFETCH(int, screen);
        QFETCH(int, cap);
        QCOMPARE(PanelChoice::scrollCap(screen < 0 ? std::nullopt : std::optional<int>(screen)),
                 cap);
    }

    void slideDirection_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<bool>("forward");
        // In the visible list a, b and c have the positions 0, 1 and 2. A position equal to or
        // above the last one slides forward, so b chosen again from 1 counts as forward.
        QTest::newRow("later tool") << QStringLiteral("c") << 1 << true;
        QTest::newRow("earlier tool") << QStringLiteral("a") << 2 << false;
        QTest::newRow("same place") << QStringLiteral("b") << 1 << true;
        // An id that isn't in the list takes position 0, and 0 is below 1, so the slide goes
        // backward.
        QTest::newRow("hidden tool counts as first") << QStringLiteral("x") << 1 << false;
    }

    void slideDirection() {
        QFETCH(QString, chosen);
        QFETCH(int, lastIndex);
        QFETCH(bool, forward);
        const Reports visible{report("a", {}), report("b", {}), report("c", {})};
        QCOMPARE(
            PanelChoice::slidesForward(PanelChoice::selectionIndex(visible, chosen), lastIndex),
            forward);
    }

    void headline_data() {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<QString>("text");  // before + name + after; empty: no tool
        QTest::addColumn<bool>("critical");
        QTest::newRow("no numbers") << Reports{report("a", {})} << QString() << false;
        QTest::newRow("one tool among others without bars")
            << Reports{report("a", {}), report("codex", {38})}
            << QStringLiteral("CODEX has 62% left") << false;
        QTest::newRow("least used wins") << Reports{report("a", {30}), report("b", {20})}
                                         << QStringLiteral("Use B next — 80% left") << false;
        QTest::newRow("tie: first in order") << Reports{report("a", {20}), report("b", {20})}
                                             << QStringLiteral("Use A next — 80% left") << false;
        // A tool is judged by its fullest bar, 95 for a against 94 for b. So b is advised with 100
        // - 94 = 6 percent left, although a has another bar at only 10.
        QTest::newRow("highest bar counts") << Reports{report("a", {10, 95}), report("b", {94})}
                                            << QStringLiteral("Use B next — 6% left") << true;
        QTest::newRow("exactly 90 is critical")
            << Reports{report("a", {90})} << QStringLiteral("A has 10% left") << true;
        // Text and flag differ in precision: 100 - 89.9 = 10.1 reads as 10, just as for exactly
        // 90, but the unrounded share is below 90 and so not critical.
        QTest::newRow("89.9 rounds to 10")
            << Reports{report("a", {89.9})} << QStringLiteral("A has 10% left") << false;
        QTest::newRow("over the limit clamps at 0")
            << Reports{report("a", {130})} << QStringLiteral("A has 0% left") << true;
        // Tool a drops out, which leaves b as the sole candidate and gives it the "has" wording
        // instead of "Use B next".
        QTest::newRow("unknown shares take no part")
            << Reports{report("a", {kNaN}), report("b", {50})} << QStringLiteral("B has 50% left")
            << false;
    }

    void headline() {
        QFETCH(Reports, reports);
        QFETCH(QString, text);
        QFETCH(bool, critical);
        const std::optional<BestTool> best = BestTool::choose(reports);
        // An empty expected text means no tool may be found. QCOMPARE leaves the slot on a
        // mismatch, so the checks below run only when both sides agree.
        QCOMPARE(best.has_value(), !text.isEmpty());
        if (best) {
            QCOMPARE(best->before() + best->name + best->after(), text);
            QCOMPARE(best->critical, critical);
        }
    }

    void tileTexts_data() {
        QTest::addColumn<ProviderReport>("tool");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("spoken");
        ProviderReport none = report("claude", {});
        none.name = QStringLiteral("Claude Code");
        QTest::newRow("no bars") << none << QStringLiteral("Claude Code")
                                 << QStringLiteral("Claude Code current session no data");
        auto withBars = [&](QList<LimitBar> bars) {
            ProviderReport r = none;
            r.limits = bars;
            return r;
        };
        // The spoken share is cut, not rounded, so 41.7 reads 41. Time left is cut to whole
        // minutes, so 30 seconds gives 0m.
        QTest::newRow("41.7 cut, 30 s is 0m")
            << withBars({bar("five_hour", 41.7, 30)}) << QStringLiteral("0m")
            << QStringLiteral("Claude Code current session 41 percent");
        QTest::newRow("59m") << withBars({bar("five_hour", 1, 3599)}) << QStringLiteral("59m")
                             << QStringLiteral("Claude Code current session 1 percent");
        // The weekly bar stands first, yet the session values come from five_hour, so the order of
        // the bars doesn't decide. The weekly share in the detail is rounded, 39.5 to 40, unlike
        // the spoken one.
        QTest::newRow("1h 0m and weekly part")
            << withBars({bar("seven_day", 39.5), bar("five_hour", 5, 3600)})
            << QStringLiteral("wk 40% · 1h 0m")
            << QStringLiteral("Claude Code current session 5 percent");
        // A bar with the id primary serves as the session bar too. Its 108000 seconds stay 30
        // hours, whereas age() goes over to days.
        QTest::newRow("hours not folded, past reset is 0m")
            << withBars({bar("primary", 5, 30 * 3600)}) << QStringLiteral("30h 0m")
            << QStringLiteral("Claude Code current session 5 percent");
        QTest::newRow("past reset") << withBars({bar("primary", 5, -100)}) << QStringLiteral("0m")
                                    << QStringLiteral("Claude Code current session 5 percent");
        // With no session bar the spoken label reads the 12 percent of the bar there is, while the
        // detail falls back to the tool's name.
        QTest::newRow("only weekly bar: no weekly part")
            << withBars({bar("seven_day", 12)}) << QStringLiteral("Claude Code")
            << QStringLiteral("Claude Code current session 12 percent");
        // An unknown share drops the weekly part from the detail. The spoken text keeps "percent
        // unknown" apart from "no data", which is for a tool without bars.
        QTest::newRow("unknown share")
            << withBars({bar("five_hour", kNaN), bar("seven_day", kNaN)})
            << QStringLiteral("Claude Code")
            << QStringLiteral("Claude Code current session percent unknown");
    }

    void tileTexts() {
        QFETCH(ProviderReport, tool);
        QFETCH(QString, detail);
        QFETCH(QString, spoken);
        QCOMPARE(PanelTexts::tileDetail(tool, kNow), detail);
        QCOMPARE(PanelTexts::tileAccessibleLabel(tool), spoken);
    }

    void ages_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 min") << qint64(45 * 60 + 59) << QStringLiteral("45 min");
        QTest::newRow("an hour") << qint64(3600) << QStringLiteral("1 hr");
        QTest::newRow("2 hr 15 min") << qint64(2 * 3600 + 15 * 60) << QStringLiteral("2 hr 15 min");
        // Past a day the minutes are left out and zero hours are not written, so a day and 59
        // minutes reads 1 day.
        QTest::newRow("a day") << qint64(86400 + 59 * 60) << QStringLiteral("1 day");
        QTest::newRow("3 days 4 hr")
            << qint64(3 * 86400 + 4 * 3600) << QStringLiteral("3 days 4 hr");
        QTest::newRow("clock turned back") << qint64(-500) << QStringLiteral("0 min");
    }

    void ages() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(PanelTexts::age(seconds), text);
        // The same age goes in as the distance between two instants. For -500 the update lies 500
        // seconds after kNow, and the caption must still say 0 min.
        QCOMPARE(PanelTexts::staleCaption(kNow.addSecs(-seconds), kNow),
                 QStringLiteral("Updated ") + text +
                     QStringLiteral(" ago — couldn't get newer numbers"));
    }

    // The footer: freshness first, then the sync state, and the header's dot.
    void footerAndDot_data() {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QString>("status");  // empty: none yet
        QTest::addColumn<QString>("freshness");
        QTest::addColumn<QString>("sync");
        QTest::newRow("refreshing over old numbers")
            << true << true << QString() << QStringLiteral("Refreshing…") << QString();
        QTest::newRow("no numbers yet")
            << false << false << QString() << QStringLiteral("No numbers yet") << QString();
        QTest::newRow("updated, synced")
            << false << true << QStringLiteral("Synced to your cloud copy")
            << QStringLiteral("Updated 3:45 PM") << QStringLiteral("Synced");
        QTest::newRow("sync failed")
            << false << true << QStringLiteral("Cloud copy failed: <b>offline</b>")
            << QStringLiteral("Updated 3:45 PM") << QStringLiteral("Sync failed");
    }

    void footerAndDot() {
        QFETCH(bool, checking);
        QFETCH(bool, updated);
        QFETCH(QString, status);
        QFETCH(QString, freshness);
        QFETCH(QString, sync);
        // The zone and the default locale are pinned before the clock text is made, so 15:45:12
        // reads 3:45 PM. The default locale is set for the whole process and stays in force for
        // the slots that run later.
        ScopedTimeZone zone("UTC");
        const QDateTime at(QDate(2026, 12, 16), QTime(15, 45, 12), Qt::UTC);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Some locale data puts a narrow no-break space, U+202F, before PM. Turning it into a
        // plain space lets one expected text match either form.
        QCOMPARE(PanelTexts::freshness(checking, updated ? std::optional(at) : std::nullopt)
                     .replace(QChar(0x202f), QLatin1Char(' ')),
                 freshness);
        const auto state =
            PanelTexts::syncState(status.isEmpty() ? std::nullopt : std::optional(status));
        QCOMPARE(state ? state->word : QString(), sync);
        if (state) {
            // The word is only a short form, so the tooltip has to carry the full status text,
            // with the reason for a failure.
            QCOMPARE(state->tooltip, status);
        }
    }

    void connectionDot_data() {
        QTest::addColumn<Reports>("reports");
        QTest::addColumn<bool>("claudeNeedsLogin");
        QTest::addColumn<QString>("help");
        const QString good = QStringLiteral("All tools connected");
        const QString bad = QStringLiteral("Something needs attention");
        // An empty list counts as connected unless Claude needs a login; having no tools is not a
        // problem in itself.
        QTest::newRow("nothing, no login") << Reports{} << false << good;
        QTest::newRow("nothing, Claude login") << Reports{} << true << bad;
        QTest::newRow("all with bars")
            << Reports{report("a", {1}), report("b", {2})} << false << good;
        QTest::newRow("one without bars")
            << Reports{report("a", {1}), report("b", {})} << false << bad;
    }

    void connectionDot() {
        QFETCH(Reports, reports);
        QFETCH(bool, claudeNeedsLogin);
        QFETCH(QString, help);
        QCOMPARE(PanelTexts::connectionHelp(PanelChoice::allConnected(reports, claudeNeedsLogin)),
                 help);
    }

    void barLabels_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("counting");
        // Both texts round 41.5 to 42 here, whereas the tile's spoken label cuts its share.
        QTest::newRow("rounded half away")
            << 41.5 << true << QStringLiteral("Weekly, 42 percent used, Resets soon")
            << QStringLiteral("42%");
        QTest::newRow("no reset") << 0.2 << false << QStringLiteral("Weekly, 0 percent used")
                                  << QStringLiteral("0%");
        QTest::newRow("not a number")
            << kNaN << false << QStringLiteral("Weekly, percent unknown") << QStringLiteral("–%");
    }

    void barLabels() {
        QFETCH(double, percent);
        QFETCH(bool, resets);
        QFETCH(QString, spoken);
        QFETCH(QString, counting);
        // Only the presence of a reset time matters, so the 60 seconds show up in no expected
        // text. The phrase is passed in for each row, and a bar without a reset time must leave it
        // out.
        LimitBar b = bar(QStringLiteral("seven_day"), percent,
                         resets ? std::optional<qint64>(60) : std::nullopt);
        b.label = QStringLiteral("Weekly");
        QCOMPARE(PanelTexts::barAccessibleLabel(b, QStringLiteral("Resets soon")), spoken);
        QCOMPARE(PanelTexts::countingPercent(percent), counting);
    }
};

QTEST_MAIN(PanelChoiceTest)
#include "tst_panelchoice.moc"
