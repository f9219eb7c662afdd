/*
 * Checks how a tool's chosen source, its web login and its log-out change what the store keeps,
 * shows and reads next. Each test builds its own scripted kit, starts it, queues answers on the
 * fake readers, and then compares the store's state with the ordered call log in h.fakes. The log
 * collects calls from the whole kit, so tests that match it exactly call clearRecords() first to
 * drop what the setup logged. Asynchronous work is finished with settle() or refreshAndSettle();
 * checks placed before settle() look at the state while a read is still under way.
 */
#include "StoreTestKit.h"
#include "TestRun.h"

#include <QtTest>

namespace {

// A failed read that carries the not-logged-in error. The login tests queue it because consecutive
// answers of this kind are what turn needsLogin() on.
LimitsResult notLoggedIn() {
    return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}

// The Claude page is a reader of its own in the kit, while the others are looked up by tool id.
// Returning a reference lets a test queue answers on the same object the store reads from.
FakeWebsiteReader& pageOf(StoreTestKit& h, const QString& toolId) {
    return toolId == QStringLiteral("claude") ? h.fakes.readers.claude
                                              : h.fakes.readers.web(toolId);
}

}  // namespace

class TestSources : public QObject {
    Q_OBJECT

private slots:
    void sourceOfATool_data() {
        QTest::addColumn<QString>("stored");  // empty: no entry
        QTest::addColumn<ToolSource>("source");
        QTest::newRow("nothing stored") << "" << ToolSource::automatic;
        QTest::newRow("website") << "Website" << ToolSource::website;
        QTest::newRow("app") << "App on this Mac" << ToolSource::local;
        QTest::newRow("automatic") << "Automatic" << ToolSource::automatic;
        // Stored names match only in their exact spelling. "website" in lower case falls back to
        // automatic just as an unknown word does.
        QTest::newRow("other letter case") << "website" << ToolSource::automatic;
        QTest::newRow("unknown") << "Local" << ToolSource::automatic;
    }
    void sourceOfATool() {
        QFETCH(QString, stored);
        QFETCH(ToolSource, source);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // An empty row leaves the map untouched instead of storing an empty string, so it covers
        // the case of no entry at all.
        if (!stored.isEmpty()) {
            h->setToolSources({{"codex", stored}});
        }
        QCOMPARE(h->source("codex"), source);
        // Storing a choice for codex must not leak to a tool without an entry.
        QCOMPARE(h->source("grok"), ToolSource::automatic);
    }

    void choosingASourceStoresItAndDropsTheOldNumbers() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.refreshAndSettle();
        QVERIFY(!h->report("codex")->limits.isEmpty());
        h.clearRecords();
        h->setSource(ToolSource::local, "codex");
        // The stored value is the display text "App on this Mac", not the enum's name. The same
        // map has to show up both in the store and in the saved defaults.
        const QMap<QString, QString> stored{{"codex", "App on this Mac"}};
        QCOMPARE(h->toolSources(), stored);
        QCOMPARE(h.world.defaults->stringMap("toolSources"), stored);
        // The old numbers go at once, before the new read has answered, and only for the tool
        // whose source changed: grok keeps its bars.
        QCOMPARE(h->report("codex")->limits, QList<LimitBar>{});
        QVERIFY(!h->report("grok")->limits.isEmpty());
        QVERIFY(h->checking());

        h.settle();
        h.clock.advance(5);
        QCOMPARE(h.fakes.log.count("codex local"), 1);
        // With the local source chosen, the refresh reads the app once and must not fall back to
        // the website.
        QVERIFY(!h.fakes.log.contains("chatgpt.com fetch"));
    }

    void finishingAWebLoginShowsTheToolAndReadsAgain_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("Claude") << "claude";
        QTest::newRow("Grok") << "grok";
    }
    void finishingAWebLoginShowsTheToolAndReadsAgain() {
        QFETCH(QString, tool);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        const QString reload = pageOf(h, tool).site() + QStringLiteral(" reload");
        // Two tools are hidden, so the later check can tell showing the one that logged in from
        // clearing the whole hidden set.
        h->setHiddenTools({tool, "cursor"});
        // Two answers for two refreshes: needsLogin() is expected after the second "not logged in"
        // in a row.
        pageOf(h, tool).fetches.answer(notLoggedIn());
        pageOf(h, tool).fetches.answer(notLoggedIn());
        h.refreshAndSettle();
        h.refreshAndSettle();
        QVERIFY(h->needsLogin(tool));
        h.clearRecords();

        h->onWebLoginFinished(tool);
        QVERIFY(!h->needsLogin(tool));
        QCOMPARE(h->hiddenTools(), QSet<QString>{"cursor"});
        // Checked before settle(), so the log holds the page reload and no fetch yet, although
        // checking() is already true.
        QCOMPARE(h.fakes.log, QStringList{reload});
        QVERIFY(h->checking());
        h.settle();

        // The strike count starts again: without that, this "not logged in" read by the refresh
        // the login starts would be the second strike.
        pageOf(h, tool).fetches.answer(notLoggedIn());
        h.refreshAndSettle();
        QVERIFY(!h->needsLogin(tool));
        pageOf(h, tool).fetches.answer(notLoggedIn());
        // Without a new login this answer would be the second strike, after the one read just
        // above. Finishing the login sets the count back to zero, so the read it starts brings the
        // count to one and needsLogin() stays false.
        h->onWebLoginFinished(tool);
        h.settle();
        QVERIFY(!h->needsLogin(tool));
    }

    void aToolThatStaysLoggedOutIsNotReloadedAgain() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        // A default answer repeats for each fetch, unlike answer(), which the other tests call
        // once per expected read.
        h.fakes.readers.web("cursor").fetches.setDefault(notLoggedIn());
        for (int i = 0; i < 4; ++i) {
            h.refreshAndSettle();
        }
        QVERIFY(h->needsLogin("cursor"));
        // Four refreshes all fail with "not logged in", yet the page is reloaded once. Reloading
        // on each failure would give a higher count here.
        QCOMPARE(h.fakes.log.count(QStringLiteral("cursor.com reload")), 1);
        // The argument says whether the latest read found the tool logged out. Even after a long
        // run of failures, a false is not confirmed as a log-out.
        QVERIFY(h->confirmLoggedOut("cursor", true));
        QVERIFY(!h->confirmLoggedOut("cursor", false));
    }

    void loggingOutWaitsForTheWebsiteThenClearsAndReads_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("calls");
        // The calls are listed in order: the stored sign-in is dropped first, then the website is
        // logged out. Grok has the website step alone.
        QTest::newRow("ChatGPT") << "codex"
                                 << QStringList{"codexLogin signOut", "chatgpt.com logOut"};
        QTest::newRow("Claude") << "claude"
                                << QStringList{"claudeLogin signOut", "claude.ai logOut"};
        QTest::newRow("Grok") << "grok" << QStringList{"grok.com logOut"};
    }
    void loggingOutWaitsForTheWebsiteThenClearsAndReads() {
        QFETCH(QString, tool);
        QFETCH(QStringList, calls);
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        pageOf(h, tool).fetches.answer(
            LimitsResult::success({fakeBar("primary", 5)}, QStringLiteral("plus")));
        h.refreshAndSettle();
        QVERIFY(h->plans().contains(tool));
        // Both sign-ins are marked as stored in every row, so the exact log also proves that
        // logging out one tool leaves the other one's sign-in alone.
        h.fakes.signIn.claudeStored = h.fakes.signIn.codexStored = true;
        h.clearRecords();

        // Holding the website's answer keeps the log-out pending across settle(), which makes the
        // state in between visible.
        pageOf(h, tool).logOuts.hold();
        h->logOut(tool);
        h.settle();
        QCOMPARE(h.fakes.log, calls);
        // Nothing is cleared before the website data is gone.
        QVERIFY(!h->report(tool)->limits.isEmpty());
        QVERIFY(h->plans().contains(tool));
        QVERIFY(!h->checking());

        // Checked right before the release, so its absence afterwards can only come from the
        // finished log-out.
        QVERIFY(h->loadSavedLimits().contains(tool));
        pageOf(h, tool).logOuts.release(true);
        QCOMPARE(h->report(tool)->limits, QList<LimitBar>{});
        QVERIFY(!h->loadSavedLimits().contains(tool));
        QVERIFY(!h->plans().contains(tool));
        QVERIFY(h->checking());
        h.settle();
    }

    void aToolWithoutAPageIsStillLoggedOut() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h.refreshAndSettle();
        QVERIFY(!h->report("gemini")->limits.isEmpty());
        h.clearRecords();
        h->logOut("gemini");
        // With no page to wait for, nothing is logged and the bars are cleared within the logOut()
        // call itself; no settle() is needed before checking them.
        QCOMPARE(h.fakes.log, QStringList{});
        QCOMPARE(h->report("gemini")->limits, QList<LimitBar>{});
        QVERIFY(h->checking());
        h.settle();
    }

    void theLoginWindowShowsTheToolWhenTheUserLoggedIn() {
        StoreTestKit h(StoreTestKit::scripted());
        h.start();
        h->setHiddenTools({"grok", "cursor"});
        h->showLogin("grok");
        QCOMPARE(h.fakes.log, QStringList{"grok.com showLogin"});
        // Opening the window alone starts no read and leaves grok hidden. Both change only when
        // the callback reports a login.
        QVERIFY(!h->checking());
        h.fakes.readers.web("grok").loginCallback();
        QCOMPARE(h->hiddenTools(), QSet<QString>{"cursor"});
        QVERIFY(h->checking());
        h.settle();

        // A tool without a login window opens nothing.
        h.clearRecords();
        h->showLogin("gemini");
        QCOMPARE(h.fakes.log, QStringList{});

        // The window may report after the store is gone.
        h->showLogin("cursor");
        h.close();
        // There is nothing to compare here: the test passes if the late callback returns without
        // touching the closed store.
        h.fakes.readers.web("cursor").loginCallback();
    }
};

QTEST_GUILESS_MAIN(TestSources)
#include "tst_sources.moc"
