/*
 * Checks how UsageHistory collects usage samples from reports, finds them again by reset time and
 * keeps them in Defaults. A test moves a fake clock between calls to record(), then looks at
 * samples() or at the stored JSON. The clock decides whether a sample is due and when an old one
 * is dropped, while the reset time ties a sample to its window. The history holds on to the
 * Defaults and clock it is given, so both have to outlive it.
 */
#include "TestEnvironment.h"
#include "platform/DateCoding.h"
#include "store/UsageHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

namespace {

// The name merely repeats the id; the tests here compare ids, limits and samples.
ProviderReport report(const QString& id, QList<LimitBar> limits) {
    ProviderReport r;
    r.id = id;
    r.name = id;
    r.limits = std::move(limits);
    return r;
}

// Only the percentage and the reset time vary, as the tests need no other differences between
// bars. Without a reset time a bar belongs to no window.
LimitBar bar(double percent, std::optional<QDateTime> resetsAt) {
    return LimitBar{QStringLiteral("five_hour"), QStringLiteral("Session"), percent,
                    std::move(resetsAt), std::nullopt};
}

// An absent key, damaged bytes and a non-object all come out as an empty object. Tests that must
// tell these apart compare the raw bytes instead.
QJsonObject storedObject(const Defaults& defaults) {
    return QJsonDocument::fromJson(defaults.data(UsageHistory::kKey).value_or(QByteArray()))
        .object();
}

}  // namespace

class TestUsageHistory : public QObject {
    Q_OBJECT

private slots:
    void recordsWhenDue_data() {
        QTest::addColumn<double>("after");  // seconds after the first sample
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("samples");
        // An unchanged percentage is due again after 120 seconds, with the limit itself included,
        // while a changed one is recorded at once. The negative rows set the clock back by 30
        // seconds: the unchanged value then waits, and the changed one is still recorded.
        QTest::newRow("same percent 119 s later") << 119.0 << 40.0 << 1;
        QTest::newRow("same percent 120 s later") << 120.0 << 40.0 << 2;
        QTest::newRow("other percent 10 s later") << 10.0 << 41.0 << 2;
        QTest::newRow("same percent, last sample in the future") << -30.0 << 40.0 << 1;
        QTest::newRow("other percent, last sample in the future") << -30.0 << 41.0 << 2;
    }
    void recordsWhenDue() {
        QFETCH(double, after);
        QFETCH(double, percent);
        QFETCH(int, samples);
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        // Computed before the clock moves, so both samples belong to the same window and one
        // lookup counts them together.
        const QDateTime resets = world.clock.now().addSecs(3600);
        history.record({report("claude", {bar(40, resets)})});
        world.clock.setNow(world.clock.now().addMSecs(qint64(after * 1000)));
        history.record({report("claude", {bar(percent, resets)})});
        QCOMPARE(history.samples("claude", resets).size(), samples);
    }

    void onlyTheFirstBarWithAResetTimeCounts() {
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        const QDateTime start = world.clock.now();
        const QDateTime resets = start.addSecs(3600);
        history.record({report("claude", {bar(10, resets)})});

        // Seven hours on: reports that add nothing leave even old samples alone.
        world.clock.advance(7 * 3600);
        // The percentage 30 is not recorded although its bar has a reset time, since the bar in
        // front of it has none. At seven hours the old sample is past the six-hour limit, but it
        // is dropped only when its tool gets a new sample.
        history.record({report("claude", {bar(20, std::nullopt), bar(30, resets)}),
                        report("codex", {}), report("grok", {bar(5, std::nullopt)})});
        QCOMPARE(history.samples("claude", resets),
                 (QList<UsageSample>{{start, 10, DateCoding::toUnixSeconds(resets)}}));
        QCOMPARE(history.samples("codex", resets), QList<UsageSample>{});
        QCOMPARE(history.samples("grok", resets), QList<UsageSample>{});
        // A tool without samples gets no entry in the stored object, not even an empty list.
        QVERIFY(!storedObject(*world.defaults).contains("codex"));
    }

    void unreadablePercentIsNotRecorded() {
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        const QDateTime resets = world.clock.now().addSecs(3600);
        // NaN has no form in JSON. The Claude report is skipped on its own, and the Codex report
        // after it is still recorded.
        history.record({report("claude", {bar(std::numeric_limits<double>::quiet_NaN(), resets)}),
                        report("codex", {bar(12, resets)})});
        QCOMPARE(history.samples("claude", resets), QList<UsageSample>{});
        QCOMPARE(history.samples("codex", resets).size(), 1);
        QCOMPARE(storedObject(*world.defaults).keys(), QStringList{"codex"});
    }

    void prunesSamplesOlderThanSixHours() {
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        // A reset time one day ahead keeps all three samples in one window, so age alone decides
        // which of them remain.
        const QDateTime resets = world.clock.now().addDays(1);
        history.record({report("claude", {bar(1, resets)})});
        world.clock.advance(0.5);
        // Recorded after just half a second because the percentage differs from the one before.
        history.record({report("claude", {bar(2, resets)})});
        world.clock.advance(21600);  // first sample 21600.5 s old, second exactly 21600 s
        history.record({report("claude", {bar(3, resets)})});
        QList<double> kept;
        for (const UsageSample& sample : history.samples("claude", resets)) {
            kept.append(sample.pct);
        }
        // The limit is inclusive: a sample of exactly 21600 seconds stays, and one of 21600.5
        // seconds goes.
        QCOMPARE(kept, (QList<double>{2, 3}));
    }

    void samplesMatchTheirWindow_data() {
        QTest::addColumn<double>("offset");  // seconds from the sample's window; NaN: absent
        QTest::addColumn<int>("found");
        // A lookup accepts reset times less than 120 seconds away in either direction, so small
        // shifts in the reported time do not split a window.
        QTest::newRow("same window") << 0.0 << 1;
        QTest::newRow("119 s later") << 119.0 << 1;
        QTest::newRow("119 s earlier") << -119.0 << 1;
        QTest::newRow("120 s later") << 120.0 << 0;
        QTest::newRow("120 s earlier") << -120.0 << 0;
        QTest::newRow("no reset time") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void samplesMatchTheirWindow() {
        QFETCH(double, offset);
        QFETCH(int, found);
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        const QDateTime resets = world.clock.now().addSecs(3600);
        history.record({report("claude", {bar(40, resets)})});
        // The table column is a plain double, so NaN stands in for the absent reset time and is
        // turned into an empty optional here.
        const std::optional<QDateTime> asked =
            std::isnan(offset) ? std::nullopt
                               : std::optional<QDateTime>(resets.addMSecs(qint64(offset * 1000)));
        QCOMPARE(history.samples("claude", asked).size(), found);
        QCOMPARE(history.samples("codex", resets).size(), 0);
    }

    void windowsOfOneToolStaySeparate() {
        TestEnvironment world;
        UsageHistory history(*world.defaults, world.clock);
        // By the second record, 700 seconds on, this window has ended. Its sample is still young
        // enough to be kept, and the five hours between the two reset times are far beyond the
        // matching tolerance.
        const QDateTime first = world.clock.now().addSecs(600);
        const QDateTime second = first.addSecs(5 * 3600);
        history.record({report("claude", {bar(80, first)})});
        world.clock.advance(700);
        history.record({report("claude", {bar(3, second)})});
        QCOMPARE(history.samples("claude", first).size(), 1);
        QCOMPARE(history.samples("claude", second).size(), 1);
        QCOMPARE(history.samples("claude", second)[0].pct, 3.0);
    }

    void storedFormUsesTwoEpochsAndSurvivesARestart() {
        TestEnvironment world;
        const QDateTime now = world.clock.now();
        const QDateTime resets = now.addSecs(3600);
        {
            // The block ends this history before reopenDefaults() is called, so it does not go on
            // using the old Defaults object.
            UsageHistory history(*world.defaults, world.clock);
            history.record({report("claude", {bar(42.5, resets)})});
        }
        const QJsonObject sample =
            storedObject(*world.defaults).value("claude").toArray()[0].toObject();
        // The two times in a sample count from different starts: "t" from 2001-01-01 UTC, which is
        // 978307200 in Unix time, and "window" from 1970. Mixing them up would shift a time by 31
        // years.
        QCOMPARE(sample.value("t").toDouble(), now.toSecsSinceEpoch() - 978307200.0);
        QCOMPARE(sample.value("window").toDouble(), double(resets.toSecsSinceEpoch()));
        QCOMPARE(sample.value("pct").toDouble(), 42.5);

        world.reopenDefaults();
        UsageHistory reloaded(*world.defaults, world.clock);
        QCOMPARE(reloaded.samples("claude", resets),
                 (QList<UsageSample>{{now, 42.5, DateCoding::toUnixSeconds(resets)}}));
    }

    void unreadableStoredValueStartsEmpty_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("samples");
        // The sample's time 0 is the start of 2001, and its window, 978310800, is 3600 seconds
        // after that.
        QTest::newRow("extra key is ignored")
            << QByteArray(R"({"claude":[{"t":0,"pct":5,"window":978310800,"note":"x"}]})") << 1;
        // One unreadable sample discards the whole stored value, including the entry of another
        // tool; the test checks that codex is gone after the next record.
        QTest::newRow("sample without pct")
            << QByteArray(R"({"claude":[{"t":0,"window":978310800}],"codex":[]})") << 0;
        QTest::newRow("t of the wrong type")
            << QByteArray(R"({"claude":[{"t":"0","pct":5,"window":978310800}]})") << 0;
        QTest::newRow("list that is not a list") << QByteArray(R"({"claude":{}})") << 0;
        QTest::newRow("damaged bytes") << QByteArray("{\"claude\":[") << 0;
        QTest::newRow("not an object") << QByteArray("[]") << 0;
    }
    void unreadableStoredValueStartsEmpty() {
        QFETCH(QByteArray, stored);
        QFETCH(int, samples);
        TestEnvironment world;
        world.defaults->setData(UsageHistory::kKey, stored);
        // Puts the clock 60 seconds after the stored sample, so the readable row is not lost to
        // the six-hour limit.
        world.clock.setNow(DateCoding::fromReferenceSeconds(60));
        UsageHistory history(*world.defaults, world.clock);
        QCOMPARE(history.samples("claude", DateCoding::fromUnixSeconds(978310800)).size(), samples);
        // Loading writes nothing; the next record replaces what was stored, even with no reports.
        QCOMPARE(world.defaults->data(UsageHistory::kKey), std::optional<QByteArray>(stored));
        history.record({});
        // The readable sample survives the rewrite, and in the rejected rows nothing of the old
        // value is left.
        QCOMPARE(storedObject(*world.defaults).value("claude").toArray().size(), samples);
        QCOMPARE(storedObject(*world.defaults).contains("codex"), false);
    }

    void storedValueOfAnotherKindStartsEmpty() {
        TestEnvironment world;
        // The key holds a text here, not data, even though its characters would be a valid empty
        // history.
        world.defaults->setString(UsageHistory::kKey, "{}");
        UsageHistory history(*world.defaults, world.clock);
        history.record({});
        // An empty history is written as the two bytes {}, and record() stores them as data in
        // place of the text.
        QCOMPARE(world.defaults->data(UsageHistory::kKey), std::optional<QByteArray>("{}"));
    }
};

QTEST_GUILESS_MAIN(TestUsageHistory)
#include "tst_usagehistory.moc"
