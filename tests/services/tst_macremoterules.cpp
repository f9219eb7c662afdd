/*
 * Checks the pause message shown for a tool and the ten-minute limit on fetching rules, using a
 * fake clock so that no real time has to pass.
 */
#include "FakeClock.h"
#include "TestRun.h"
#include "services/MacRemoteRules.h"

#include <QtTest>

class TestMacRemoteRules : public QObject {
    Q_OBJECT

private slots:
    void messageNamesTheTool_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("message");
        QTest::newRow("catalogue name") << "claude"
                                        << "Claude Code is being fixed — numbers paused";
        QTest::newRow("Antigravity") << "gemini"
                                     << "Antigravity is being fixed — numbers paused";
        // An id without a catalogue name is shown as it stands.
        QTest::newRow("unknown id") << "zed"
                                    << "zed is being fixed — numbers paused";
    }
    void messageNamesTheTool() {
        QFETCH(QString, tool);
        QFETCH(QString, message);
        FakeClock clock;
        MacRemoteRules rules(clock);
        QCOMPARE(rules.message(tool), message);
        QVERIFY(rules.off().isEmpty());
    }

    void checksAtMostEveryTenMinutesUnlessForced() {
        FakeClock clock;
        MacRemoteRules rules(clock);
        const QDateTime start = clock.now();
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), start);

        // Exactly 600 seconds is still too soon, so the time of the last fetch stays at start.
        clock.advance(600);
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), start);
        // One more millisecond passes the limit, which shows that the comparison is strict.
        clock.advance(0.001);
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), clock.now());

        // One second after a fetch, only the forced flag can let this check through.
        clock.advance(1);
        runTask(rules.check(true));
        QCOMPARE(rules.lastFetch(), clock.now());
    }
};

QTEST_GUILESS_MAIN(TestMacRemoteRules)
#include "tst_macremoterules.moc"
