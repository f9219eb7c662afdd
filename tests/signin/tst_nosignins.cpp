#include "TestRun.h"
#include "NoSignIns.h"

#include <QtTest>

class TestNoSignIns : public QObject {
    Q_OBJECT

private slots:
    void nothingIsStoredAndFetchesSayNotLoggedIn() {
        NoSignIns signIns;
        QVERIFY(!signIns.hasClaudeLogin());
        QVERIFY(!signIns.hasCodexLogin());
        for (LimitsResult result : {runTask(signIns.fetchClaudeLoginLimits()),
                                    runTask(signIns.fetchCodexLoginLimits())}) {
            QVERIFY(!result.ok());
            QCOMPARE(result.error->kind, ReadError::Kind::notLoggedIn);
            QCOMPARE(result.error->text, QStringLiteral("Not logged in"));
        }
        QCOMPARE(signIns.claudeLoginFetchedAt(), std::nullopt);
        QCOMPARE(signIns.codexLoginFetchedAt(), std::nullopt);
    }

    void browserLoginUsesTheWebsiteLoginWindow() {
        QStringList opened;
        std::function<void()> pending;
        NoSignIns signIns([&](const QString& toolId, std::function<void()> completion) {
            if (toolId == QStringLiteral("gemini")) {
                return false;
            }
            opened.append(toolId);
            pending = std::move(completion);
            return true;
        });
        int finished = 0;
        signIns.startBrowserLogin("codex", [&] { ++finished; });
        QCOMPARE(opened, QStringList{"codex"});
        QCOMPARE(finished, 0);  // not before the user has logged in
        pending();
        QCOMPARE(finished, 1);

        // No window to wait for: the completion runs at once.
        signIns.startBrowserLogin("gemini", [&] { ++finished; });
        QCOMPARE(finished, 2);
        NoSignIns withoutWindows;
        withoutWindows.startBrowserLogin("claude", [&] { ++finished; });
        QCOMPARE(finished, 3);
    }
};

QTEST_GUILESS_MAIN(TestNoSignIns)
#include "tst_nosignins.moc"
