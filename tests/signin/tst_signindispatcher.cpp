#include "SignInWorld.h"

#include <QTest>

// Which sign-in each tool gets.
class TestSignInDispatcher : public QObject {
    Q_OBJECT

private slots:
    void dispatch_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("inApp");
        QTest::newRow("claude") << "claude" << true << false;
        QTest::newRow("codex") << "codex" << true << false;
        QTest::newRow("cursor") << "cursor" << true << false;
        QTest::newRow("grok") << "grok" << false << true;
        QTest::newRow("gemini") << "gemini" << false << false;
        QTest::newRow("unknown") << "nosuchtool" << false << false;
        QTest::newRow("case matters") << "Claude" << false << false;
    }
    void dispatch() {
        QFETCH(QString, tool);
        QFETCH(bool, browser);
        QFETCH(bool, inApp);
        SignInWorld w;
        if (tool == QLatin1String("claude") || tool == QLatin1String("codex") ||
            tool == QLatin1String("cursor")) {
            QCOMPARE(w.signIns.opensInAppWindow(tool), !browser);
        }
        w.start(tool);
        QCOMPARE(w.workspace.opened.size(), browser ? 1 : 0);
        QCOMPARE(w.inApp, inApp ? QStringList{tool} : QStringList{});
        // Nothing finishes before the user has signed in, and a tool with no way to sign in
        // never finishes. Until the user acts nothing goes to the network or waits on the clock,
        // so whatever the start set going has run once the event loop has had its turn.
        QCoreApplication::processEvents();
        QCOMPARE(w.signIns.isSignInWaiting(tool), browser);
        QCOMPARE(w.completions, 0);
        QVERIFY(w.alert.shown.isEmpty());
        if (inApp) {
            w.inAppCompletion();
            QCOMPARE(w.completions, 1);
        }
    }

    // A build without a client for a browser sign-in goes straight to the website's own login
    // window, with no alert on the way.
    void aBuildWithoutAClientUsesTheInAppWindow_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("claude") << "claude";
        QTest::newRow("codex") << "codex";
    }
    void aBuildWithoutAClientUsesTheInAppWindow() {
        QFETCH(QString, tool);
        SignInDispatcher::Settings settings = SignInWorld::testSettings();
        settings.claudeClientId.clear();
        settings.openaiClientId.clear();
        SignInWorld w(settings);
        QVERIFY(w.signIns.opensInAppWindow(tool));
        w.start(tool);
        QVERIFY(w.workspace.opened.isEmpty());
        QCOMPARE(w.inApp, QStringList{tool});
        QVERIFY(w.alert.shown.isEmpty());
        QVERIFY(!w.signIns.isSignInWaiting(tool));
        w.inAppCompletion();
        QCOMPARE(w.completions, 1);
    }
};

QTEST_GUILESS_MAIN(TestSignInDispatcher)
#include "tst_signindispatcher.moc"
