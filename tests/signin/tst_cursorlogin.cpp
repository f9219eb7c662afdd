/*
 * Checks Cursor's login poll from the opened page to the finished cookie. start() opens the login
 * page and sets the first poll on the test's clock; nextPoll() or advance() lets it go out, the
 * fake API answers, and the answer either leaves the poll going, gives a cookie to the store
 * callback, or ends the sign-in with an alert. The tests read the result from what the world
 * recorded: cookies, completions, alerts and requests. Answers travel through real sockets, so a
 * test has to wait for them after moving the clock.
 */
#include "CursorWorld.h"
#include "signin/Pkce.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The failure when a token has come but neither the authId nor the token's "sub" claim names a
// user.
const QString kNoLogin = QStringLiteral("Cursor didn't return a login. Try again.");
using Response = FakeHttpServer::Response;

QString queryValue(const QString& query, const QString& name) {
    return QUrlQuery(query).queryItemValue(name);
}

// A login poll of the test's own, which the test can drop as quitting the application does.
std::unique_ptr<CursorLogin> ownLogin(CursorWorld& test, CursorLogin::StoreCookie storeCookie) {
    // Runs on the same fake world as the world's own login, so its polls and alerts are recorded
    // in the same places.
    return std::make_unique<CursorLogin>(
        BrowserSignIn::Context{*test.world.env, test.secrets, test.workspace, test.alert,
                               test.downloaded},
        std::move(storeCookie));
}

}  // namespace

// Cursor's login poll: the login page, the polling, the session cookie it makes and hands to
// the web profile, and how a poll ends.
class TestCursorLogin : public QObject {
    Q_OBJECT

private slots:
    void loginPageAndPoll() {
        CursorWorld test;
        const QUrl page = test.start();
        QCOMPARE(page.toString(QUrl::RemoveQuery), "https://cursor.example/loginDeepControl");
        // Splitting the encoded query keeps the order of its items, so their number and their
        // order are both checked.
        const QStringList items = page.query(QUrl::FullyEncoded).split('&');
        QCOMPARE(items.size(), 3);
        QVERIFY(items[0].startsWith("challenge="));
        QVERIFY(QRegularExpression(
                    "^uuid=[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(items[1])
                    .hasMatch());
        QCOMPARE(items[2], "mode=login");

        // The first poll goes out two seconds after the start, not before.
        test.world.clock.advance(1.9);
        QCOMPARE(test.world.requestsUnderWay(), 0);
        QVERIFY(test.api.requests().isEmpty());
        test.world.clock.advance(0.1);
        QTRY_COMPARE(test.api.requests().size(), 1);
        const FakeHttpServer::Request poll = test.api.requests().first();
        QCOMPARE(poll.method, "GET");
        QCOMPARE(poll.path, "/auth/poll");
        QVERIFY(poll.query.startsWith("uuid=" + queryValue(page.query(), "uuid") + "&verifier="));
        const QString verifier = queryValue(poll.query, "verifier");
        // 43 characters is the shortest verifier that PKCE allows.
        QCOMPARE(verifier.size(), 43);
        // The page got the challenge and the poll sends the verifier. Computing the one from the
        // other shows that they belong to the same sign-in.
        QCOMPARE(Pkce::codeChallenge(verifier), queryValue(page.query(), "challenge"));
    }

    // None of these answers ends the sign-in; they all mean "not yet". The 404 row carries a
    // usable token on purpose: the status has to be checked before the body.
    void pollsUntilATokenComes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << 404 << CursorWorld::answer(CursorWorld::token({{"sub", "u"}}));
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("empty token") << 200 << CursorWorld::answer("", "auth0|u");
        QTest::newRow("no token") << 200 << QByteArray(R"({"authId":"auth0|u"})");
        QTest::newRow("token not a text") << 200 << QByteArray(R"({"accessToken":7})");
        QTest::newRow("not JSON") << 200 << QByteArray("pending");
        QTest::newRow("a list") << 200 << QByteArray("[]");
    }
    void pollsUntilATokenComes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        CursorWorld test;
        test.api.on("GET", CursorWorld::kPollPath, Response::json(body, status));
        test.start();
        // Two polls get the same answer, which shows that the first one set up the next.
        QVERIFY(test.nextPoll());
        QVERIFY(test.nextPoll());
        QVERIFY(!test.ended());
        QVERIFY(test.cookies.isEmpty());
        // This token has no claims, so the user comes from the authId "auth0|u". One more poll is
        // enough to finish.
        test.api.on("GET", CursorWorld::kPollPath,
                    Response::json(CursorWorld::answer(CursorWorld::token({}), "auth0|u")));
        QVERIFY(test.nextPoll());
        QTRY_COMPARE(test.completions, 1);
        QCOMPARE(test.alert.raised, 1);
        QVERIFY(test.alert.shown.isEmpty());
    }

    // The user comes from authId, or from the "sub" claim if authId is missing or not a text. It
    // is the last part between bars that isn't empty: "a||b|user_5|" gives "user_5". The expiry is
    // "exp" if that is a number in range, otherwise 30 days from now. A past expiry, or a user id
    // that doesn't fit into a cookie, ends the sign-in with its own text.
    void cookies_data() {
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<QJsonValue>("authId");
        QTest::addColumn<QString>("user");    // empty: no cookie
        QTest::addColumn<qint64>("expires");  // seconds since 1970; 0: 30 days from now
        QTest::addColumn<QString>("failure");

        const qint64 exp = 1'900'000'000;
        QTest::newRow("authId provider|user")
            << QJsonObject{{"sub", "github|other"}, {"exp", double(exp)}}
            << QJsonValue("auth0|user_1") << "user_1" << exp << "";
        QTest::newRow("authId alone")
            << QJsonObject{} << QJsonValue("user_2") << "user_2" << qint64(0) << "";
        QTest::newRow("sub when authId is missing") << QJsonObject{{"sub", "google-oauth2|user_3"}}
                                                    << QJsonValue() << "user_3" << qint64(0) << "";
        QTest::newRow("sub when authId is not a text")
            << QJsonObject{{"sub", "user_4"}} << QJsonValue(12) << "user_4" << qint64(0) << "";
        QTest::newRow("several bars")
            << QJsonObject{} << QJsonValue("a||b|user_5|") << "user_5" << qint64(0) << "";
        QTest::newRow("no user id")
            << QJsonObject{{"exp", double(exp)}} << QJsonValue() << "" << qint64(0) << kNoLogin;
        QTest::newRow("exp a text")
            << QJsonObject{{"exp", "1900000000"}} << QJsonValue("u") << "u" << qint64(0) << "";
        // 1e300 fits no 64-bit integer, and converting such a double is undefined in C++, so the
        // range has to be checked before the conversion.
        QTest::newRow("exp out of range")
            << QJsonObject{{"exp", 1e300}} << QJsonValue("u") << "u" << qint64(0) << "";
        QTest::newRow("exp in the past")
            << QJsonObject{{"exp", 1'000'000'000.0}} << QJsonValue("u") << "" << qint64(0)
            << "Cursor's login had already expired. Try again.";
        // A semicolon ends a cookie's value, so this id would cut the cookie short.
        QTest::newRow("user id a cookie can't hold")
            << QJsonObject{} << QJsonValue("auth0|us;er") << "" << qint64(0)
            << "Cursor returned a login Meterwick can't use. Try again.";
    }
    void cookies() {
        QFETCH(QJsonObject, claims);
        QFETCH(QJsonValue, authId);
        QFETCH(QString, user);
        QFETCH(qint64, expires);
        QFETCH(QString, failure);
        CursorWorld test;
        const QString token = CursorWorld::token(claims);
        test.api.on("GET", CursorWorld::kPollPath,
                    Response::json(CursorWorld::answer(token, authId)));
        test.start();
        QVERIFY(test.nextPoll());
        QTRY_VERIFY(test.ended());
        // Failing rows end here; their user and expiry columns are not used.
        if (!failure.isEmpty()) {
            QCOMPARE(test.alert.shown.size(), 1);
            QCOMPARE(test.alert.shown.first().failure, failure);
            QCOMPARE(test.alert.shown.first().toolId, "cursor");
            QVERIFY(test.cookies.isEmpty());
            QCOMPARE(test.completions, 0);
            // The sign-in has ended: no further polls (the next one would have been set on the
            // clock as the answer was handled).
            QVERIFY(!test.polling(0));
            return;
        }
        QCOMPARE(test.cookies.size(), 1);
        const QNetworkCookie cookie = test.cookies.first();
        QCOMPARE(cookie.name(), "WorkosCursorSessionToken");
        // The two colons between user and token are stored percent-encoded, as the literal text
        // "%3A%3A".
        QCOMPARE(QString::fromUtf8(cookie.value()), user + "%3A%3A" + token);
        QCOMPARE(cookie.path(), "/");
        // No domain makes it a host-only cookie; the host comes from the site it is stored for.
        QVERIFY(cookie.domain().isEmpty());
        QVERIFY(cookie.isSecure());
        QVERIFY(cookie.isHttpOnly());
        // The clock stands still between the answer and this line, so "30 days from now" can be
        // compared to the second.
        QCOMPARE(cookie.expirationDate(), expires ? QDateTime::fromSecsSinceEpoch(expires, Qt::UTC)
                                                  : test.world.clock.now().addSecs(30 * 24 * 3600));
        QCOMPARE(test.completions, 1);
    }

    void aCookieTheProfileDidNotTakeFails() {
        CursorWorld test;
        // The store callback now reports failure, although token and cookie are good.
        test.profileTakesCookies = false;
        test.api.on("GET", CursorWorld::kPollPath,
                    Response::json(CursorWorld::answer(CursorWorld::token({}), "u")));
        test.start();
        QVERIFY(test.nextPoll());
        QTRY_COMPARE(test.alert.shown.size(), 1);
        QCOMPARE(test.alert.shown.first().failure,
                 "Couldn't keep the Cursor login in Meterwick's web data. Try again.");
        // The sign-in may not count as finished before the cookie is really kept; otherwise the
        // reader would ask without a session.
        QCOMPARE(test.completions, 0);
        QCOMPARE(test.alert.raised, 0);
        // "Use In-App Window" finishes with the same completion.
        test.alert.shown.first().completion();
        QCOMPARE(test.completions, 1);
    }

    void givesUpAfterTenMinutes() {
        CursorWorld test;
        test.start();
        const QDateTime started = test.world.clock.now();
        QVERIFY(test.polling());
        // One turn is one poll. The clock may not run ahead of an answer, since the next wait
        // begins when the answer has been handled. With 2 s a turn, 300 polls make up the 600 s.
        while (!test.ended()) {
            test.world.clock.advance(CursorLogin::kPollWait);
            // The answer is in once the next wait has begun or the sign-in has ended.
            QVERIFY(QTest::qWaitFor([&] { return test.polling(0) || test.ended(); },
                                    CursorWorld::kSlowest));
        }
        QVERIFY(!test.polling(0));
        QCOMPARE(test.api.requests().size(), 300);
        // The time-out falls exactly on ten minutes after the start, with no additional wait after
        // the last poll.
        QCOMPARE(test.world.clock.now(), started.addSecs(600));
        QCOMPARE(test.alert.shown.size(), 1);
        QCOMPARE(test.alert.shown.first().failure, "Cursor sign-in timed out. Try again.");
        QCOMPARE(test.completions, 0);
    }

    void aNewStartSilencesTheOldPoll() {
        CursorWorld test;
        QString first;
        // The first poll's answer arrives only after a second sign-in has started.
        test.api.on("GET", CursorWorld::kPollPath, [&](const FakeHttpServer::Request& request) {
            if (first.isEmpty()) {
                first = queryValue(request.query, "uuid");
                test.start();
            }
            return Response::json(CursorWorld::answer(
                CursorWorld::token({}), "user-of-" + queryValue(request.query, "uuid")));
        });
        test.start();
        QVERIFY(test.nextPoll());
        // Waits until the late answer has been handled; checking earlier would pass without
        // proving anything.
        QTRY_VERIFY(test.world.answersTakenIn());
        QVERIFY(test.cookies.isEmpty());
        QVERIFY(!test.ended());
        // This is the second sign-in's first poll, and its cookie is the single one stored.
        QVERIFY(test.nextPoll());
        QTRY_COMPARE(test.completions, 1);
        QCOMPARE(test.cookies.size(), 1);
        QVERIFY(!test.cookies.first().value().contains(first.toUtf8()));
        QVERIFY(test.alert.shown.isEmpty());

        // A poll replaced while it waits sends nothing more.
        CursorWorld idle;
        idle.start();
        // Replaces the first sign-in before its first poll is due. If the old wait still sent its
        // request, one turn would give two requests instead of one.
        idle.start();
        QVERIFY(idle.nextPoll());
        QTRY_VERIFY(idle.world.answersTakenIn());
        QCOMPARE(idle.api.requests().size(), 1);
    }

    // The application quits while the poll waits; then what it waited for comes.
    void goneWhilePending_data() {
        QTest::addColumn<QString>("pendingAt");
        QTest::newRow("waiting for its turn") << "turn";
        QTest::newRow("waiting for Cursor's answer") << "answer";
        QTest::newRow("storing the cookie") << "cookie";
    }
    void goneWhilePending() {
        QFETCH(QString, pendingAt);
        CursorWorld test;
        // The web profile takes a second to store the cookie.
        std::unique_ptr<CursorLogin> login =
            ownLogin(test, [&test](QNetworkCookie cookie) -> QCoro::Task<bool> {
                // Recorded before the sleep, so the test can see that storing has begun.
                test.cookies.append(cookie);
                // Sleeps on the test's clock and so stays pending until the test moves it. Nothing
                // after the sleep uses the capture: a coroutine lambda keeps it in the lambda
                // object, which may have gone together with the login by then.
                co_await test.world.clock.sleep(1);
                co_return true;
            });
        test.api.on("GET", CursorWorld::kPollPath, [&](const FakeHttpServer::Request&) {
            if (pendingAt == "answer") {
                // Drops the login while its request waits for the answer that is returned just
                // below.
                login.reset();
            }
            return Response::json(CursorWorld::answer(CursorWorld::token({}), "u"));
        });
        login->start(QStringLiteral("cursor"), [&test] { ++test.completions; });
        if (pendingAt == "turn") {
            login.reset();
        }
        // Makes the first poll due. In the "turn" row the login has already gone, so nothing may
        // be sent.
        test.world.clock.advance(CursorLogin::kPollWait);
        if (pendingAt == "cookie") {
            QTRY_COMPARE(test.cookies.size(), 1);
            login.reset();
        }
        // In the "answer" row the login goes when the request reaches the server, so this has to
        // wait.
        QTRY_VERIFY(!login);

        // Whatever was pending comes back and finds nothing to touch.
        test.world.clock.advance(1);
        // Nothing may be left waiting on the clock: the one second ends the cookie's sleep, and a
        // poll set after that would show here.
        QTRY_VERIFY(!test.world.clock.nextDue());
        test.world.clock.advance(CursorLogin::kPollTime);
        // In the "turn" row the login went before its first poll. In the other two that poll had
        // gone out, and none may follow it.
        QCOMPARE(test.api.requests().size(), pendingAt == "turn" ? 0 : 1);
        QCOMPARE(test.completions, 0);
        QCOMPARE(test.alert.raised, 0);
        QVERIFY(test.alert.shown.isEmpty());
    }

    void noBrowserNoPoll() {
        CursorWorld test;
        // Opening the page fails at once, so the alert is there as soon as start() returns.
        test.workspace.browserOpens = false;
        test.start();
        QCOMPARE(test.alert.shown.size(), 1);
        // A poll would have been set on the clock as the sign-in started.
        QVERIFY(!test.polling(0));
    }

    // The desktop's opener started, then found no browser: the poll stops and says why.
    void noBrowserAfterAllStopsThePoll() {
        CursorWorld test;
        test.start();
        QVERIFY(test.login.isWaiting());
        test.workspace.noBrowserAfterAll();
        // The poll ends within the report itself, without waiting for its next turn.
        QVERIFY(!test.login.isWaiting());
        QCOMPARE(test.alert.shown.size(), 1);
        QCOMPARE(test.alert.shown[0].failure,
                 "Couldn't open a web browser for the sign-in. Set a default browser and try "
                 "again.");
        // The time at which the first poll would have gone out.
        test.world.clock.advance(CursorLogin::kPollWait);
        QCOMPARE(test.world.requestsUnderWay(), 0);
        QVERIFY(test.api.requests(CursorWorld::kPollPath).isEmpty());
    }

    // The poll waits from its start; Cancel stops it without a word.
    void aWaitingPollCanBeCancelled() {
        CursorWorld test;
        QList<bool> changes;
        // Notes the state at each signal, so a signal too many would show in the list even if the
        // state had not changed.
        QObject::connect(&test.login, &CursorLogin::waitingChanged, &test.login,
                         [&] { changes.append(test.login.isWaiting()); });
        test.start();
        QVERIFY(test.login.isWaiting());
        test.login.cancel();
        QVERIFY(!test.login.isWaiting());
        test.world.clock.advance(CursorLogin::kPollWait);
        QCOMPARE(test.world.requestsUnderWay(), 0);
        QVERIFY(test.api.requests(CursorWorld::kPollPath).isEmpty());
        // The sign-in's time-out runs on the clock, inside advance().
        test.world.clock.advance(CursorLogin::kPollTime);
        QVERIFY(test.alert.shown.isEmpty());
        QCOMPARE(test.completions, 0);
        // One change at the start and one at the cancel; the time that passed afterwards added
        // none.
        QCOMPARE(changes, (QList<bool>{true, false}));
    }
};

// The cookie goes to a callback and not to a browser profile, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestCursorLogin)
#include "tst_cursorlogin.moc"
