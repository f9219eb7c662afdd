/*
 * Checks where a tool's dashboard leads: to a web page, to the Antigravity application or nowhere.
 * Dashboards::openDashboard gets the service addresses, a workspace and the Antigravity launcher;
 * the launcher shares that FakeWorkspace, so opened pages and started applications are recorded in
 * one place and nothing really opens. The names shown for web logins are checked on their own.
 */
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "app/AntigravityLauncher.h"
#include "app/Dashboards.h"
#include "app/LoginPlaces.h"
#include "model/ServiceAddresses.h"

#include <QtTest>

class DashboardsTest : public QObject {
    Q_OBJECT

private slots:
    // An empty grokAddress leaves the setting unstored, and an empty page means that no page is
    // expected.
    void pages_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("grokAddress");
        QTest::addColumn<QString>("page");
        QTest::newRow("claude: a new chat") << "claude"
                                            << ""
                                            << "https://claude.ai/new";
        QTest::newRow("codex") << "codex"
                               << ""
                               << "https://chatgpt.com/codex";
        QTest::newRow("grok: the root") << "grok"
                                        << ""
                                        << "https://grok.com";
        // A stored address keeps its port 8123 but loses /some/path.
        QTest::newRow("grok moved: scheme, host and port only") << "grok"
                                                                << "http://127.0.0.1:8123/some/path"
                                                                << "http://127.0.0.1:8123";
        QTest::newRow("cursor") << "cursor"
                                << ""
                                << "https://cursor.com/dashboard";
        QTest::newRow("gemini is no page") << "gemini"
                                           << ""
                                           << "";
        QTest::newRow("unknown tool") << "other"
                                      << ""
                                      << "";
    }

    void pages() {
        QFETCH(QString, tool);
        QFETCH(QString, grokAddress);
        QFETCH(QString, page);
        TestEnvironment world;
        if (!grokAddress.isEmpty()) {
            // Stored before ServiceAddresses is built from the same defaults, so the moved address
            // is in place whichever moment it is read.
            world.defaults->setString(
                ServiceAddresses::settingKey(ServiceAddresses::Service::grokWebsite), grokAddress);
        }
        FakeWorkspace workspace;
        AntigravityLauncher antigravity(workspace, *world.defaults, false);
        const ServiceAddresses addresses(*world.defaults);

        Dashboards::openDashboard(tool, addresses, workspace, antigravity);
        // The whole list is compared, so a second page opened by mistake fails as well.
        const QList<QUrl> expected = page.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(page)};
        // Without the application installed, gemini does open something, the download page;
        // geminiOpensAntigravity checks that. Here only the absence of a launch counts for it.
        if (tool != QLatin1String("gemini")) {
            QCOMPARE(workspace.opened, expected);
        }
        QVERIFY(workspace.launched.isEmpty());
    }

    // Antigravity's dashboard is the application; only without it does the download page open.
    void geminiOpensAntigravity() {
        TestEnvironment world;
        FakeWorkspace workspace;
        AntigravityLauncher antigravity(workspace, *world.defaults, false);
        const ServiceAddresses addresses(*world.defaults);

        Dashboards::openDashboard(QStringLiteral("gemini"), addresses, workspace, antigravity);
        QCOMPARE(workspace.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://antigravity.google/download"))});

        // Forgets the download page, so the check for no opened page speaks of the second call
        // alone.
        workspace.opened.clear();
        // The application appears after the launcher was built and used once, so the launcher has
        // to look it up anew at each opening and not keep its first answer.
        workspace.installed.insert(QStringLiteral("antigravity.desktop"),
                                   QStringLiteral("/usr/share/applications/antigravity.desktop"));
        Dashboards::openDashboard(QStringLiteral("gemini"), addresses, workspace, antigravity);
        QVERIFY(workspace.opened.isEmpty());
        QCOMPARE(workspace.launched.size(), 1);
        QCOMPARE(workspace.launched.constFirst().first,
                 QStringLiteral("/usr/share/applications/antigravity.desktop"));
        QVERIFY(workspace.launched.constFirst().second);
    }

    // Codex is named after the site its login belongs to, not after the tool, while gemini gets
    // the general wording.
    void loginPlaceNames() {
        QCOMPARE(LoginPlaces::webLoginPlaceName(QStringLiteral("codex")),
                 QStringLiteral("chatgpt.com"));
        QCOMPARE(LoginPlaces::webLoginPlaceName(QStringLiteral("claude")),
                 QStringLiteral("claude.ai"));
        QCOMPARE(LoginPlaces::webLoginPlaceName(QStringLiteral("gemini")),
                 QStringLiteral("the website"));
    }
};

// No widget is shown, so a main without a GUI application is enough and the test needs no display.
QTEST_GUILESS_MAIN(DashboardsTest)
#include "tst_dashboards.moc"
