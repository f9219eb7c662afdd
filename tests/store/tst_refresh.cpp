/*
 * Drives a UsageStore through scripted readers and a hand-moved clock, and checks which reads run,
 * in what order, and which answers may change the store. A test starts a StoreTestKit, scripts
 * answers or holds a call open, then triggers a full refresh or one tool's read. Settling lets the
 * pending work run, after which the store's state and the fakes' log are compared with what is
 * expected. The data tables write answers as short codes: answerFrom and answerWithPlan turn them
 * into results, and describe flattens a finished read into one comparable line. Holding or
 * scripting has to come before the trigger, because the read takes its answer from there.
 */
#include "StoreTestKit.h"
#include "TestRun.h"
#include "model/SiteLabels.h"

#include <QtTest>

namespace {

// Compared whole with the store's limitsError and lastError after a timeout, so it must match the
// store's wording character for character, the long dash included.
const QString kTookTooLong = QStringLiteral("Took too long — trying again soon");

// "bars:<id>", "notLoggedIn", "noLogin" or "error:<text>".
LimitsResult answerFrom(const QString& code) {
    // The part after the prefix becomes the id of a single bar, so "bars:w" gives one bar "w". The
    // value is 50 for every source, which leaves the id as the way to tell whose answer won.
    if (code.startsWith(QStringLiteral("bars:"))) {
        return LimitsResult::success({fakeBar(code.mid(5), 50)});
    }
    if (code == QStringLiteral("notLoggedIn")) {
        return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
    }
    if (code == QStringLiteral("noLogin")) {
        return LimitsResult::failure({ReadError::Kind::noLogin, QStringLiteral("No login")});
    }
    // A mistyped code in a table stops here when asserts are compiled in; without them it would
    // pass as an error with its first six characters cut off. "error:Rate limited" gives the
    // message "Rate limited".
    Q_ASSERT(code.startsWith(QStringLiteral("error:")));
    return LimitsResult::failure(ReadError::other(code.mid(6)));
}

// answerFrom(code) naming the plan given after an "@" ("@" alone: no plan); without an "@" the
// answer learned nothing of the plan.
LimitsResult answerWithPlan(const QString& code) {
    // "error:x@plus" becomes a failure with message "x" and plan "plus". "bars:primary@" still
    // assigns the plan, as an empty text, which differs from "bars:primary", where the plan is
    // left unassigned.
    const qsizetype at = code.indexOf(QLatin1Char('@'));
    if (at < 0) {
        return answerFrom(code);
    }
    LimitsResult answer = answerFrom(code.left(at));
    answer.plan = code.mid(at + 1);
    return answer;
}

// "<bar ids> | <error> | <via> | <needs login>", "-" for absent parts.
QString describe(const ToolReadResult& result) {
    // With no bars the first part is empty rather than "-", so expected lines for such reads begin
    // with a space, as in " | - | - | 1".
    QStringList ids;
    for (const LimitBar& bar : result.bars) {
        ids.append(bar.id);
    }
    // All four values go into one arg() call, which replaces the markers in a single pass, so a
    // percent sign inside an error text is not taken for another marker.
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(ids.join(QLatin1Char(',')), result.error.value_or(QStringLiteral("-")),
             result.via.value_or(QStringLiteral("-")), result.needsLogin ? "1" : "0");
}

// Any name besides the two tested ones ends up as automatic, so a misspelt source in a table does
// not fail here but runs the automatic path.
ClaudeSource claudeSourceFrom(const QString& name) {
    if (name == QStringLiteral("website")) {
        return ClaudeSource::website;
    }
    return name == QStringLiteral("claudeCode") ? ClaudeSource::claudeCode
                                                : ClaudeSource::automatic;
}

// What the user sees of every report.
QStringList shown(const UsageStore& store) {
    // A report "claude" with one bar at 40 and no error gives "claude: five_hour=40 | -".
    // Comparing the whole list before and after an event shows a change in any tool's bars or
    // error, not just in the tool under test.
    QStringList lines;
    for (const ProviderReport& report : store.reports()) {
        QStringList bars;
        for (const LimitBar& bar : report.limits) {
            bars.append(bar.id + QLatin1Char('=') + QString::number(bar.percent));
        }
        lines.append(report.id + QStringLiteral(": ") + bars.join(QLatin1Char(',')) +
                     QStringLiteral(" | ") + report.limitsError.value_or(QStringLiteral("-")));
    }
    return lines;
}

// Works like claudeSourceFrom, with "local" as the second known name and automatic for the rest.
ToolSource toolSourceFrom(const QString& name) {
    if (name == QStringLiteral("website")) {
        return ToolSource::website;
    }
    return name == QStringLiteral("local") ? ToolSource::local : ToolSource::automatic;
}

}  // namespace

// QtTest runs a slot once for each row of the slot with the same name plus "_data", and QFETCH
// picks up the row's columns by name and type. The class has no fields and the tests build their
// own kits, so they do not depend on running order.
class TestRefresh : public QObject {
    Q_OBJECT

private slots:
    // Pausing, resuming, logging out or switching the source while a read runs takes away that
    // read's right to land: none of its numbers, success or diagnostics reach the store.
    void aReadThatLostItsRightDoesNotLand_data() {
        // The changes of a row are applied in order while the read is out. "paused and resumed"
        // matters because the tool is active again when the answer arrives: checking only the
        // current pause state at that moment would let the old read land.
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("paused") << QStringList{"pause"};
        QTest::newRow("paused and resumed") << QStringList{"pause", "resume"};
        QTest::newRow("logged out") << QStringList{"logOut"};
        QTest::newRow("source changed") << QStringList{"source"};
    }
    void aReadThatLostItsRightDoesNotLand() {
        QFETCH(QStringList, changes);
        StoreTestKit h(StoreTestKit::scripted());
        FakeWebsiteReader& grok = h.fakes.readers.web("grok");
        // Other Grok fetches fail, so numbers for Grok can only come from the held read that is
        // released later. The check after the start confirms that no saved limits exist
        // beforehand.
        grok.fetches.setDefault(LimitsResult::failure(ReadError::other(QStringLiteral("Offline"))));
        h.start();
        QVERIFY(!h->loadSavedLimits().contains("grok"));

        // The call is held before the refresh starts, so the changes below hit a read that is
        // under way. The count of one proves that it really is waiting; otherwise the release
        // would test nothing.
        grok.fetches.hold();
        h->refresh();
        h.settle();
        QCOMPARE(grok.fetches.holding(), 1);
        for (const QString& change : changes) {
            if (change == QStringLiteral("pause")) {
                h->setPaused("grok", true);
            } else if (change == QStringLiteral("resume")) {
                h->setPaused("grok", false);
            } else if (change == QStringLiteral("logOut")) {
                h->logOut("grok");
            } else {
                h->setSource(ToolSource::website, "grok");
            }
        }
        // Work set off by the changes themselves runs before the records are cleared, so it is
        // kept apart from what the late answer causes.
        h.settle();
        h.clearRecords();
        // The late answer is a success with real numbers, since that is what could touch
        // everything checked below: the bars, saved limits, last success, earlier-numbers record,
        // uploads and diagnostics.
        grok.fetches.release(LimitsResult::success({fakeBar("primary", 71)}));
        h.settle();

        // Losing the right to land must not leave the refresh waiting: it still has to finish once
        // the read has answered.
        QVERIFY(!h->checking());
        QCOMPARE(h->report("grok")->limits, QList<LimitBar>{});
        QVERIFY(!h->loadSavedLimits().contains("grok"));
        QVERIFY(!h->lastSuccess().contains("grok"));
        QVERIFY(!h->hadNumbers().contains("grok"));
        for (const QList<SyncedUsage>& upload : h.fakes.sync.uploads) {
            for (const SyncedUsage& record : upload) {
                QVERIFY(record.id != QStringLiteral("grok"));
            }
        }
        // Outcomes start with the tool's id, as in "claude ok". The anchored pattern with its
        // trailing space therefore finds an outcome of Grok's whatever its kind, and the joined
        // list is printed if the check fails.
        QVERIFY2(h.fakes.diagnostics.outcomes.filter(QRegularExpression("^grok ")).isEmpty(),
                 qPrintable(h.fakes.diagnostics.outcomes.join(", ")));
        // The other tools of the same refresh still land.
        QVERIFY2(h.fakes.diagnostics.outcomes.contains(QStringLiteral("claude ok")),
                 qPrintable(h.fakes.diagnostics.outcomes.join(", ")));
    }

    // The number of "claude.ai fetch" entries in the log stands for the number of runs. Calls made
    // during a run are remembered as one wish for another, which is met two seconds after the
    // running refresh has merged its answers.
    void callsDuringARunStartExactlyOneMoreAfterTheMerge() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.fakes.readers.claude.fetches.hold();
        h->refresh();
        h.settle();
        QVERIFY(h->checking());
        QVERIFY(h->refreshing());
        QCOMPARE(h.fakes.log.count(QStringLiteral("claude.ai fetch")), 1);

        for (int i = 0; i < 5; ++i) {
            h->refresh();
        }
        // Ten seconds is well past the two-second gap but short of the 25-second read timeout, so
        // the unchanged count shows that the extra run waits for the current one to end and not
        // just for the clock.
        h.clock.advance(10);
        h.settle();
        QCOMPARE(h.fakes.log.count(QStringLiteral("claude.ai fetch")), 1);

        h.fakes.readers.claude.fetches.release(LimitsResult::success({fakeBar("five_hour", 40)}));
        h.settle();
        QVERIFY(!h->checking());
        QVERIFY(!h->refreshing());
        // The clock has not been advanced since the release, so the time of the check can be
        // compared exactly.
        QCOMPARE(h->lastChecked(), h.clock.now());

        // Brackets the gap: at 1.999 seconds after the merge there is still one fetch, and the
        // last millisecond brings the second.
        h.clock.advance(1.999);
        QCOMPARE(h.fakes.log.count(QStringLiteral("claude.ai fetch")), 1);
        h.clock.advance(0.001);
        h.settle();
        QCOMPARE(h.fakes.log.count(QStringLiteral("claude.ai fetch")), 2);
        // Five calls were made, so a store that queued them would start further runs in these 20
        // seconds. The count must stay at two.
        h.clock.advance(20);
        h.settle();
        QCOMPARE(h.fakes.log.count(QStringLiteral("claude.ai fetch")), 2);
        QVERIFY(!h->checking());
    }

    void aReaderThatNeverAnswersTimesOutAndItsLateAnswerChangesNothing() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.refreshAndSettle();
        // Remembers the bars and the success time of a good refresh, since a timeout may add an
        // error but must leave both of these as they were.
        const QList<LimitBar> good = h->report("claude")->limits;
        const QDateTime goodTime = h->lastSuccess().value("claude");
        QVERIFY(!good.isEmpty());
        h.clearRecords();

        h.fakes.readers.claude.fetches.hold();
        h->refresh();
        h.settle();
        // The limit for a read is 25 seconds: at 24.999 the store is still checking, and one
        // millisecond later it has given up.
        h.clock.advance(24.999);
        h.settle();
        QVERIFY(h->checking());
        h.clock.advance(0.001);
        h.settle();
        QVERIFY(!h->checking());
        QCOMPARE(h->report("claude")->limitsError, kTookTooLong);
        QCOMPARE(h->report("claude")->limits, good);
        QCOMPARE(h->lastError().value("claude"), kTookTooLong);
        QCOMPARE(h->lastSuccess().value("claude"), goodTime);
        QVERIFY(h.fakes.diagnostics.outcomes.contains(QStringLiteral("claude timeout")));

        // The next refresh's own read is still out when the old one finally answers.
        h.fakes.readers.claude.fetches.hold();
        h->refresh();
        h.settle();
        // Taken while the second read is already waiting, so a difference found after the first
        // release can only come from the abandoned answer.
        const QStringList before = shown(*h);
        const QStringList outcomes = h.fakes.diagnostics.outcomes;
        const int evaluations = static_cast<int>(h.fakes.alerts.evaluated.size());
        // Two calls are now held and the older one is answered first. Its 99 differs from the 50
        // given to the current read, so the bars would show which of them had landed.
        h.fakes.readers.claude.fetches.release(LimitsResult::success({fakeBar("five_hour", 99)}));
        h.settle();
        // The old answer must not be mistaken for the current read's, which would end this refresh
        // early. It must not trigger another alert evaluation or name a source either.
        QVERIFY(h->checking());
        QCOMPARE(shown(*h), before);
        QCOMPARE(h.fakes.diagnostics.outcomes, outcomes);
        QCOMPARE(h.fakes.alerts.evaluated.size(), evaluations);
        QCOMPARE(h->claudeVia(), std::nullopt);

        // The current read still has its right to land: its bars replace the old ones, and its
        // success clears the timeout error.
        h.fakes.readers.claude.fetches.release(LimitsResult::success({fakeBar("five_hour", 50)}));
        h.settle();
        QVERIFY(!h->checking());
        QCOMPARE(h->report("claude")->limits, QList<LimitBar>{fakeBar("five_hour", 50)});
        QCOMPARE(h->report("claude")->limitsError, std::nullopt);
    }

    // The application quits while the sign-ins are still asked: the reads that were waiting
    // stop there and call on nothing more (the sign-ins and readers need not outlive them).
    void readsStopAtTheirNextWaitOnceTheStoreHasGone() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        FakeSignIns& signIn = h.fakes.signIn;
        signIn.claudeStored = true;
        signIn.codexStored = true;
        // Both stored sign-ins will be rejected after five seconds. With the store alive, a
        // rejection leads on to a sign-out and a fetch of the page, so a read that carried on
        // would leave entries in the log.
        signIn.claudeFetches.answerAfter(5, answerFrom(QStringLiteral("notLoggedIn")));
        signIn.codexFetches.answerAfter(5, answerFrom(QStringLiteral("notLoggedIn")));
        h->refresh();
        h.settle();
        QVERIFY(h.fakes.log.contains(QStringLiteral("claudeLogin fetch")));
        QVERIFY(h.fakes.log.contains(QStringLiteral("codexLogin fetch")));

        h.close();
        // Cleared only after closing, so the log that must stay empty covers just the time without
        // a store.
        h.clearRecords();
        // Thirty seconds takes the clock past both the five-second answers and the 25-second read
        // timeout, so neither may wake a read into calling something.
        h.clock.advance(30);
        h.settle();
        QCOMPARE(h.fakes.log, QStringList());
    }

    // A store goes while one of its reads never answers (a page that hangs): the refresh it
    // started ends with it, and nothing of that refresh outlives the store (its tools among
    // them). The reader then goes, and so the read it still held ends too.
    void aStoreThatGoesEndsTheRefreshItStarted_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("Claude website") << QStringLiteral("claude");
        QTest::newRow("Grok website") << QStringLiteral("grok");
        QTest::newRow("Antigravity") << QStringLiteral("antigravity");
    }
    void aStoreThatGoesEndsTheRefreshItStarted() {
        QFETCH(QString, held);
        StoreTestKit h(StoreTestKit::scripted());
        UsageStore::Providers tools = StoreFakes::toolsWithoutLogs(true);
        // Weak pointers watch the tools without keeping them alive, which lets expired() tell
        // whether the store and its refresh have let go of them.
        QList<std::weak_ptr<UsageProvider>> watched;
        for (const std::shared_ptr<UsageProvider>& tool : std::as_const(tools)) {
            watched.append(tool);
        }
        // The exchange hands the list over and leaves the test's own variable empty. A list kept
        // here would still own the tools, and they could not expire.
        h.start(std::exchange(tools, {}));
        FakeToolReaders& readers = h.fakes.readers;
        ScriptedCall<LimitsResult>& call = held == QStringLiteral("claude") ? readers.claude.fetches
                                           : held == QStringLiteral("grok")
                                               ? readers.web(QStringLiteral("grok")).fetches
                                               : readers.antigravity;
        // This call is never released, so the read is still suspended when the store closes. Tools
        // that have expired by then show that the waiting read does not keep them alive.
        call.hold();
        h->refresh();
        h.settle();
        QCOMPARE(call.holding(), 1);
        QVERIFY(h->checking());

        h.close();
        h.settle();
        for (const std::weak_ptr<UsageProvider>& tool : std::as_const(watched)) {
            QVERIFY(tool.expired());
        }
    }

    void skippedToolsAreNotRead_data() {
        // The first word of a setup selects the action and the second is the tool's id.
        // Antigravity is paused under the id "gemini", while its entry in the log reads
        // "antigravity".
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("notCalled");
        QTest::newRow("paused") << "pause grok"
                                << "grok.com fetch";
        QTest::newRow("switched off") << "off codex"
                                      << "chatgpt.com fetch";
        QTest::newRow("paused Claude") << "pause claude"
                                       << "claude.ai fetch";
        QTest::newRow("Antigravity paused") << "pause gemini"
                                            << "antigravity";
        QTest::newRow("Antigravity not found") << "no antigravity"
                                               << "antigravity";
    }
    void skippedToolsAreNotRead() {
        QFETCH(QString, setup);
        QFETCH(QString, notCalled);
        // "no antigravity" has to be settled when the kit is built, so it is passed to scripted()
        // here and matches neither branch below.
        StoreTestKit h(StoreTestKit::scripted(setup != QStringLiteral("no antigravity")));
        h.start();
        const QString toolId = setup.section(QLatin1Char(' '), 1);
        if (setup.startsWith(QStringLiteral("pause"))) {
            h->setPausedTools({toolId});
        } else if (setup.startsWith(QStringLiteral("off"))) {
            h.fakes.rules.switchedOff = {toolId};
        }
        // Settling and clearing after the setup leaves only the calls of the refresh below in the
        // log.
        h.settle();
        h.clearRecords();

        h.refreshAndSettle();
        QVERIFY2(!h.fakes.log.contains(notCalled), qPrintable(h.fakes.log.join(", ")));
        // Cursor is not skipped in any row, so its fetch proves that the refresh really ran and
        // that the missing call is not just the result of nothing happening.
        QVERIFY(h.fakes.log.contains(QStringLiteral("cursor.com fetch")));
        QVERIFY(!h->checking());
        // Every refresh asks the remote rules, without forcing a fetch.
        QCOMPARE(h.fakes.rules.checks, QList<bool>{false});
    }

    // With the website source a stored sign-in is asked first, and the page only if there is none
    // or it was rejected. With Claude Code only the official reader is asked. Automatic asks the
    // page, then the official reader if the page gave no bars.
    void claudeReadFollowsItsSource_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ownSignIn");  // empty: none stored
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("claudeCode");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("result");

        const QString page = QStringLiteral("claude.ai fetch");
        QTest::newRow("website: page") << "website"
                                       << ""
                                       << "bars:w"
                                       << "bars:c" << QStringList{page} << "w | - | claude.ai | 0";
        QTest::newRow("website: page logged out")
            << "website"
            << ""
            << "notLoggedIn"
            << "bars:c" << QStringList{page} << " | - | - | 1";
        QTest::newRow("website: page error")
            << "website"
            << ""
            << "error:Rate limited"
            << "bars:c" << QStringList{page} << " | Rate limited | claude.ai | 0";
        QTest::newRow("website: own sign-in")
            << "website"
            << "bars:s"
            << "bars:w"
            << "bars:c" << QStringList{"claudeLogin fetch"} << "s | - | claude.ai | 0";
        // Only a rejection leads on to the page, and the sign-in is signed out before that.
        // Another error, as in the next row, ends the read and is reported, although the page had
        // bars to give.
        QTest::newRow("website: rejected sign-in falls back to the page")
            << "website"
            << "notLoggedIn"
            << "bars:w"
            << "bars:c" << QStringList{"claudeLogin fetch", "claudeLogin signOut", page}
            << "w | - | claude.ai | 0";
        QTest::newRow("website: sign-in error")
            << "website"
            << "error:Server error"
            << "bars:w"
            << "bars:c" << QStringList{"claudeLogin fetch"} << " | Server error | claude.ai | 0";
        // A chosen Claude Code source is logged as "official(prompt)", while the automatic
        // fallback further down is logged as "official(silent)". A change that swaps the two fails
        // on the calls column.
        QTest::newRow("Claude Code")
            << "claudeCode"
            << ""
            << "bars:w"
            << "bars:c" << QStringList{"official(prompt)"} << "c | - | Claude Code | 0";
        QTest::newRow("Claude Code: error")
            << "claudeCode"
            << ""
            << "bars:w"
            << "error:Expired" << QStringList{"official(prompt)"} << " | Expired | Claude Code | 0";
        QTest::newRow("automatic: page bars win")
            << "automatic"
            << ""
            << "bars:w"
            << "bars:c" << QStringList{page} << "w | - | claude.ai | 0";
        QTest::newRow("automatic: no page bars, Claude Code")
            << "automatic"
            << ""
            << "error:Page changed"
            << "bars:c" << QStringList{page, "official(silent)"} << "c | - | Claude Code | 0";
        // Having no Claude Code login is not reported as an error, so the page's logged-out state
        // stands and the user is asked to log in.
        QTest::newRow("automatic: logged out, no Claude Code login")
            << "automatic"
            << ""
            << "notLoggedIn"
            << "noLogin" << QStringList{page, "official(silent)"} << " | - | - | 1";
        // A real Claude Code error outranks a logged-out page: it is shown with Claude Code as the
        // source, and no login is asked for.
        QTest::newRow("automatic: logged out, Claude Code fails")
            << "automatic"
            << ""
            << "notLoggedIn"
            << "error:Server error 500" << QStringList{page, "official(silent)"}
            << " | Server error 500 | Claude Code | 0";
        // When both give a real error, the page's is the one shown, with claude.ai as the source.
        QTest::newRow("automatic: both fail")
            << "automatic"
            << ""
            << "error:Page changed"
            << "error:Server error 500" << QStringList{page, "official(silent)"}
            << " | Page changed | claude.ai | 0";
        QTest::newRow("automatic: page fails, no Claude Code login")
            << "automatic"
            << ""
            << "error:Page changed"
            << "noLogin" << QStringList{page, "official(silent)"}
            << " | Page changed | claude.ai | 0";
    }
    void claudeReadFollowsItsSource() {
        QFETCH(QString, source);
        QFETCH(QString, ownSignIn);
        QFETCH(QString, website);
        QFETCH(QString, claudeCode);
        QFETCH(QStringList, calls);
        QFETCH(QString, result);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        if (!ownSignIn.isEmpty()) {
            h.fakes.signIn.claudeStored = true;
            h.fakes.signIn.claudeFetches.answer(answerFrom(ownSignIn));
        }
        // Both readers get an answer even in rows where one must not be asked, so a wrong extra
        // call would show up in the log and perhaps in the bars.
        h.fakes.readers.claude.fetches.answer(answerFrom(website));
        h.fakes.readers.official.answer(answerFrom(claudeCode));

        // Runs one read directly, without a refresh around it. The log is not cleared first, so
        // the exact comparison also requires that starting the kit logs nothing.
        const ToolReadResult read = runTask(h->refreshClaude(claudeSourceFrom(source)));
        QCOMPARE(describe(read), result);
        QCOMPARE(h.fakes.log, calls);
    }

    // The sign-in and page come first, and the Codex app is asked last, only under automatic and
    // only while there are no bars. The local source goes straight to the app. Unlike Claude's
    // reads, a failed read here names no source, so its third part is "-".
    void websiteToolReadFollowsItsSource_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("ownSignIn");  // empty: none stored
        QTest::addColumn<QString>("website");    // "absent": the tool has no page
        QTest::addColumn<QString>("local");      // empty: the Codex app has no bars
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("result");

        const QString own = QStringLiteral("codexLogin fetch");
        const QString dropOwn = QStringLiteral("codexLogin signOut");
        const QString page = QStringLiteral("chatgpt.com fetch");
        const QString app = QStringLiteral("codex local");
        QTest::newRow("ChatGPT website: own sign-in")
            << "codex"
            << "website"
            << "bars:s"
            << "bars:w"
            << "bars:l" << QStringList{own} << "s | - | chatgpt.com | 0";
        QTest::newRow("ChatGPT automatic: rejected sign-in, page")
            << "codex"
            << "automatic"
            << "notLoggedIn"
            << "bars:w"
            << "bars:l" << QStringList{own, dropOwn, page} << "w | - | chatgpt.com | 0";
        // The longest chain: the sign-in is rejected and dropped, the page is logged out and the
        // app has no bars. An empty app does not hide that a login is needed.
        QTest::newRow("ChatGPT automatic: rejected sign-in, logged out, empty app")
            << "codex"
            << "automatic"
            << "notLoggedIn"
            << "notLoggedIn"
            << "" << QStringList{own, dropOwn, page, app} << " | - | - | 1";
        // An error other than a rejection skips the page under both sources. The website source
        // stops there, while automatic in the next rows still tries the app and keeps the
        // sign-in's error if the app is empty.
        QTest::newRow("ChatGPT website: sign-in error skips the page")
            << "codex"
            << "website"
            << "error:Server error"
            << "bars:w"
            << "bars:l" << QStringList{own} << " | Server error | - | 0";
        QTest::newRow("ChatGPT automatic: sign-in error goes to the app")
            << "codex"
            << "automatic"
            << "error:Server error"
            << "bars:w"
            << "bars:l" << QStringList{own, app} << "l | - | Codex app | 0";
        QTest::newRow("ChatGPT automatic: sign-in error, empty app")
            << "codex"
            << "automatic"
            << "error:Server error"
            << "bars:w"
            << "" << QStringList{own, app} << " | Server error | - | 0";
        QTest::newRow("ChatGPT automatic: page error, app")
            << "codex"
            << "automatic"
            << ""
            << "error:Rate limited"
            << "bars:l" << QStringList{page, app} << "l | - | Codex app | 0";
        QTest::newRow("ChatGPT automatic: page error, empty app")
            << "codex"
            << "automatic"
            << ""
            << "error:Rate limited"
            << "" << QStringList{page, app} << " | Rate limited | - | 0";
        QTest::newRow("Codex app only") << "codex"
                                        << "local"
                                        << "bars:s"
                                        << "bars:w"
                                        << "bars:l" << QStringList{app} << "l | - | Codex app | 0";
        // An app without bars is neither an error nor a reason to ask for a login; the result is
        // simply empty.
        QTest::newRow("Codex app empty") << "codex"
                                         << "local"
                                         << ""
                                         << "bars:w"
                                         << "" << QStringList{app} << " | - | - | 0";
        QTest::newRow("ChatGPT website: logged out, app not asked")
            << "codex"
            << "website"
            << ""
            << "notLoggedIn"
            << "bars:l" << QStringList{page} << " | - | - | 1";
        QTest::newRow("Grok local: nothing to read") << "grok"
                                                     << "local"
                                                     << ""
                                                     << "bars:w"
                                                     << "" << QStringList{} << " | - | - | 0";
        QTest::newRow("Grok automatic: page")
            << "grok"
            << "automatic"
            << ""
            << "bars:w"
            << "" << QStringList{"grok.com fetch"} << "w | - | grok.com | 0";
        QTest::newRow("Grok automatic: logged out")
            << "grok"
            << "automatic"
            << ""
            << "notLoggedIn"
            << "" << QStringList{"grok.com fetch"} << " | - | - | 1";
        // The stored sign-in belongs to Codex, so reading Grok must leave it alone; a "codexLogin
        // fetch" in the log would fail this row.
        QTest::newRow("Grok: the own sign-in is ChatGPT's only")
            << "grok"
            << "automatic"
            << "bars:s"
            << "bars:w"
            << "" << QStringList{"grok.com fetch"} << "w | - | grok.com | 0";
        QTest::newRow("Cursor website: no page") << "cursor"
                                                 << "website"
                                                 << ""
                                                 << "absent"
                                                 << "" << QStringList{} << " | - | - | 0";
        QTest::newRow("Cursor automatic: no page") << "cursor"
                                                   << "automatic"
                                                   << ""
                                                   << "absent"
                                                   << "" << QStringList{} << " | - | - | 0";
    }
    void websiteToolReadFollowsItsSource() {
        QFETCH(QString, tool);
        QFETCH(QString, source);
        QFETCH(QString, ownSignIn);
        QFETCH(QString, website);
        QFETCH(QString, local);
        QFETCH(QStringList, calls);
        QFETCH(QString, result);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        if (!ownSignIn.isEmpty()) {
            // Set on the Codex sign-in whatever tool the row names, which is what the Grok row
            // with a stored sign-in relies on.
            h.fakes.signIn.codexStored = true;
            h.fakes.signIn.codexFetches.answer(answerFrom(ownSignIn));
        }
        if (website == QStringLiteral("absent")) {
            h.fakes.readers.removeWebsite(tool);
        } else {
            h.fakes.readers.web(tool).fetches.answer(answerFrom(website));
        }
        // The app's answer is a success in every row. An empty code means success without bars,
        // and otherwise only the bars of the decoded answer are used.
        h.fakes.readers.codexLocal.answer(local.isEmpty()
                                              ? LimitsResult::success({})
                                              : LimitsResult::success(answerFrom(local).bars));

        // The label is what the result names as its source when the app's bars are used. Only
        // Codex passes one; with none, a local read of Grok makes no call at all.
        const std::optional<QString> appLabel =
            tool == QStringLiteral("codex") ? std::optional<QString>(QStringLiteral("Codex app"))
                                            : std::nullopt;
        const ToolReadResult read =
            runTask(h->readWebsiteTool(tool, toolSourceFrom(source), appLabel));
        QCOMPARE(describe(read), result);
        QCOMPARE(h.fakes.log, calls);
    }

    // Each read of a tool may learn the plan, failed ones included; the last one that learned
    // something has the last word, and one that learned nothing leaves the plan as it was.
    void aRefreshKeepsWhatItsReadsLearnedOfThePlan_data() {
        // Plans are scripted in lower case and come back from the store capitalised: "plus" is
        // expected as "Plus".
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("website");   // answerWithPlan code
        QTest::addColumn<QString>("second");    // Claude Code's or the Codex app's; empty: not set
        QTest::addColumn<QString>("expected");  // after "Old"; "-": none
        QTest::newRow("codex: the failed page names it, the app does not") << "codex"
                                                                           << "error:x@plus"
                                                                           << "bars:primary"
                                                                           << "Plus";
        QTest::newRow("codex: the app read last") << "codex"
                                                  << "error:x@plus"
                                                  << "bars:primary@pro"
                                                  << "Pro";
        QTest::newRow("codex: nobody learned anything") << "codex"
                                                        << "error:x"
                                                        << "bars:primary"
                                                        << "Old";
        // An empty plan is an answer too: it removes "Old", so the lookup falls back to "-". In
        // the row above no read names a plan, and "Old" stays.
        QTest::newRow("codex: the page says there is none") << "codex"
                                                            << "bars:primary@"
                                                            << ""
                                                            << "-";
        QTest::newRow("claude: Claude Code's login names it") << "claude"
                                                              << "error:x"
                                                              << "bars:five_hour@max"
                                                              << "Max";
        QTest::newRow("claude: the page named it, Claude Code did not") << "claude"
                                                                        << "error:x@pro"
                                                                        << "bars:five_hour"
                                                                        << "Pro";
        QTest::newRow("grok") << "grok"
                              << "bars:primary@team"
                              << ""
                              << "Team";
    }
    void aRefreshKeepsWhatItsReadsLearnedOfThePlan() {
        QFETCH(QString, tool);
        QFETCH(QString, website);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Automatic: the page first, then Claude Code's login.
        h->setClaudeSource(ClaudeSource::automatic);
        // Settled before an answer is scripted, so work set off by the change of source cannot use
        // that answer up.
        h.settle();
        FakeWebsiteReader& page =
            tool == QStringLiteral("claude") ? h.fakes.readers.claude : h.fakes.readers.web(tool);
        // The first refresh plants the plan "Old". Without it, a plan left alone and a plan
        // removed would look the same after the second refresh.
        page.fetches.answer(answerWithPlan(QStringLiteral("bars:primary@old")));
        h.refreshAndSettle();
        QCOMPARE(h->plans().value(tool), QStringLiteral("Old"));

        page.fetches.answer(answerWithPlan(website));
        // Rows without a second answer have bars from the page, so the read ends there and the
        // fallback reader is not needed.
        if (!second.isEmpty()) {
            (tool == QStringLiteral("claude") ? h.fakes.readers.official
                                              : h.fakes.readers.codexLocal)
                .answer(answerWithPlan(second));
        }
        h.refreshAndSettle();
        QCOMPARE(h->plans().value(tool, QStringLiteral("-")), expected);
    }

    // The plans are the store's own: nothing one store learns reaches another.
    void twoStoresSideBySideKeepTheirOwnPlans() {
        StoreTestKit first(StoreTestKit::scripted());
        StoreTestKit second(StoreTestKit::scripted());
        first.start();
        second.start();
        // Both stores are running and scripted before either refreshes, so plans kept in a shared
        // place would make the later store's "Free" overwrite "Team". Comparing the whole maps
        // also rules out plans for other tools.
        first.fakes.readers.web("grok").fetches.answer(answerWithPlan("bars:primary@team"));
        second.fakes.readers.web("grok").fetches.answer(answerWithPlan("bars:primary@free"));
        first.refreshAndSettle();
        second.refreshAndSettle();
        QCOMPARE(first->plans(), (QMap<QString, QString>{{"grok", "Team"}}));
        QCOMPARE(second->plans(), (QMap<QString, QString>{{"grok", "Free"}}));
    }

    void aRefreshReadsEachToolBySettingsTakenAtItsStart() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Tool sources are given as the texts the settings hold. Cursor's "x" matches neither of
        // the other two texts, and its page is still expected to be read.
        h->setToolSources({{"codex", "App on this Mac"}, {"grok", "Website"}, {"cursor", "x"}});
        h->setClaudeSource(ClaudeSource::claudeCode);
        h.settle();
        h.clearRecords();
        // Both fallback readers get bars of their own, so the source reported for Claude and Codex
        // comes from a read that succeeded.
        h.fakes.readers.official.setDefault(LimitsResult::success({fakeBar("five_hour", 5)}));
        h.fakes.readers.codexLocal.setDefault(LimitsResult::success({fakeBar("primary", 6)}));

        h.refreshAndSettle();
        // Keeps just the entries that are reads and sorts them, because the order among the tools
        // of one refresh is not part of what is checked. The absence of claude.ai and chatgpt.com
        // shows that the chosen sources were respected.
        QStringList reads = h.fakes.log.filter(
            QRegularExpression(QStringLiteral("fetch|local|official|antigravity")));
        reads.sort();
        QCOMPARE(reads, (QStringList{"antigravity", "codex local", "cursor.com fetch",
                                     "grok.com fetch", "official(prompt)"}));
        // The source is reported for the tools that have a choice of one; Antigravity, under the
        // id "gemini", was read as well but names none.
        QCOMPARE(h->via("claude"), QStringLiteral("Claude Code"));
        QCOMPARE(h->via("codex"), QStringLiteral("Codex app"));
        QCOMPARE(h->via("grok"), SiteLabels::grok);
        QCOMPARE(h->via("gemini"), std::nullopt);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included after it
// because a class with Q_OBJECT that is defined in a .cpp needs its generated code in the same
// file.
QTEST_GUILESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
