/*
 * Checks how the store chooses and orders what the menu bar and the panel show. Most tests fill a
 * store through storeWith, change a setting such as order, hidden tools or metric, and compare the
 * resulting ids or items. Three kinds of choice build on each other: which tools are visible and
 * in what order, which bar of a tool stands for its session or its week, and which tool has the
 * focus. The menu bar tests combine all three, since their items depend on visible reports, chosen
 * bars and, in the one-tool style, the focus.
 */
#include "StoreTestKit.h"

#include <QTest>

namespace {

using Bars = QList<LimitBar>;
using Items = QList<UsageStore::MenuItem>;
using Item = UsageStore::MenuItem;
using Metrics = QMap<QString, QString>;

LimitBar bar(const QString& id, double percent) {
    return StoreTestKit::bar(id, percent);
}

ProviderReport report(const QString& id, const Bars& bars = {}) {
    return StoreTestKit::report(id, bars);
}

QStringList ids(const QList<ProviderReport>& reports) {
    QStringList list;
    for (const ProviderReport& r : reports) {
        list.append(r.id);
    }
    return list;
}

// A store with every tool visible, in catalogue order, holding exactly these reports.
UsageStore& storeWith(StoreTestKit& kit, const QList<ProviderReport>& reports) {
    UsageStore& store = kit.open();
    // Some tools, grok among them, are hidden by default and would be missing from the results if
    // the set were not emptied.
    store.setHiddenTools({});
    StoreTestKit::setReports(store, reports);
    return store;
}

}  // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets a failed QCOMPARE print the key and percent of an item. The specialization has to be in the
// QTest namespace and come before the first comparison that uses it. Qt Test frees the returned
// text with delete[], hence the copy made by qstrdup.
template <>
inline char* toString(const UsageStore::MenuItem& item) {
    return qstrdup(QStringLiteral("(%1, %2)").arg(item.key).arg(item.percent).toUtf8());
}
}  // namespace QTest
QT_END_NAMESPACE

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void visibleOrder_data() {
        QTest::addColumn<QStringList>("reportIds");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("listed first, missing ones keep their order")
            << QStringList{"claude", "codex", "grok"} << QStringList{"codex", "claude"}
            << QStringList{} << QStringList{"codex", "claude", "grok"};
        QTest::newRow("hidden left out")
            << QStringList{"claude", "codex", "grok", "cursor"}
            << QStringList{"cursor", "grok", "codex", "claude"} << QStringList{"grok"}
            << QStringList{"cursor", "codex", "claude"};
        // The id "other" has no report, so it takes no place in the result, and codex still moves
        // ahead of claude.
        QTest::newRow("unknown ids in the order change nothing")
            << QStringList{"claude", "codex"} << QStringList{"other", "codex"} << QStringList{}
            << QStringList{"codex", "claude"};
        QTest::newRow("empty order keeps report order")
            << QStringList{"grok", "claude", "codex"} << QStringList{} << QStringList{}
            << QStringList{"grok", "claude", "codex"};
    }
    void visibleOrder() {
        QFETCH(QStringList, reportIds);
        QFETCH(QStringList, order);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, expected);
        StoreTestKit kit;
        QList<ProviderReport> reports;
        for (const QString& id : reportIds) {
            reports.append(report(id));
        }
        UsageStore& store = storeWith(kit, reports);
        store.setToolOrder(order);
        // Replaces the empty set left by storeWith, so exactly the row's tools are hidden.
        store.setHiddenTools(QSet<QString>(hidden.begin(), hidden.end()));
        QCOMPARE(ids(store.visibleReports()), expected);
    }

    void comesBeforeByPosition() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setToolOrder({"codex", "claude"});
        QVERIFY(store.comesBefore("codex", "claude"));
        QVERIFY(!store.comesBefore("claude", "codex"));
        // A tool in the order comes before one that is missing from it. Of the two missing ones
        // below, grok does not come before cursor, and no tool comes before itself, which a
        // comparison used for sorting must respect.
        QVERIFY(store.comesBefore("claude", "grok"));
        QVERIFY(!store.comesBefore("grok", "cursor"));
        QVERIFY(!store.comesBefore("grok", "grok"));
    }

    void barRoles_data() {
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<std::optional<double>>("session");
        QTest::addColumn<std::optional<double>>("week");
        QTest::addColumn<std::optional<double>>("both");
        using P = std::optional<double>;
        // The session and week bars are found by id and not by position: five_hour gives 70 and
        // seven_day 40, although the week is listed first. The third figure is the highest of the
        // list.
        QTest::newRow("known ids in any order")
            << Bars{bar("seven_day", 40), bar("five_hour", 70)} << P(70) << P(40) << P(70);
        // The highest figure looks at the other bars as well: x with 90 wins although it is
        // neither the session nor the week.
        QTest::newRow("primary and secondary")
            << Bars{bar("x", 90), bar("secondary", 55), bar("primary", 20)} << P(20) << P(55)
            << P(90);
        // Without known ids position decides: the first bar is the session and the last is the
        // week, whatever their percents.
        QTest::newRow("unknown ids: first, last, highest")
            << Bars{bar("a", 10), bar("b", 20), bar("c", 30)} << P(10) << P(30) << P(30);
        QTest::newRow("highest first")
            << Bars{bar("a", 30), bar("b", 20), bar("c", 10)} << P(30) << P(10) << P(30);
        // A single bar answers for the session too, even when its id is the weekly one.
        QTest::newRow("one bar") << Bars{bar("seven_day", 50)} << P(50) << P(50) << P(50);
        QTest::newRow("no bars") << Bars{} << P() << P() << P();
    }
    void barRoles() {
        QFETCH(Bars, bars);
        QFETCH(std::optional<double>, session);
        QFETCH(std::optional<double>, week);
        QFETCH(std::optional<double>, both);
        QCOMPARE(UsageStore::percent(bars, ToolMetric::session), session);
        QCOMPARE(UsageStore::percent(bars, ToolMetric::week), week);
        QCOMPARE(UsageStore::percent(bars, ToolMetric::both), both);
    }

    void metricFromSetting() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        // "Both" and "Weekly" are the texts recognised here. "Week" is not one of them, so claude
        // gets the session metric, just like cursor, which has no entry at all.
        store.setToolMetrics({{"codex", "Both"}, {"grok", "Weekly"}, {"claude", "Week"}});
        QCOMPARE(store.metric("codex"), ToolMetric::both);
        QCOMPARE(store.metric("grok"), ToolMetric::week);
        QCOMPARE(store.metric("claude"), ToolMetric::session);
        QCOMPARE(store.metric("cursor"), ToolMetric::session);
    }

    void focusedReport() {
        StoreTestKit kit;
        UsageStore& store = storeWith(
            kit, {report("claude", {bar("five_hour", 60)}), report("codex", {bar("primary", 60)}),
                  report("grok"), report("cursor", {bar("primary", 10), bar("x", 61)})});
        // Highest peak wins; a tie goes to the earlier one.
        QCOMPARE(ids(store.focusCandidates()), (QStringList{"claude", "codex", "cursor"}));
        // A tool's peak is its highest bar, so cursor wins with the 61 of its second bar against
        // 60 for the other two.
        QCOMPARE(store.focusedReport()->id, QString("cursor"));
        // With cursor down to 10, claude and codex tie at 60 and the earlier one, claude, is
        // taken.
        StoreTestKit::setLimits(store, "cursor", {bar("primary", 10)});
        QCOMPARE(store.focusedReport()->id, QString("claude"));

        // A remembered tool that is hidden or without bars yields, and comes back later.
        store.setFocusedTool(QString("codex"));
        QCOMPARE(store.focusedReport()->id, QString("codex"));
        store.setHiddenTools({"codex"});
        QCOMPARE(store.focusedReport()->id, QString("claude"));
        store.setHiddenTools({});
        QCOMPARE(store.focusedReport()->id, QString("codex"));
        StoreTestKit::setLimits(store, "codex", {});
        QCOMPARE(store.focusedReport()->id, QString("claude"));
        // Falling back to claude changed only the answer. The remembered choice is still codex, so
        // it can return once it is visible and has bars.
        QCOMPARE(store.focusedTool(), QString("codex"));

        StoreTestKit::setReports(store, {report("claude"), report("codex")});
        QVERIFY(!store.focusedReport());
    }

    void cycleFocus_data() {
        QTest::addColumn<std::optional<QString>>("focused");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        using F = std::optional<QString>;
        QTest::newRow("last, forward wraps to first") << F("cursor") << 1 << "claude";
        QTest::newRow("first, back wraps to last") << F("claude") << -1 << "cursor";
        QTest::newRow("middle forward") << F("codex") << 1 << "cursor";
        QTest::newRow("middle back") << F("codex") << -1 << "claude";
        // With no choice made, the step starts from codex, which has the highest peak at 80, so
        // one step forward gives cursor.
        QTest::newRow("no choice yet starts at the highest peak") << F() << 1 << "cursor";
        // The grok report has no bars and is no candidate, so the step back also starts from codex
        // and gives claude.
        QTest::newRow("remembered tool without bars starts at the highest peak")
            << F("grok") << -1 << "claude";
    }
    void cycleFocus() {
        QFETCH(std::optional<QString>, focused);
        QFETCH(int, step);
        QFETCH(QString, expected);
        StoreTestKit kit;
        // Candidates in visible order: claude, codex, cursor (codex has the highest peak).
        UsageStore& store = storeWith(
            kit, {report("claude", {bar("five_hour", 10)}), report("codex", {bar("primary", 80)}),
                  report("grok"), report("cursor", {bar("primary", 30)})});
        store.setFocusedTool(focused);
        store.cycleFocus(step);
        QCOMPARE(store.focusedTool(), std::optional<QString>(expected));
        // The new focus is also written to the settings, not just held in memory.
        QCOMPARE(kit.defaults().string("menuFocusedTool"), std::optional<QString>(expected));
    }

    void cycleFocusNeedsTwoCandidates() {
        StoreTestKit kit;
        UsageStore& store =
            storeWith(kit, {report("claude", {bar("five_hour", 10)}), report("codex")});
        // With claude as the only candidate a step has nowhere to go. It must not turn the
        // automatic choice into a remembered one, so neither the store nor the settings may hold a
        // focus afterwards.
        store.cycleFocus(1);
        store.cycleFocus(-1);
        QVERIFY(!store.focusedTool());
        QVERIFY(!kit.defaults().contains("menuFocusedTool"));
    }

    void menuBarItems_data() {
        QTest::addColumn<MenuBarStyle>("style");
        QTest::addColumn<bool>("showsWeek");
        QTest::addColumn<Metrics>("metrics");
        QTest::addColumn<QList<ProviderReport>>("reports");
        QTest::addColumn<Items>("expected");
        // These three cover the cases the rows need: codex has a bar for both roles, claude has
        // just one bar, and grok has a known session bar but no known weekly one.
        const ProviderReport codex = report("codex", {bar("primary", 20), bar("secondary", 55)});
        const ProviderReport claudeWeekOnly = report("claude", {bar("seven_day", 50)});
        const ProviderReport grok = report("grok", {bar("primary", 70), bar("x", 5)});

        // The two figures of one tool need different keys, so the weekly one carries the suffix
        // "#week".
        QTest::newRow("rings only, codex both")
            << MenuBarStyle::ringsOnly << false << Metrics{{"codex", "Both"}}
            << QList<ProviderReport>{codex} << Items{{"codex", 20}, {"codex#week", 55}};
        QTest::newRow("session by default, tools without bars add nothing")
            << MenuBarStyle::ringsAndPercent << false << Metrics{}
            << QList<ProviderReport>{report("claude"), codex, grok}
            << Items{{"codex", 20}, {"grok", 70}};
        // The grok list has no weekly id, so its last bar, x with 5, stands for the week.
        QTest::newRow("weekly metric, last bar when no known id")
            << MenuBarStyle::percentOnly << false << Metrics{{"grok", "Weekly"}}
            << QList<ProviderReport>{grok} << Items{{"grok#week", 5}};
        // With only one bar there is no separate week to show, so claude appears under its plain
        // session key, while codex gives its weekly 55.
        QTest::newRow("week shown: one bar falls back to the session figure")
            << MenuBarStyle::activity << true << Metrics{}
            << QList<ProviderReport>{claudeWeekOnly, codex}
            << Items{{"claude", 50}, {"codex#week", 55}};
        QTest::newRow("week shown overrides both")
            << MenuBarStyle::combined << true << Metrics{{"codex", "Both"}}
            << QList<ProviderReport>{codex} << Items{{"codex#week", 55}};
        QTest::newRow("both with one bar gives only the session")
            << MenuBarStyle::ringsOnly << false << Metrics{{"claude", "Both"}}
            << QList<ProviderReport>{claudeWeekOnly} << Items{{"claude", 50}};
        // The focus goes to codex, whose peak of 55 beats claude's 50. Both its figures appear
        // although its metric asks for the week alone, so this style does not follow the metric.
        QTest::newRow("one tool: the focused tool's session and week")
            << MenuBarStyle::oneTool << false << Metrics{{"codex", "Weekly"}}
            << QList<ProviderReport>{codex, claudeWeekOnly}
            << Items{{"codex", 20}, {"codex#week", 55}};
        QTest::newRow("one tool ignores the week setting")
            << MenuBarStyle::oneTool << true << Metrics{} << QList<ProviderReport>{claudeWeekOnly}
            << Items{{"claude", 50}};
        QTest::newRow("one tool with nothing to show")
            << MenuBarStyle::oneTool << false << Metrics{}
            << QList<ProviderReport>{report("claude")} << Items{};
    }
    void menuBarItems() {
        QFETCH(MenuBarStyle, style);
        QFETCH(bool, showsWeek);
        QFETCH(Metrics, metrics);
        QFETCH(QList<ProviderReport>, reports);
        QFETCH(Items, expected);
        StoreTestKit kit;
        UsageStore& store = storeWith(kit, reports);
        store.setMenuBarStyle(style);
        store.setMenuShowsWeek(showsWeek);
        store.setToolMetrics(metrics);
        QCOMPARE(store.menuBarItems(), expected);
    }

    void baseToolID_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("session key") << "codex"
                                     << "codex";
        QTest::newRow("weekly key") << "codex#week"
                                    << "codex";
        // The result is the first non-empty piece between separators, not simply the text before
        // the first one: that would give an empty id here instead of "week". With nothing but
        // separators no piece is left.
        QTest::newRow("only the suffix") << "#week"
                                         << "week";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only separators") << "##"
                                         << "";
    }
    void baseToolID() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(UsageStore::baseToolID(key), expected);
    }

    void panelReports() {
        StoreTestKit kit;
        // Five reports cover the ways in and out. The panel takes claude for its bars, gemini
        // because it is paused, and grok because its error follows earlier numbers. It leaves out
        // cursor, whose error came without any numbers before, and codex, which had numbers once
        // but now has neither bars nor an error.
        ProviderReport failedAfterNumbers = report("grok");
        failedAfterNumbers.limitsError = "You're offline";
        ProviderReport failedNeverHadNumbers = report("cursor");
        failedNeverHadNumbers.limitsError = "You're offline";
        UsageStore& store =
            storeWith(kit, {report("claude", {bar("five_hour", 1)}), report("codex"),
                            report("gemini"), failedAfterNumbers, failedNeverHadNumbers});
        store.setPausedTools({"gemini"});
        StoreTestKit::addHadNumbers(store, "grok");
        StoreTestKit::addHadNumbers(store, "codex");
        store.setToolOrder({"grok", "gemini", "claude"});
        QCOMPARE(ids(store.panelReports()), (QStringList{"grok", "gemini", "claude"}));
        // Hiding wins over being paused, so gemini goes while the others keep their order.
        store.setHiddenTools({"gemini"});
        QCOMPARE(ids(store.panelReports()), (QStringList{"grok", "claude"}));
    }

    // A new user on the default source: Claude's website isn't signed in and has no numbers.
    // The panel offers its login card; a website tool that isn't signed in stays out.
    void aClaudeWebsiteWithoutLoginGetsItsCard() {
        StoreTestKit kit;
        UsageStore& store = storeWith(kit, {report("claude"), report("grok")});
        QVERIFY(store.panelReports().isEmpty());
        // Before this call both reports are empty and the panel shows nothing. Marking both tools
        // as needing a login brings in claude alone, and hiding claude takes its card away again.
        StoreTestKit::setNeedsLogin(store, "claude");
        StoreTestKit::setNeedsLogin(store, "grok");
        QCOMPARE(ids(store.panelReports()), QStringList{"claude"});
        store.setHiddenTools({"claude"});
        QVERIFY(store.panelReports().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
