/*
 * Checks how the usage store keeps limit bars across restarts and what it reports from them. Bars
 * go in through saveLimits, are kept under the savedLimits setting, and come back after a restart
 * both from loadSavedLimits and in the report of each tool that has a provider. The later tests
 * cover the last update time and the refill mark, which the store derives from success times, bars
 * and visibility.
 */
#include "StoreTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

using Bars = QList<LimitBar>;
using Saved = QMap<QString, Bars>;

LimitBar bar(const QString& id, double percent,
             const std::optional<QDateTime>& resetsAt = std::nullopt) {
    return StoreTestKit::bar(id, percent, resetsAt);
}

}  // namespace

class TestSavedLimits : public QObject {
    Q_OBJECT

private slots:
    void savedNumbersSurviveARestart() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime resets = kit.world.clock.now().addSecs(3600);
        // The two bars cover each optional field both set and unset, along with a fractional
        // percent and a zero, so the equality check below notices any field lost on the way.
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
        // The start before this one had no provider for gemini and must not have dropped the
        // entry, since this start still fills the report from it.
        QCOMPARE(kit.restart(StoreFakes::toolsWithoutLogs(true)).report("gemini")->limits, gemini);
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
        // The codex list is valid here, yet it is not loaded either: one bad bar makes the whole
        // table unusable.
        QTest::newRow("one bar without a percent")
            << data(R"({"codex": [{"id": "a", "label": "b", "percent": 1}],)"
                    R"( "claude": [{"id": "a", "label": "b"}]})");
        // The same JSON would load if it were wrapped as base64 under $data, so this row tests the
        // wrapper alone.
        QTest::newRow("the JSON text stored as text, not data")
            << QJsonValue(R"({"claude": [{"id": "a", "label": "b", "percent": 1}]})");
        QTest::newRow("bad base64") << QJsonValue(QJsonObject{{"$data", "@@@"}});
    }
    void unusableSavedNumbers() {
        QFETCH(QJsonValue, stored);
        StoreTestKit kit;
        // Written before the store opens, so that the store meets the unusable value at its start.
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

    void lastUpdatedLooksAtVisibleToolsWithBars() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QDateTime now = kit.world.clock.now();
        store.setLastSuccess({{"claude", now.addSecs(-300)},
                              {"codex", now.addSecs(-100)},
                              {"grok", now.addSecs(-10)}});
        // Success times alone give no result, because no tool has bars yet. From here the answer
        // is the latest time among visible tools with bars: 300 s ago with claude alone, then 100
        // s once codex has some.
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

    void aRefillMarkIsPublishedByTheStore() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QSignalSpy changed(&store, &UsageStore::changed);
        // A fall from 90 to 0 is large enough to mark the tool, and the mark is gone 120 s later.
        store.markRefilled("claude", {bar("five_hour", 90)}, {bar("five_hour", 0)});
        QCOMPARE(store.justRefilled(), QSet<QString>{"claude"});
        QCOMPARE(changed.count(), 1);
        kit.world.clock.advance(120);
        QVERIFY(store.justRefilled().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSavedLimits)
#include "tst_savedlimits.moc"
