/*
 * Checks what a refresh leaves behind once the readers' answers are merged: bars, errors, success
 * times, saved numbers, diagnostics and token counts. A typical test starts a calm store, scripts
 * an answer on a fake reader, refreshes, settles and compares. A scripted `answer` serves a single
 * read, after which the fake returns to its default, so many tests rely on how many refreshes they
 * run. Time is virtual and moves only when a test advances it, which is why exact times can be
 * compared. The last two tests hold up the thread pool to control when the token count runs.
 */
#include "FakeUsageProvider.h"
#include "StoreTestKit.h"
#include "model/UsageProvider.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

namespace {

using AfterEffect = UsageStore::AfterEffect;

// The error carries only a text, and the tests expect the counted kind to follow from its wording:
// "HTTP 429" is counted as rate, "Antigravity isn't running" as check.
LimitsResult failure(const QString& text) {
    return LimitsResult::failure(ReadError::other(text));
}

// Unlike `failure`, this sets the kind of the error, which is what the two-strike rule for logins
// works on.
LimitsResult notLoggedIn() {
    return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}

// The page a tool is read from by default in these tests.
FakeWebsiteReader& pageOf(StoreTestKit& h, const QString& toolId) {
    // Claude's page is a separate member of the fake readers, the others are looked up by id. The
    // result is a reference, so answers scripted on it reach the reader the store uses.
    return toolId == QStringLiteral("claude") ? h.fakes.readers.claude
                                              : h.fakes.readers.web(toolId);
}

QString siteOf(StoreTestKit& h, const QString& toolId) {
    return pageOf(h, toolId).site();
}

QString effectName(AfterEffect effect) {
    switch (effect) {
        case AfterEffect::saveLimits:
            return QStringLiteral("save");
        case AfterEffect::pushToCloud:
            return QStringLiteral("push");
        case AfterEffect::alerts:
            return QStringLiteral("alerts");
        case AfterEffect::history:
            return QStringLiteral("history");
        case AfterEffect::widgets:
            return QStringLiteral("widgets");
        case AfterEffect::diagnosticsUpload:
            return QStringLiteral("upload");
    }
    // Reached only by a value outside the enum. With no default label in the switch, a compiler
    // can warn when a new effect has no name yet.
    return {};
}

}  // namespace

// Every test builds its own StoreTestKit, so settings and scripts do not carry over. The global
// thread pool is shared by them all, so a test must not leave tasks blocked in it.
class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void aFailedReadKeepsTheLastGoodBarsAndTheirTime() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Five seconds before the merge, so the check below can tell the reader's fetch time from
        // the time of the merge.
        const QDateTime readAt = h.clock.now().addSecs(-5);
        h.fakes.readers.web("grok").fetchedAtValue = readAt;
        h.fakes.readers.web("grok").fetches.answer(LimitsResult::success({fakeBar("primary", 33)}));
        h.refreshAndSettle();
        QCOMPARE(h->lastSuccess().value("grok"), readAt);

        // Now lies 35 seconds after `readAt`. If the failed merge stamped its own time as a
        // success, the last comparison of this block would show it.
        h.clock.advance(30);
        h.clearRecords();
        h.fakes.readers.web("grok").fetches.answer(failure("Too many requests, please wait"));
        h.refreshAndSettle();
        const ProviderReport grok = *h->report("grok");
        QCOMPARE(grok.limits, QList<LimitBar>{fakeBar("primary", 33)});
        QCOMPARE(grok.limitsError, QStringLiteral("Too many requests, please wait"));
        QCOMPARE(h->lastError().value("grok"), QStringLiteral("Too many requests, please wait"));
        QCOMPARE(h->lastSuccess().value("grok"), readAt);
        QVERIFY(h.fakes.diagnostics.outcomes.contains(QStringLiteral("grok rate")));

        // Nothing is scripted for this read, so the default success answers and both copies of the
        // error have to disappear.
        h.refreshAndSettle();
        QVERIFY(!h->lastError().contains("grok"));
        QCOMPARE(h->report("grok")->limitsError, std::nullopt);
    }

    void aPausedToolKeepsItsBarsAndIsNotCounted() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.fakes.readers.web("grok").fetches.answer(failure("Page changed"));
        h.refreshAndSettle();
        // The failure was used up by the refresh before, so this one brings good bars and an empty
        // error. They are the state the pause must keep.
        h.refreshAndSettle();
        const QList<LimitBar> bars = h->report("grok")->limits;
        QVERIFY(!bars.isEmpty());
        QVERIFY(h->report("grok")->limitsError == std::nullopt);
        // A second failure leaves a text in `lastError`, so the test can see that pausing does not
        // wipe it.
        h.fakes.readers.web("grok").fetches.answer(failure("Page changed"));
        h.refreshAndSettle();

        h->setPausedTools({"grok"});
        // Lets whatever the pause set off finish before the records are cleared, so that the
        // outcomes checked below belong to the one refresh that follows.
        h.settle();
        h.clearRecords();
        h.refreshAndSettle();
        QCOMPARE(h->report("grok")->limits, bars);
        // The report of a paused tool shows no error, although the store still remembers the last
        // one.
        QCOMPARE(h->report("grok")->limitsError, std::nullopt);
        QCOMPARE(h->lastError().value("grok"), QStringLiteral("Page changed"));
        for (const QString& outcome : h.fakes.diagnostics.outcomes) {
            QVERIFY2(!outcome.startsWith(QStringLiteral("grok")), qPrintable(outcome));
        }
    }

    // Both rows share one set of expectations: it must not matter whether the switch is seen
    // before the read starts or only when its answer is merged.
    void theOffSwitchEmptiesTheReportWithTheRemoteMessage_data() {
        QTest::addColumn<bool>("duringTheRead");
        QTest::newRow("switched off before the refresh") << false;
        QTest::newRow("switched off while its read runs") << true;
    }
    void theOffSwitchEmptiesTheReportWithTheRemoteMessage() {
        QFETCH(bool, duringTheRead);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.fakes.readers.web("codex").fetches.answer(failure("Page changed"));
        h.refreshAndSettle();
        h.refreshAndSettle();
        // Taken after a good read and before the next failure, so the success time and the error
        // text come from different refreshes and both have to survive the switch.
        const QDateTime success = h->lastSuccess().value("codex");
        QVERIFY(!h->report("codex")->limits.isEmpty());
        h.fakes.readers.web("codex").fetches.answer(failure("Page changed"));
        h.refreshAndSettle();
        h.clearRecords();

        QMap<AfterEffect, QList<LimitBar>> effectBars;
        h->setAfterEffectProbe([&](AfterEffect effect, const QMap<QString, QList<LimitBar>>& b) {
            // Inserting replaces the earlier value, so the map holds the bars each effect was
            // given last.
            effectBars.insert(effect, b.value("codex"));
        });
        const QString message = QStringLiteral("ChatGPT numbers are paused while we fix them");
        h.fakes.rules.messages.insert("codex", message);
        // Moves the coming merge 10 seconds past `success`, so a success time wrongly renewed
        // would differ.
        h.clock.advance(10);
        if (duringTheRead) {
            // The read is held open, the refresh runs up to it, and only then is the tool switched
            // off. The 71 percent released afterwards is a good answer that the merge has to throw
            // away.
            h.fakes.readers.web("codex").fetches.hold();
            h->refresh();
            h.settle();
            h.fakes.rules.switchedOff = {"codex"};
            h.fakes.readers.web("codex").fetches.release(
                LimitsResult::success({fakeBar("primary", 71)}));
        } else {
            h.fakes.rules.switchedOff = {"codex"};
            h->refresh();
        }
        h.settle();

        QVERIFY(!h->checking());
        QCOMPARE(h->report("codex")->limits, QList<LimitBar>{});
        QCOMPARE(h->report("codex")->limitsError, message);
        QCOMPARE(h->lastSuccess().value("codex"), success);
        QCOMPARE(h->lastError().value("codex"), QStringLiteral("Page changed"));
        for (const QString& outcome : h.fakes.diagnostics.outcomes) {
            QVERIFY2(!outcome.startsWith(QStringLiteral("codex")), qPrintable(outcome));
        }
        // Nothing of a switched-off tool reaches the saved numbers, the cloud copy or alerts.
        QCOMPARE(h->loadSavedLimits().value("codex"), QList<LimitBar>{fakeBar("primary", 20)});
        for (const QList<SyncedUsage>& upload : h.fakes.sync.uploads) {
            for (const SyncedUsage& record : upload) {
                QVERIFY(record.id != QStringLiteral("codex"));
            }
        }
        QCOMPARE(effectBars.value(AfterEffect::saveLimits), QList<LimitBar>{});
        QCOMPARE(effectBars.value(AfterEffect::pushToCloud), QList<LimitBar>{});
        QCOMPARE(h.fakes.alerts.evaluated.size(), 1);
        for (const ProviderReport& report : h.fakes.alerts.evaluated.first()) {
            // The report itself may still be passed to the alerts, as long as it has no bars.
            QVERIFY(report.id != QStringLiteral("codex") || report.limits.isEmpty());
        }
    }

    void afterEffectsRunInOrderAfterTheSingleFlightEnds() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // No `settle` stands between this call and the next `refresh`, so the second one finds a
        // run in progress and leads to a follow-up instead of a run of its own.
        h->refresh();  // asked again during the run: the follow-up is scheduled before them
        h.fakes.readers.web("grok").fetches.answer(LimitsResult::success({fakeBar("primary", 44)}));
        QStringList order;
        h->setAfterEffectProbe([&](AfterEffect effect, const QMap<QString, QList<LimitBar>>& b) {
            order.append(effectName(effect));
            // The probe writes into the same log as the fake services, which makes the order
            // between a probe and its service call visible.
            h.fakes.log.append(QStringLiteral("probe ") + effectName(effect));
            QVERIFY(!h->checking());
            QVERIFY(!h->refreshing());
            // The follow-up is already waiting, two seconds ahead. The clock is not advanced in
            // this test, so it never runs and each effect appears once in `order`.
            QCOMPARE(h.clock.nextDue(), 2.0);
            QCOMPARE(h->report("grok")->limits, b.value("grok"));
        });
        h->refresh();
        h.settle();

        QCOMPARE(order, (QStringList{"save", "push", "alerts", "history", "widgets", "upload"}));
        // The services are called right after their probe, each once.
        const QStringList services =
            h.fakes.log.filter(QRegularExpression(QStringLiteral("^(probe|alerts|diagnostics)")));
        QCOMPARE(services,
                 (QStringList{"probe save", "probe push", "probe alerts", "alerts", "probe history",
                              "probe widgets", "probe upload", "diagnostics upload"}));
        QCOMPARE(h.fakes.alerts.evaluated.first().size(), h->reports().size());
        QVERIFY(h.fakes.diagnostics.uploads.first().contains("grok"));
    }

    // The first "not logged in" reloads the page, the second in a row marks the tool as needing a
    // login. L, L, L therefore gives one reload. In L, E, L the other error breaks the row, so the
    // last L counts as a first strike again: two reloads and no login needed.
    void needsLoginTakesTwoStrikes_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("answers");  // L: not logged in, E: another error, ok
        QTest::addColumn<bool>("needsLogin");
        QTest::addColumn<int>("reloads");

        QTest::newRow("grok: one") << "grok" << QStringList{"L"} << false << 1;
        QTest::newRow("grok: two") << "grok" << QStringList{"L", "L"} << true << 1;
        QTest::newRow("grok: three") << "grok" << QStringList{"L", "L", "L"} << true << 1;
        QTest::newRow("grok: an error between")
            << "grok" << QStringList{"L", "E", "L"} << false << 2;
        QTest::newRow("grok: cleared by a good read")
            << "grok" << QStringList{"L", "L", "ok"} << false << 1;
        QTest::newRow("claude: one") << "claude" << QStringList{"L"} << false << 1;
        QTest::newRow("claude: two") << "claude" << QStringList{"L", "L"} << true << 1;
        QTest::newRow("cursor: two") << "cursor" << QStringList{"L", "L"} << true << 1;
    }
    void needsLoginTakesTwoStrikes() {
        QFETCH(QString, tool);
        QFETCH(QStringList, answers);
        QFETCH(bool, needsLogin);
        QFETCH(int, reloads);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Gives the tool bars and a plan first, so that losing them at the second strike can be
        // seen. The plan arrives as "pro" and is shown as "Pro".
        pageOf(h, tool).fetches.answer(
            LimitsResult::success({fakeBar("primary", 5)}, QStringLiteral("pro")));
        h.refreshAndSettle();
        QCOMPARE(h->plans().value(tool), QStringLiteral("Pro"));
        const QList<LimitBar> bars = h->report(tool)->limits;
        QVERIFY(!bars.isEmpty());
        h.clearRecords();

        // "ok" matches neither branch, so nothing is scripted and the fake's default success
        // answers that round.
        for (const QString& answer : answers) {
            FakeWebsiteReader& page = pageOf(h, tool);
            if (answer == QStringLiteral("L")) {
                page.fetches.answer(notLoggedIn());
            } else if (answer == QStringLiteral("E")) {
                page.fetches.answer(failure("Server error"));
            }
            h.refreshAndSettle();
        }

        QCOMPARE(h->needsLogin(tool), needsLogin);
        QCOMPARE(h.fakes.log.count(siteOf(h, tool) + QStringLiteral(" reload")), reloads);
        // The saved numbers go together with the visible ones, so bars of a signed-out tool cannot
        // come back from the saved copy.
        QCOMPARE(h->loadSavedLimits().contains(tool), !needsLogin);
        if (needsLogin) {
            QCOMPARE(h->report(tool)->limits, QList<LimitBar>{});
            QCOMPARE(h->lastError().value(tool), QStringLiteral("Not logged in"));
            QVERIFY(!h->plans().contains(tool));
            QCOMPARE(h.fakes.diagnostics.outcomes.filter(tool).last(),
                     tool + QStringLiteral(" login"));
        } else {
            // A first "not logged in" changes nothing visible.
            QVERIFY(!h->report(tool)->limits.isEmpty());
            // Compares the text instead of asking for no error at all, because the row with an
            // error in between may have another text here.
            QVERIFY(h->lastError().value(tool) != QStringLiteral("Not logged in"));
        }
    }

    // Only a stored false hides the bar; a missing value or one of another type counts as on.
    void theCreditsBarFollowsTheSetting_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("unset") << QJsonValue() << true;
        QTest::newRow("on") << QJsonValue(true) << true;
        QTest::newRow("off") << QJsonValue(false) << false;
        QTest::newRow("not a boolean") << QJsonValue(QStringLiteral("no")) << true;
    }
    void theCreditsBarFollowsTheSetting() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, shown);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // The null row writes nothing, so the key really is absent from the settings and not
        // stored as null.
        if (!stored.isNull()) {
            h.world.defaults->setRaw(QStringLiteral("showClaudeCredits"), stored);
        }
        // The credits bar, "extra_usage", sits in the middle, so the test also shows that the bars
        // around it keep their order when it is dropped.
        const QList<LimitBar> all{fakeBar("five_hour", 10), fakeBar("extra_usage", 80),
                                  fakeBar("seven_day", 20)};
        h.fakes.readers.claude.fetches.answer(LimitsResult::success(all));
        QList<LimitBar> saved;
        h->setAfterEffectProbe([&](AfterEffect effect, const QMap<QString, QList<LimitBar>>& b) {
            if (effect == AfterEffect::saveLimits) {
                saved = b.value("claude");
            }
        });
        h.refreshAndSettle();

        const QList<LimitBar> expected =
            shown ? all : QList<LimitBar>{fakeBar("five_hour", 10), fakeBar("seven_day", 20)};
        QCOMPARE(h->report("claude")->limits, expected);
        QCOMPARE(saved, expected);
        // Relies on Claude being the first report. The saved numbers and the alerts have to get
        // the same filtered list as the report.
        QCOMPARE(h.fakes.alerts.evaluated.last().first().limits, expected);
    }

    // Each row names the path that answers and how long ago it fetched. "page" with 3 expects a
    // success time of now minus 3 seconds; -1 means the path reports no time, so the time of the
    // merge is expected.
    void theSuccessTimeIsWhenTheAnsweringReaderFetched_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("secondsAgo");  // -1: the merge time
        QTest::newRow("Claude own sign-in") << "claude"
                                            << "own sign-in" << 7;
        QTest::newRow("Claude page") << "claude"
                                     << "page" << 3;
        QTest::newRow("Claude Code") << "claude"
                                     << "Claude Code" << 9;
        QTest::newRow("ChatGPT own sign-in, no time") << "codex"
                                                      << "own sign-in" << -1;
        QTest::newRow("ChatGPT page") << "codex"
                                      << "page" << 4;
        QTest::newRow("Codex app") << "codex"
                                   << "app" << -1;
        QTest::newRow("Grok page") << "grok"
                                   << "page" << 2;
        QTest::newRow("Antigravity") << "gemini"
                                     << "local" << -1;
    }
    void theSuccessTimeIsWhenTheAnsweringReaderFetched() {
        QFETCH(QString, tool);
        QFETCH(QString, path);
        QFETCH(int, secondsAgo);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Puts 20 seconds between the start and this refresh, so even the oldest fetch time in the
        // table, 9 seconds ago, is later than the start.
        h.clock.advance(20);
        const QDateTime now = h.clock.now();
        const std::optional<QDateTime> then =
            secondsAgo < 0 ? std::nullopt : std::optional<QDateTime>(now.addSecs(-secondsAgo));
        const LimitsResult bars = LimitsResult::success({fakeBar("primary", 12)});
        // Decoys: if the store took the page's time while another path answered, the result would
        // be 100 seconds old. The rows that do test the page overwrite this below.
        h.fakes.readers.claude.fetchedAtValue = now.addSecs(-100);
        h.fakes.readers.web("codex").fetchedAtValue = now.addSecs(-100);
        if (path == QStringLiteral("own sign-in")) {
            if (tool == QStringLiteral("claude")) {
                h.fakes.signIn.claudeStored = true;
                h.fakes.signIn.claudeFetches.answer(bars);
                h.fakes.signIn.claudeFetchedAt = then;
            } else {
                h.fakes.signIn.codexStored = true;
                h.fakes.signIn.codexFetches.answer(bars);
                h.fakes.signIn.codexFetchedAt = then;
            }
        } else if (path == QStringLiteral("Claude Code")) {
            h->setClaudeSource(ClaudeSource::claudeCode);
            // A default keeps answering, so the result does not depend on how many reads the
            // change of source leads to.
            h.fakes.readers.official.setDefault(bars);
            h.fakes.readers.officialFetchedAt = then;
        } else if (path == QStringLiteral("app")) {
            h->setToolSources({{"codex", "App on this Mac"}});
            h.fakes.readers.codexLocal.setDefault(bars);
        } else if (tool != QStringLiteral("gemini")) {
            pageOf(h, tool).fetchedAtValue = then;
        }
        h.settle();
        h.refreshAndSettle();
        // The virtual clock has stood still since `now` was taken, so the merge time can be
        // compared exactly.
        QCOMPARE(h->lastSuccess().value(tool), then.value_or(now));
    }

    void eachReadToolIsCountedOnceWithItsKind() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // Uses up the first strike before the records are cleared, so the "not logged in" below is
        // the second in a row and is expected to count as "grok login".
        h.fakes.readers.web("grok").fetches.answer(notLoggedIn());
        h.refreshAndSettle();
        h.clearRecords();
        h.fakes.readers.web("codex").fetches.answer(failure("HTTP 429"));
        h.fakes.readers.web("grok").fetches.answer(notLoggedIn());
        h.fakes.readers.removeWebsite("cursor");  // no page, no text: nothing to count
        h.fakes.readers.antigravity.answer(failure("Antigravity isn't running"));
        h.refreshAndSettle();
        QStringList outcomes = h.fakes.diagnostics.outcomes;
        // Sorted so that the order in which the tools are counted does not matter.
        outcomes.sort();
        QCOMPARE(outcomes, (QStringList{"claude ok", "codex rate", "gemini check", "grok login"}));
    }

    void tokensAreCountedOffTheMainThreadOneCountAtATime() {
        // The blocked count occupies one pool thread for most of this test. On a machine with a
        // single core the pool could otherwise have no thread left for the second refresh.
        QThreadPool::globalInstance()->setMaxThreadCount(
            std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
        StoreTestKit h(StoreTestKit::scripted());
        auto logs = std::make_shared<FakeUsageProvider>();
        h.start({logs, std::make_shared<NoLogsProvider>("codex", "Codex"),
                 std::make_shared<GrokProvider>(), std::make_shared<CursorProvider>()});
        h.refreshAndSettle();
        QVERIFY(h->report("claude")->tokensLoaded);
        const int before = logs->calls.load();

        logs->blocking = true;
        h->refresh();
        // Waits by polling and not with `settle`, which would block forever on the count that is
        // being held.
        QTRY_COMPARE(logs->inside.available(), 1);  // this refresh's count reads the logs
        QVERIFY(!h->checking());

        h.fakes.readers.claude.fetches.setDefault(
            LimitsResult::success({fakeBar("five_hour", 77)}));
        h->refresh();
        QTRY_VERIFY(!h->checking());
        QCOMPARE(h->report("claude")->limits, QList<LimitBar>{fakeBar("five_hour", 77)});
        // One count is still running, so the second merge starts no other: the number stands at
        // `before` plus the held one.
        QCOMPARE(logs->calls.load(), before + 1);  // merged, but no second count

        // Switched off before the gate opens, so the single permit frees the held read and later
        // reads do not stop there.
        logs->blocking = false;
        logs->gate.release();
        h.settle();
        // The late count brings token totals only; the newer merge's bars stay.
        QCOMPARE(h->report("claude")->limits, QList<LimitBar>{fakeBar("five_hour", 77)});
        h.refreshAndSettle();
        // Three refreshes, two counts: the held one and this one. The refresh in the middle did
        // not get a count of its own.
        QCOMPARE(logs->calls.load(), before + 2);
    }

    // The count on the pool reads through the providers, which use the environment the store
    // was given and which its owner frees right after it: a store that goes waits for its
    // count, however late the read ends. Here the read cannot even start before the store goes:
    // the pool is kept busy from the moment the merge hands the count over until the store is
    // gone. A store that waits runs the count itself then (a wait on a future takes its task
    // off the pool's queue); one that does not leaves it behind, unread.
    void aStoreThatGoesWaitsForItsCount() {
        StoreTestKit h(StoreTestKit::scripted());
        auto logs = std::make_shared<FakeUsageProvider>();
        h.start({logs, std::make_shared<NoLogsProvider>("codex", "Codex"),
                 std::make_shared<GrokProvider>(), std::make_shared<CursorProvider>()});
        QThreadPool& pool = *QThreadPool::globalInstance();
        QSemaphore held;
        int holders = 0;
        // The last step of the merge before the count is handed to the pool.
        h->setAfterEffectProbe([&](AfterEffect effect, const auto&) {
            if (effect == AfterEffect::diagnosticsUpload) {
                // Starts one blocking task per pool thread, so no thread is free for the count
                // that comes next. `holders` lives outside the probe, so a repeated call adds no
                // further tasks.
                for (; holders < pool.maxThreadCount(); ++holders) {
                    pool.start([&held] { held.acquire(); });
                }
            }
        });
        h->refresh();
        QTRY_VERIFY(holders > 0);
        const int before = logs->returned.load();
        h.close();
        // Read before the holders are released. Once the pool is free, it could run a count left
        // behind and hide that the store did not wait.
        const int after = logs->returned.load();
        held.release(holders);
        // The tasks refer to `held` on this stack, so they must have finished before the function
        // returns.
        pool.waitForDone();
        QCOMPARE(after, before + 1);
    }
};

// Creates a QCoreApplication without a GUI, which the event processing in the kit needs. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
