/*
 * Follows one session cookie from the login poll to the request that uses it. The reader first
 * fails for want of a login, the poll then gets a token and stores the cookie, and the same reader
 * instance fetches again. Web profile and reader are real here, while the websites and the login
 * service are fake servers.
 */
#include "../readers/web/FakeSites.h"
#include "CursorWorld.h"
#include "Fixtures.h"
#include "TestRun.h"
#include "platform/web/WebProfile.h"
#include "readers/web/WebReaders.h"
#include "readers/web/WebUsage.h"

#include <QTest>

// Cursor's sign-in with the real browser engine (offscreen): the session cookie it makes reaches
// the shared profile, and the hidden Cursor reader's next request carries it.
class TestCursorCookie : public QObject {
    Q_OBJECT

private slots:
    void theReaderUsesTheNewSession() {
        FakeSites sites;
        // World and readers need each other: the readers are built from the world's environment,
        // and the world's callback stores into the readers. The callback holds a reference to this
        // pointer, which must be set before the sign-in starts.
        WebReaders* readers = nullptr;
        CursorWorld test([&readers](QNetworkCookie cookie) {
            return readers->instance(QStringLiteral("cursor"))
                ->storeSessionCookie(std::move(cookie));
        });
        sites.pointAt(*test.world.defaults);
        WebReaders web(*test.world.env, test.downloaded);
        readers = &web;
        WebUsage& cursor = *web.instance(QStringLiteral("cursor"));
        sites.cursor.on("GET", "/api/usage-summary",
                        FakeHttpServer::Response::json(fixture("cursor/usage-summary.json")));
        QCOMPARE(runTask(cursor.fetch()).error->text, "Not logged in to cursor.com");

        const QString token = CursorWorld::token({{"sub", "auth0|user_9"}, {"exp", 1.9e9}});
        test.api.on("GET", CursorWorld::kPollPath,
                    FakeHttpServer::Response::json(CursorWorld::answer(token)));
        test.start();
        QVERIFY(test.nextPoll());
        QTRY_VERIFY_WITH_TIMEOUT(test.ended(), 20000);
        QVERIFY(test.alert.shown.isEmpty());
        QCOMPARE(test.completions, 1);

        // The profile knows it as a host-only cookie of the Cursor website.
        const QList<CookieRecord::Entry> cookies = web.profile().cookies();
        const auto it = std::find_if(cookies.begin(), cookies.end(), [](const auto& entry) {
            return entry.name == QStringLiteral("WorkosCursorSessionToken");
        });
        QVERIFY(it != cookies.end());
        QCOMPARE(it->domain, "127.0.0.1");
        QCOMPARE(it->path, "/");
        QVERIFY(it->secure);
        // The expiry is the token's own "exp" claim, 1.9e9 seconds.
        QCOMPARE(it->expires, QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC));

        const LimitsResult result = runTask(cursor.fetch());
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->text : QString()));
        const QList<FakeHttpServer::Request> asked = sites.cursor.requests("/api/usage-summary");
        // One request after two fetches: the first, without a login, never got as far as the usage
        // address.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().header("cookie").contains("WorkosCursorSessionToken=user_9%3A%3A" +
                                                        token.toUtf8()));
    }
};

MW_WEB_TEST_MAIN(TestCursorCookie)
#include "tst_cursorcookie.moc"
