/*
 * Runs CloudRemoteRules against a fake cloud service over HTTP. A test publishes one record,
 * starts the rules, runs check() to its end and compares what the rules report, what they cached
 * under the "remoteRulesMac." keys and which downloaded readers are in use. A newly published
 * record has no effect until the next check that really fetches. Unforced checks are held back by
 * a gap measured on the fake clock, so tests either advance it past 600 s or force the check with
 * true.
 */
#include "CloudWorld.h"
#include "TestRun.h"
#include "platform/RestCloudDatabase.h"
#include "readers/DownloadedReaders.h"
#include "services/CloudRemoteRules.h"

#include <QSignalSpy>
#include <QtTest>

using Scope = CloudDatabase::Scope;
using Response = FakeHttpServer::Response;

namespace {

// A short reader text that decodes. Its label "S" is what the swap test changes.
const QString kReader = R"({"enabled":true,"bars":[{"id":"s","label":"S","percent":"a.b"}]})";

// The rules over a fake cloud service that holds `record` as "current" (none when empty).
struct World : CloudWorld {
    // Declared before the rules, so it is destroyed after them; their callback writes into it.
    DownloadedReaders downloaded;
    std::unique_ptr<CloudRemoteRules> rules;

    World() : CloudWorld(false) {}
    // Starting is a separate step because the constructor already applies the cache. Tests fill
    // the defaults or remove settings first.
    CloudRemoteRules& start() {
        // The callback receives the reader texts by tool id and installs them as one table.
        rules = std::make_unique<CloudRemoteRules>(
            *env.defaults, env.clock, &database,
            [this](const QMap<QString, QString>& texts) { downloaded.install(texts); });
        return *rules;
    }
    // Replaces the whole record: a field left out of `fields` is gone, not kept from the last
    // call.
    void publish(const QMap<QString, CloudValue>& fields) {
        service.put(Scope::publicData, CloudRecord{"current", "Rules", fields});
    }
    // Counts lookups that reached the service, including those it answered with an error.
    int fetches() const { return static_cast<int>(service.requests("records/lookup").size()); }
};

}  // namespace

class TestCloudRemoteRules : public QObject {
    Q_OBJECT

private slots:
    void messageNamesTheTool_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("message");
        // The record holds a message for "codex" only, so this and the next two rows get the
        // standard sentence built from the tool's name.
        QTest::newRow("catalogue name") << "claude"
                                        << "Claude Code is being fixed — numbers paused";
        QTest::newRow("Antigravity") << "gemini"
                                     << "Antigravity is being fixed — numbers paused";
        // An id without a known name is shown as it is.
        QTest::newRow("unknown id") << "zed"
                                    << "zed is being fixed — numbers paused";
        QTest::newRow("remote message") << "codex"
                                        << "Codex moved its page";
    }
    void messageNamesTheTool() {
        QFETCH(QString, tool);
        QFETCH(QString, message);
        World world;
        // The blanks and the line break around the message must be gone in the result.
        world.publish({{"codexMessage", QStringLiteral("  Codex moved its page\n")}});
        CloudRemoteRules& rules = world.start();
        runTask(rules.check(false));
        QCOMPARE(rules.message(tool), message);
        // A message alone does not switch a tool off; that takes its Off field.
        QVERIFY(rules.off().isEmpty());
    }

    // Nothing is looked up before the welcome is finished or skipped; the first check after it
    // looks up at once, without waiting out the gap.
    void checksOnlyAfterTheWelcome() {
        World world;
        world.env.defaults->remove(Consent::kWelcomeDoneKey);
        world.publish({{"notice", QStringLiteral("Hello")}});
        CloudRemoteRules& rules = world.start();
        runTask(rules.check(false));
        // Forcing skips the gap but not the wait for the welcome.
        runTask(rules.check(true));
        QCOMPARE(world.service.server.requests().size(), 0);
        QCOMPARE(rules.notice(), QString());

        // Only one second has passed since the refused checks, so the lookup below shows that they
        // did not start the gap.
        world.env.clock.advance(1);
        world.env.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        runTask(rules.check(false));
        QCOMPARE(world.fetches(), 1);
        QCOMPARE(rules.notice(), QStringLiteral("Hello"));
    }

    void checksAtMostEveryTenMinutesUnlessForced() {
        World world;
        CloudRemoteRules& rules = world.start();
        FakeClock& clock = world.env.clock;
        const QDateTime start = clock.now();
        // No record is published in this test. An answer without a record still moves lastFetch.
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), start);

        // At exactly 600 s the gate is still closed; the extra millisecond below opens it.
        clock.advance(600);
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), start);
        clock.advance(0.001);
        runTask(rules.check(false));
        QCOMPARE(rules.lastFetch(), clock.now());

        clock.advance(1);
        // One second after the last fetch an unforced check would be skipped.
        runTask(rules.check(true));
        QCOMPARE(rules.lastFetch(), clock.now());
    }

    // The gate counts from the last attempt, failed or not.
    void fetchesOnTheGate_data() {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("after a success") << false;
        QTest::newRow("after a failure") << true;
    }
    void fetchesOnTheGate() {
        QFETCH(bool, firstFails);
        World world;
        world.publish({{"notice", QStringLiteral("Hello")}});
        CloudRemoteRules& rules = world.start();
        world.env.clock.advance(10);
        if (firstFails) {
            // Every request now gets this page until answerAll is reset below.
            world.service.answerAll = Response::html("<h1>down</h1>", 503);
        }
        runTask(rules.check(false));
        QCOMPARE(world.fetches(), 1);
        world.service.answerAll.reset();
        // The service works again, but only 10 s have passed since the attempt, so no second
        // lookup may go out even after a failure.
        world.env.clock.advance(10);
        runTask(rules.check(false));
        QCOMPARE(world.fetches(), 1);
        // Together with the 10 s above this makes 601 s since the first attempt, just past the
        // gap.
        world.env.clock.advance(591);
        runTask(rules.check(false));
        QCOMPARE(world.fetches(), 2);
        QCOMPARE(rules.notice(), QStringLiteral("Hello"));
    }

    void offSwitchIsTheNumberOne_data() {
        QTest::addColumn<CloudValue>("value");
        QTest::addColumn<bool>("off");
        QTest::newRow("integer 1") << CloudValue(qint64(1)) << true;
        // The kind of number does not matter, only its value; the text "1" below is not a number
        // and does not count.
        QTest::newRow("number 1.0") << CloudValue(1.0) << true;
        QTest::newRow("integer 2") << CloudValue(qint64(2)) << false;
        QTest::newRow("integer 0") << CloudValue(qint64(0)) << false;
        QTest::newRow("text \"1\"") << CloudValue(QStringLiteral("1")) << false;
    }
    void offSwitchIsTheNumberOne() {
        QFETCH(CloudValue, value);
        QFETCH(bool, off);
        World world;
        // "grok" is off in each row, which shows that a value rejected for "codex" does not affect
        // the other tools.
        world.publish({{"codexOff", value}, {"grokOff", qint64(1)}});
        CloudRemoteRules& rules = world.start();
        runTask(rules.check(false));
        QSet<QString> expected{"grok"};
        if (off) {
            expected.insert("codex");
        }
        QCOMPARE(rules.off(), expected);
        const QStringList stored = world.env.defaults->stringList("remoteRulesMac.off").value();
        // Compared as sets, since the order of the stored list is not fixed.
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), expected);
    }

    // Notice and messages are published only on change, the notice trimmed; a blank one is none.
    void noticeAndMessagesPublishOnlyChanges() {
        World world;
        world.env.defaults->setString("remoteRulesMac.notice", "  Cached notice \n");
        CloudRemoteRules& rules = world.start();
        QCOMPARE(rules.notice(), QStringLiteral("Cached notice"));
        // The spies are attached after the start, so they count only what the checks below
        // publish.
        QSignalSpy changed(&rules, &CloudRemoteRules::changed);
        QSignalSpy noticeChanged(&rules, &RemoteRules::noticeChanged);

        // Equal to the cached notice once that is trimmed, so nothing counts as changed.
        world.publish({{"notice", QStringLiteral("Cached notice")}});
        runTask(rules.check(true));
        QCOMPARE(changed.size(), 0);

        // Only a message changes here, so `changed` fires but `noticeChanged` does not. The number
        // given as Claude's message is dropped, leaving a single entry.
        world.publish({{"notice", QStringLiteral("Cached notice")},
                       {"cursorMessage", QStringLiteral("Cursor changed its site")},
                       {"claudeMessage", qint64(5)}});
        runTask(rules.check(true));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(noticeChanged.size(), 0);
        QCOMPARE(rules.messages(), (QMap<QString, QString>{{"cursor", "Cursor changed its site"}}));

        // A notice of blanks only counts as none: it is announced as a change, and its cache entry
        // is removed, not stored empty.
        world.publish({{"notice", QStringLiteral(" \n\t ")},
                       {"cursorMessage", QStringLiteral("Cursor changed its site")}});
        runTask(rules.check(true));
        QCOMPARE(noticeChanged.size(), 1);
        QCOMPARE(rules.notice(), QString());
        QVERIFY(!world.env.defaults->contains("remoteRulesMac.notice"));
    }

    // Readers are written and swapped only when their texts change, and then as a whole table.
    void readersReplaceTheWholeTable() {
        World world;
        // The two leading spaces are trimmed before caching, so the stored text for "grok" equals
        // kReader.
        world.publish({{"codexReader", QString(kReader)}, {"grokReader", "  " + kReader}});
        CloudRemoteRules& rules = world.start();
        runTask(rules.check(false));
        QVERIFY(world.downloaded.enabled("codex"));
        QVERIFY(world.downloaded.enabled("grok"));
        QCOMPARE(world.env.defaults->stringMap("remoteRulesMac.readers")->value("grok"), kReader);

        // The same texts: the table is not touched (an emptied table stays empty).
        world.downloaded.replace({});
        runTask(rules.check(true));
        QVERIFY(!world.downloaded.enabled("codex"));

        // One character differs: the whole table is replaced.
        QString changed = kReader;
        // Matches the label only, because the id is a lower-case "s".
        changed.replace("\"S\"", "\"T\"");
        world.publish({{"codexReader", QString(kReader)}, {"grokReader", changed}});
        runTask(rules.check(true));
        QCOMPARE(world.downloaded.enabled("grok")->bars.value(0).label, QStringLiteral("T"));
        // The text for "codex" did not change, yet it returns to the emptied table, so the install
        // passed on all texts and not just the changed one.
        QVERIFY(world.downloaded.enabled("codex"));

        // No reader field at all: cache and table emptied.
        world.publish({{"notice", QStringLiteral("x")}});
        runTask(rules.check(true));
        // The cache entry remains as an empty map. Only a deleted record removes the key, as
        // failedFetchKeepsTheRules shows.
        QCOMPARE(world.env.defaults->stringMap("remoteRulesMac.readers"),
                 (QMap<QString, QString>{}));
        QVERIFY(!world.downloaded.enabled("codex"));
        QVERIFY(!world.downloaded.enabled("grok"));
    }

    // Start-up applies the cache: a reader that no longer decodes is left out but stays cached,
    // values of the wrong kind read as nothing.
    void startsFromTheCache() {
        World world;
        Defaults& d = *world.env.defaults;
        // The "grok" text is valid JSON, but its "enabled" is a number instead of a boolean, so it
        // does not decode.
        d.setStringMap("remoteRulesMac.readers",
                       {{"codex", kReader}, {"grok", R"({"enabled":1})"}});
        d.setRaw("remoteRulesMac.messages", QJsonObject{{"codex", 3}});
        d.setStringList("remoteRulesMac.off", {"cursor"});
        d.setString("remoteRulesMac.notice", "   ");
        // Without an address the cloud service counts as not configured. It is removed before the
        // start, so the rules have only the cache to work with.
        world.env.defaults->remove(RestCloudDatabase::kAddressKey);
        CloudRemoteRules& rules = world.start();
        QVERIFY(world.downloaded.enabled("codex"));
        QVERIFY(!world.downloaded.enabled("grok"));
        QCOMPARE(d.stringMap("remoteRulesMac.readers")->size(), 2);
        QVERIFY(rules.messages().isEmpty());
        QCOMPARE(rules.off(), QSet<QString>{"cursor"});
        QCOMPARE(rules.notice(), QString());

        // Not configured: the cached rules apply and nothing is asked.
        runTask(rules.check(false));
        QCOMPARE(world.service.server.requests().size(), 0);
        QCOMPARE(rules.off(), QSet<QString>{"cursor"});
    }

    // Only the service's "record not found" clears the rules; any other failure keeps them.
    void failedFetchKeepsTheRules_data() {
        QTest::addColumn<Response>("answer");  // status 0: the record is deleted
        QTest::addColumn<bool>("cleared");
        QTest::newRow("record deleted") << Response{0, {}, {}, false} << true;
        QTest::newRow("server error")
            << Response::json(R"({"serverErrorCode":"THROTTLED"})", 503) << false;
        // The status alone does not prove that the record is gone; a page from something in
        // between must not clear the rules.
        QTest::newRow("HTTP 404 from a proxy")
            << Response::html("<html>Not Found</html>", 404) << false;
        QTest::newRow("bad JSON") << Response::json("{\"records\": [") << false;
        // Blanks followed by "{}" are valid JSON, so it is the size that makes this answer fail.
        QTest::newRow("oversized")
            << Response::json(QByteArray(RestCloudDatabase::kMaxAnswerBytes + 10, ' ') + "{}")
            << false;
    }
    void failedFetchKeepsTheRules() {
        QFETCH(Response, answer);
        QFETCH(bool, cleared);
        World world;
        world.publish({{"notice", QStringLiteral("Heads up")},
                       {"geminiOff", qint64(1)},
                       {"geminiMessage", QStringLiteral("Soon back")},
                       {"codexReader", QString(kReader)}});
        CloudRemoteRules& rules = world.start();
        runTask(rules.check(false));
        QCOMPARE(rules.off(), QSet<QString>{"gemini"});

        // Status 0 is only a marker in the rows: the fake service then answers as it does for a
        // missing record.
        if (answer.status == 0) {
            world.service.remove(Scope::publicData, "current");
        } else {
            world.service.answerAll = answer;
        }
        // Just past the gap of 600 s, so the unforced check fetches again.
        world.env.clock.advance(601);
        runTask(rules.check(false));
        Defaults& d = *world.env.defaults;
        // Shows that the second lookup really went out; without it, unchanged rules would prove
        // nothing.
        QCOMPARE(world.fetches(), 2);
        QCOMPARE(rules.notice().isEmpty(), cleared);
        QCOMPARE(rules.off().isEmpty(), cleared);
        QCOMPARE(rules.messages().isEmpty(), cleared);
        QCOMPARE(world.downloaded.enabled("codex").has_value(), !cleared);
        // Clearing removes the notice and reader keys, while the off list and the messages stay
        // stored as empty values, so those two are read below instead of tested for presence.
        QCOMPARE(d.contains("remoteRulesMac.notice"), !cleared);
        QCOMPARE(d.contains("remoteRulesMac.readers"), !cleared);
        QCOMPARE(d.stringList("remoteRulesMac.off")->isEmpty(), cleared);
        QCOMPARE(d.stringMap("remoteRulesMac.messages")->isEmpty(), cleared);
    }
};

// Gives the tests the event loop that the HTTP requests need, without a GUI.
QTEST_GUILESS_MAIN(TestCloudRemoteRules)
#include "tst_cloudremoterules.moc"
