#include "StoreTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {

using Bars = QList<LimitBar>;
using Saved = QMap<QString, Bars>;

LimitBar bar(const QString& id, double percent,
             const std::optional<QDateTime>& resetsAt = std::nullopt) {
    return StoreTestKit::bar(id, percent, resetsAt);
}

LimitBar resetBar(const QString& id) {
    return LimitBar{id, QStringLiteral("Current session"), 0, std::nullopt, true};
}

// "savedLimits" as the settings file on disk holds it.
std::optional<QByteArray> savedOnDisk(StoreTestKit& kit) {
    return Defaults(kit.defaults().filePath()).data("savedLimits");
}

}  // namespace

class TestSavedLimits : public QObject {
    Q_OBJECT

private slots:
    void savingMergesNonEmptyListsOnly() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const Bars claude{bar("five_hour", 12)};
        const Bars codex{bar("primary", 20), bar("secondary", 55)};
        store.saveLimits({{"claude", claude}});
        store.saveLimits({{"claude", {}}, {"codex", codex}});
        QCOMPARE(store.loadSavedLimits(), (Saved{{"claude", claude}, {"codex", codex}}));

        // A new non-empty list replaces the old one.
        const Bars newer{bar("five_hour", 13)};
        store.saveLimits({{"claude", newer}});
        QCOMPARE(store.loadSavedLimits(), (Saved{{"claude", newer}, {"codex", codex}}));
    }

    void savingOnlyEmptyListsWritesNothing() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.saveLimits({{"claude", {}}, {"codex", {}}});
        QVERIFY(!kit.defaults().contains("savedLimits"));
        store.saveLimits({});
        QVERIFY(!kit.defaults().contains("savedLimits"));

        store.saveLimits({{"grok", {bar("primary", 5)}}});
        const auto before = savedOnDisk(kit);
        store.saveLimits({{"grok", {}}});
        QCOMPARE(savedOnDisk(kit), before);
    }

    // JSON cannot carry such a percent; writing it would turn the whole table unreadable.
    void anUnencodableTableLeavesTheStoredOneAlone() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const Bars good{bar("primary", 5)};
        store.saveLimits({{"grok", good}});
        store.saveLimits({{"codex", {bar("primary", std::numeric_limits<double>::quiet_NaN())}}});
        store.saveLimits({{"codex", {bar("primary", std::numeric_limits<double>::infinity())}}});
        QCOMPARE(store.loadSavedLimits(), (Saved{{"grok", good}}));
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
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const Bars codex{bar("primary", 20)};
        store.saveLimits({{"claude", {bar("five_hour", 1)}}, {"codex", codex}});
        const Bars claude{bar("five_hour", 2)};
        store.saveLimits({{"claude", claude}, {"codex", {bar("primary", 5), bar("x", percent)}}});
        QCOMPARE(store.loadSavedLimits(), (Saved{{"claude", claude}, {"codex", codex}}));
    }

    void forgettingRemovesOneTool() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const Bars codex{bar("primary", 20)};
        store.saveLimits({{"claude", {bar("five_hour", 1)}}, {"codex", codex}});
        store.forgetSavedLimits("claude");
        QCOMPARE(store.loadSavedLimits(), (Saved{{"codex", codex}}));

        store.forgetSavedLimits("grok");
        QCOMPARE(store.loadSavedLimits(), (Saved{{"codex", codex}}));
        store.forgetSavedLimits("codex");
        QVERIFY(store.loadSavedLimits().isEmpty());
        QVERIFY(savedOnDisk(kit));
    }

    void savedNumbersSurviveARestart() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime resets = kit.world.clock.now().addSecs(3600);
        const Bars claude{LimitBar{"five_hour", "Current session", 41.5, resets, std::nullopt},
                          LimitBar{"seven_day", "This week", 0, std::nullopt, true}};
        const Bars gemini{bar("gemini-session", 70)};
        store.saveLimits({{"claude", claude}, {"gemini", gemini}});

        UsageStore& restarted = kit.restart();
        QCOMPARE(restarted.report("claude")->limits, claude);
        QVERIFY(restarted.report("codex")->limits.isEmpty());
        // No Antigravity provider: its saved numbers wait for a start that has one.
        QVERIFY(!restarted.report("gemini"));
        QCOMPARE(restarted.loadSavedLimits().value("gemini"), gemini);
        QCOMPARE(kit.restart(true).report("gemini")->limits, gemini);
    }

    // Anything but a data value holding one JSON object of bar lists loads as no saved numbers,
    // and the next save starts afresh.
    void unusableSavedNumbers_data() {
        QTest::addColumn<QJsonValue>("stored");
        const auto data = [](const QByteArray& bytes) {
            return QJsonValue(QJsonObject{{"$data", QString::fromLatin1(bytes.toBase64())}});
        };
        QTest::newRow("not JSON") << data("{\"claude\": [");
        QTest::newRow("a JSON array") << data("[]");
        QTest::newRow("a list that is not a list")
            << data(R"({"claude": {"id": "a", "label": "b", "percent": 1}})");
        QTest::newRow("one bar without a percent")
            << data(R"({"codex": [{"id": "a", "label": "b", "percent": 1}],)"
                    R"( "claude": [{"id": "a", "label": "b"}]})");
        QTest::newRow("the JSON text stored as text, not data")
            << QJsonValue(R"({"claude": [{"id": "a", "label": "b", "percent": 1}]})");
        QTest::newRow("bad base64") << QJsonValue(QJsonObject{{"$data", "@@@"}});
    }
    void unusableSavedNumbers() {
        QFETCH(QJsonValue, stored);
        StoreTestKit kit;
        kit.defaults().setRaw("savedLimits", stored);
        UsageStore& store = kit.open();
        QVERIFY(store.loadSavedLimits().isEmpty());
        for (const ProviderReport& r : store.reports()) {
            QVERIFY(r.limits.isEmpty());
        }
        const Bars grok{bar("primary", 9)};
        store.saveLimits({{"grok", grok}});
        QCOMPARE(store.loadSavedLimits(), (Saved{{"grok", grok}}));
    }

    void markResetBars_data() {
        QTest::addColumn<Bars>("input");
        QTest::addColumn<Bars>("expected");
        const QDateTime now = FakeClock().now();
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
        QCOMPARE(UsageStore::markResetBars(input, FakeClock().now()), expected);
    }

    void markRefilled_data() {
        QTest::addColumn<Bars>("previous");
        QTest::addColumn<Bars>("fresh");
        QTest::addColumn<bool>("marked");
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
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.markRefilled("claude", previous, fresh);
        QCOMPARE(store.justRefilled().contains("claude"), marked);
    }

    void theRefillMarkLastsTwoMinutesFromTheFirstMark() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QSignalSpy changed(&store, &UsageStore::changed);
        store.markRefilled("claude", {bar("five_hour", 90)}, {bar("five_hour", 0)});
        QCOMPARE(changed.count(), 1);
        kit.world.clock.advance(60);
        store.markRefilled("claude", {bar("five_hour", 90)}, {bar("five_hour", 0)});
        store.markRefilled("codex", {bar("primary", 90)}, {bar("primary", 0)});
        kit.world.clock.advance(59.9);
        QCOMPARE(store.justRefilled(), (QSet<QString>{"claude", "codex"}));
        kit.world.clock.advance(0.1);
        QCOMPARE(store.justRefilled(), QSet<QString>{"codex"});
        kit.world.clock.advance(60);
        QVERIFY(store.justRefilled().isEmpty());
    }

    void isStale_data() {
        QTest::addColumn<std::optional<double>>("secondsAgo");
        QTest::addColumn<bool>("stale");
        QTest::newRow("never succeeded") << std::optional<double>() << false;
        QTest::newRow("just now") << std::optional<double>(0) << false;
        QTest::newRow("exactly 1800 s") << std::optional<double>(1800) << false;
        QTest::newRow("1800.5 s") << std::optional<double>(1800.5) << true;
        QTest::newRow("a day") << std::optional<double>(86400) << true;
    }
    void isStale() {
        QFETCH(std::optional<double>, secondsAgo);
        QFETCH(bool, stale);
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime now = kit.world.clock.now();
        if (secondsAgo) {
            store.setLastSuccess({{"codex", now.addMSecs(qint64(-*secondsAgo * 1000))}});
        }
        QCOMPARE(store.isStale("codex"), stale);
    }

    void lastUpdatedLooksAtVisibleToolsWithBars() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime now = kit.world.clock.now();
        store.setLastSuccess({{"claude", now.addSecs(-300)},
                              {"codex", now.addSecs(-100)},
                              {"grok", now.addSecs(-10)}});
        QVERIFY(!store.lastUpdated());

        StoreTestKit::setLimits(store, "claude", {bar("five_hour", 1)});
        QCOMPARE(store.lastUpdated(), now.addSecs(-300));
        StoreTestKit::setLimits(store, "codex", {bar("primary", 1)});
        QCOMPARE(store.lastUpdated(), now.addSecs(-100));
        // grok is hidden by default: its later success does not count.
        StoreTestKit::setLimits(store, "grok", {bar("primary", 1)});
        QCOMPARE(store.lastUpdated(), now.addSecs(-100));
        store.setHiddenTools({});
        QCOMPARE(store.lastUpdated(), now.addSecs(-10));
        // A tool with bars but no success time adds nothing.
        StoreTestKit::setLimits(store, "cursor", {bar("primary", 1)});
        QCOMPARE(store.lastUpdated(), now.addSecs(-10));
    }

    void recentSuccessesKeepLessThanAWeek() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime now = kit.world.clock.now();
        const QMap<QString, QDateTime> all{{"claude", now.addSecs(-604800)},
                                           {"codex", now.addSecs(-604799)},
                                           {"grok", now.addSecs(600)},
                                           {"cursor", now.addDays(-30)}};
        const QMap<QString, QDateTime> recent = store.recentSuccesses(all);
        QCOMPARE(recent.keys(), (QStringList{"codex", "grok"}));
        QCOMPARE(recent.value("codex"), all.value("codex"));
    }
};

QTEST_GUILESS_MAIN(TestSavedLimits)
#include "tst_savedlimits.moc"
