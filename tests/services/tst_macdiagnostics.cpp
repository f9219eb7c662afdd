/*
 * Checks how a failure text is sorted into a kind and how results are counted per tool for the
 * current day. The sorting is tested as a table of texts that needs no state, while the counting
 * runs on the store and hand-set clock of a TestEnvironment. MacDiagnostics keeps its day, counts
 * and last errors in that store, so a test can read the stored keys or plant a bad value before
 * the first record call.
 */
#include "TestEnvironment.h"
#include "services/MacDiagnostics.h"

#include <QtTest>

using Kind = Diagnostics::FailureKind;

class TestMacDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void errorKindByWords_data() {
        QTest::addColumn<QString>("text");  // "<absent>" for no text
        QTest::addColumn<bool>("login");
        QTest::addColumn<Kind>("kind");
        // The signed-in state is judged before any words: this text alone would be a timeout.
        QTest::newRow("login wins over words") << "Request timed out" << true << Kind::login;
        QTest::newRow("time-out result")
            << "Took too long — trying again soon" << false << Kind::timeout;
        QTest::newRow("offline") << "You appear to be OFFLINE" << false << Kind::timeout;
        QTest::newRow("connection") << "The network connection was lost" << false << Kind::timeout;
        // "wait" on its own gives rate, but the time-out words are looked for first.
        QTest::newRow("timeout before rate")
            << "Timed out, wait a minute" << false << Kind::timeout;
        QTest::newRow("429") << "HTTP 429" << false << Kind::rate;
        // Words match anywhere in the text: "Moderated" contains "rate".
        QTest::newRow("inside a word") << "Moderated" << false << Kind::rate;
        QTest::newRow("wait") << "Please wait" << false << Kind::rate;
        QTest::newRow("human check") << "Verify you are human" << false << Kind::check;
        QTest::newRow("captcha") << "CAPTCHA required" << false << Kind::check;
        QTest::newRow("not open") << "Cursor is not open" << false << Kind::check;
        QTest::newRow("isn't running") << "Antigravity isn't running" << false << Kind::check;
        // The match is on the plain apostrophe, so the curly one falls through to changed.
        QTest::newRow("typographic apostrophe")
            << "Antigravity isn’t running" << false << Kind::changed;
        QTest::newRow("anything else") << "Unexpected response" << false << Kind::changed;
        QTest::newRow("no text") << "<absent>" << false << Kind::changed;
    }
    void errorKindByWords() {
        QFETCH(QString, text);
        QFETCH(bool, login);
        QFETCH(Kind, kind);
        const std::optional<QString> error =
            text == QStringLiteral("<absent>") ? std::nullopt : std::optional<QString>(text);
        QCOMPARE(Diagnostics::errorKind(error, login), kind);
    }

    void countsTheDayPerToolAndStartsAgainNextDay() {
        TestEnvironment world;
        // Thirty seconds before midnight UTC, so that the later step of 60 seconds lands at
        // 00:00:30 on the 17th.
        world.clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 30), Qt::UTC));
        MacDiagnostics diagnostics(*world.defaults, world.clock);
        diagnostics.record("claude", std::nullopt);
        diagnostics.record("claude", std::nullopt);
        diagnostics.record("codex", Kind::rate);
        diagnostics.record("codex", Kind::timeout);

        Defaults& d = *world.defaults;
        QCOMPARE(d.string("diagDay"), QStringLiteral("2026-12-16"));
        QCOMPARE(diagnostics.todayCounts(),
                 (QMap<QString, qint64>{{"claudeOk", 2}, {"codexFail", 2}}));
        // Both codex failures are counted, but one error is kept per tool: timeout has replaced
        // rate.
        QCOMPARE(d.stringMap("diagErrors"), (QMap<QString, QString>{{"codex", "timeout"}}));

        // The first record of a new day drops the old counts and the old errors together, leaving
        // nothing of claude or codex.
        world.clock.advance(60);
        diagnostics.record("grok", Kind::login);
        QCOMPARE(d.string("diagDay"), QStringLiteral("2026-12-17"));
        QCOMPARE(diagnostics.todayCounts(), (QMap<QString, qint64>{{"grokFail", 1}}));
        QCOMPARE(d.stringMap("diagErrors"), (QMap<QString, QString>{{"grok", "login"}}));
    }

    void unreadableCountersStartFromNothing() {
        TestEnvironment world;
        // The stored day must be today; otherwise the change of day would clear the counters and
        // the unreadable value would never be put to the test.
        world.defaults->setString("diagDay", world.clock.now().date().toString(Qt::ISODate));
        world.defaults->setRaw("diagCounts", QJsonObject{{"claudeOk", "many"}});
        MacDiagnostics diagnostics(*world.defaults, world.clock);
        diagnostics.record("claude", std::nullopt);
        QCOMPARE(diagnostics.todayCounts(), (QMap<QString, qint64>{{"claudeOk", 1}}));
    }
};

QTEST_GUILESS_MAIN(TestMacDiagnostics)
#include "tst_macdiagnostics.moc"
