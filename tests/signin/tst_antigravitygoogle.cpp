/*
 * Plays the browser and Google's servers around a loopback OAuth sign-in. A typical test builds a
 * GoogleWorld, scripts the token host's answer, takes the authorize address from start(), sends a
 * redirect to the listener and lets settle() run the exchange before it looks at the failure text,
 * the stored credentials and the signals. The answer has to be scripted before the redirect,
 * because the redirect sets off the token request. Clock, keyring and hosts belong to the world,
 * so a test can jump to a time-out, hold a keyring call or destroy the sign-in halfway through an
 * operation.
 */
#include "GoogleWorld.h"
#include "signin/Pkce.h"

#include <QTcpServer>
#include <QTest>

namespace {

// Compared word for word with failure(), so a change to either message in the sign-in has to be
// made here too. A missing state counts as a mismatch, while a right state without a usable code
// counts as cancelled.
const QString kMismatch = QStringLiteral("This Google sign-in doesn't match. Try again.");
const QString kCancelled = QStringLiteral("Google sign-in was cancelled.");

// The page's headline and length, "404" for a refusal, or what came back otherwise.
QString pageOf(const QByteArray& answer) {
    if (answer.startsWith("HTTP/1.1 404")) {
        return QStringLiteral("404");
    }
    // indexOf gives -1 when the blank line after the headers is missing; the next test sends that
    // case to the raw text.
    const qsizetype body = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200 OK\r\n") || body < 0) {
        // Forty characters are enough to show a status line in the failed comparison without
        // printing a whole answer.
        return QString::fromLatin1(answer.left(40));
    }
    const QByteArray page = answer.mid(body + 4);
    const bool signedIn = page.contains("<h2>Signed in</h2>");
    // Built from the bytes that really arrived, so a header that disagrees with the body shows up
    // as "(length differs)" in the compared text. A good success page of 183 bytes reads "183
    // Signed in".
    const QByteArray length = "Content-Length: " + QByteArray::number(page.size()) + "\r\n";
    return QString::number(page.size()) + (answer.contains(length) ? "" : " (length differs)") +
           (signedIn ? " Signed in" : " not finished");
}

// Waits for a fetch without holding it up: `into` gets its result whenever it comes.
QCoro::Task<> collect(QCoro::Task<AntigravityGoogle::Quota> fetch,
                      QList<AntigravityGoogle::Quota>& into) {
    // QCoro starts a task at once and lets it run on after the returned Task is dropped, which is
    // why callers can ignore the return value. The frame owns `fetch` but only refers to `into`,
    // so the list has to live until the result has come.
    into.append(co_await std::move(fetch));
}

// Stand beside request paths in the pendingAt column of goneWhilePending, so neither may equal a
// path that the fake hosts serve.
const QString kKeyring = QStringLiteral("keyring");
const QString kBrowser = QStringLiteral("browser");

}  // namespace

// The Google sign-in for Antigravity: start, the redirect listener, the token exchange, the
// keyring item and sign-out, against fake Google hosts.
class TestAntigravityGoogle : public QObject {
    Q_OBJECT

private slots:
    // Each row spoils one part of the configuration. The unprefixed secret is 35 characters long,
    // just like the well-formed one in the last row, so it is the missing prefix and not the
    // length that gets it refused.
    void unconfiguredBuildStartsNothing_data() {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("secret");
        QTest::newRow("no secret") << "google-client"
                                   << "";
        QTest::newRow("secret without Google's prefix") << "google-client"
                                                        << "abcdefghijklmnopqrstuvwxyz123456789";
        QTest::newRow("no client id") << ""
                                      << "GOCSPX-abcdefghijklmnopqrstuvwxyz12";
    }
    void unconfiguredBuildStartsNothing() {
        QFETCH(QString, clientId);
        QFETCH(QString, secret);
        GoogleWorld test({clientId, secret, "https://www.googleapis.com", 0});
        // Set up before start(), so that a sign-in that switches on and straight off again is
        // counted as well; the final state alone would hide it.
        QSignalSpy signingIn(&test.signIn(), &AntigravityGoogle::signingInChanged);
        QVERIFY(test.start().isEmpty());
        QCOMPARE(test.signIn().failure(), "Google sign-in isn't set up in this build.");
        QVERIFY(!test.signIn().signingIn());
        QVERIFY(!test.signIn().listener().isWaiting());
        QCOMPARE(signingIn.count(), 0);
    }

    void authorizeAddress() {
        GoogleWorld test;
        const QUrl authorize = test.start();
        QCOMPARE(authorize.path(), "/o/oauth2/v2/auth");
        QCOMPARE(authorize.host(), "127.0.0.1");
        const QString state = GoogleWorld::stateOf(authorize);
        const quint16 port = test.signIn().listener().port();
        // The whole query is compared, order included, so an added, lost or moved parameter fails
        // here. The challenge and the state differ from run to run and are copied from the address
        // itself; the port is the one the listener really holds. FullyEncoded keeps the %20
        // between the scopes visible.
        QCOMPARE(authorize.query(QUrl::FullyEncoded),
                 "access_type=offline&client_id=google-client&code_challenge=" +
                     QUrlQuery(authorize).queryItemValue("code_challenge") +
                     "&code_challenge_method=S256&prompt=select_account"
                     "&redirect_uri=http://127.0.0.1:" +
                     QString::number(port) +
                     "/oauth2callback&response_type=code"
                     "&scope=openid%20email%20profile%20https://www.googleapis.com/auth/"
                     "cloud-platform%20https://www.googleapis.com/auth/cclog%20"
                     "https://www.googleapis.com/auth/experimentsandconfigs&state=" +
                     state);
        QCOMPARE(state.size(), 43);
        QVERIFY(test.signIn().signingIn());
        QVERIFY(test.signIn().failure().isEmpty());

        // The challenge belongs to the verifier that the code exchange sends.
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-1")));
        // redirect() fills {state} from the address it is given, so passing an older address sends
        // an older state. Other tests rely on that.
        test.redirect(authorize, "/oauth2callback?state={state}&code=the-code");
        QVERIFY(test.settle());
        const QList<FakeHttpServer::Request> token = test.google.requests(GoogleWorld::kTokenPath);
        QCOMPARE(token.size(), 1);
        const QMap<QString, QString> fields = GoogleWorld::fields(token.first());
        // The verifier is never seen before the exchange, so the pair is checked backwards:
        // hashing the verifier that was sent must give the challenge that was in the address.
        QCOMPARE(Pkce::codeChallenge(fields.value("code_verifier")),
                 QUrlQuery(authorize).queryItemValue("code_challenge"));
        // The state travels openly in the authorize address. A verifier equal to it would be known
        // to whoever sees that address, and the challenge would prove nothing.
        QVERIFY(fields.value("code_verifier") != state);
    }

    // `page` is in the form that pageOf() returns: 183 bytes for the success page, 195 for the
    // unfinished one. `stillWaiting` tells redirects that end the sign-in from requests that the
    // listener answers and otherwise ignores.
    void redirects_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("stillWaiting");
        QTest::addColumn<bool>("connected");

        QTest::newRow("right state with code")
            << QByteArray("GET") << "/oauth2callback?state={state}&code=c1"
            << "183 Signed in"
            << "" << false << true;
        // An error outweighs a code in the same redirect: the code isn't exchanged.
        QTest::newRow("error with code")
            << QByteArray("GET") << "/oauth2callback?state={state}&code=c1&error=denied"
            << "195 not finished" << kCancelled << false << false;
        QTest::newRow("error alone")
            << QByteArray("GET") << "/oauth2callback?error=access_denied&state={state}"
            << "195 not finished" << kCancelled << false << false;
        QTest::newRow("wrong state") << QByteArray("GET") << "/oauth2callback?state=other&code=c1"
                                     << "195 not finished" << kMismatch << false << false;
        QTest::newRow("code without state") << QByteArray("GET") << "/oauth2callback?code=c1"
                                            << "195 not finished" << kMismatch << false << false;
        // With no query at all there is nothing to judge, so the visitor gets the unfinished page
        // while the sign-in goes on waiting. One parameter is enough to change that: the row above
        // has a code but no state, and ends as a mismatch.
        QTest::newRow("no query") << QByteArray("GET") << "/oauth2callback"
                                  << "195 not finished"
                                  << "" << true << false;
        // The later bare `code` wins over `code=c1`. The state still matches, so what remains is a
        // valid redirect without a code, reported as cancelled and not as a mismatch.
        QTest::newRow("valueless code removes the code")
            << QByteArray("GET") << "/oauth2callback?code=c1&state={state}&code"
            << "195 not finished" << kCancelled << false << false;
        // Browsers ask for the icon on their own. Such a request must not use up the sign-in, even
        // when it carries the right state and a code.
        QTest::newRow("another path") << QByteArray("GET") << "/favicon.ico?state={state}&code=c1"
                                      << "404"
                                      << "" << true << false;
        QTest::newRow("another method")
            << QByteArray("POST") << "/oauth2callback?state={state}&code=c1"
            << "404"
            << "" << true << false;
    }
    void redirects() {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QString, page);
        QFETCH(QString, failure);
        QFETCH(bool, stillWaiting);
        QFETCH(bool, connected);
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-1")));
        const QUrl authorize = test.start();
        // Done by hand here because the request is sent raw, which lets a row choose its method.
        // Rows without the placeholder, such as the one with `state=other`, pass through
        // unchanged.
        target.replace("{state}", GoogleWorld::stateOf(authorize));
        const QByteArray answer =
            exchange(test.signIn().listener().port(),
                     method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(pageOf(answer), page);
        if (stillWaiting) {
            // The listener handed the redirect on before its page went out; a code taken from it
            // would have its token request under way or seen by now.
            QCOMPARE(test.world.requestsUnderWay(), 0);
            QVERIFY(test.signIn().signingIn());
            QVERIFY(test.signIn().listener().isWaiting());
        } else {
            QVERIFY(test.settle());
            QVERIFY(!test.signIn().listener().isWaiting());
        }
        // From here on `connected` decides everything: a completed sign-in has stored an item,
        // sent one token request and raised the alert once, and any other row has done none of
        // these.
        QCOMPARE(test.signIn().failure(), failure);
        QCOMPARE(test.signIn().connected(), connected);
        QCOMPARE(test.stored().has_value(), connected);
        QCOMPARE(test.google.requests(GoogleWorld::kTokenPath).size(), connected ? 1 : 0);
        QCOMPARE(test.alert.raised, connected ? 1 : 0);
    }

    void aWrongStateEndsTheListener() {
        GoogleWorld test;
        const QUrl authorize = test.start();
        // Read while the listener is up, because the port is needed again after it has closed.
        const quint16 port = test.signIn().listener().port();
        test.redirect(authorize, "/oauth2callback?state=other&code=c1");
        QVERIFY(test.settle());
        // Even the right state and a code come too late: the first mismatch closes the port, so
        // there is one try per start. "<refused>" is what get() returns when nothing listens.
        QCOMPARE(get(port, "/oauth2callback?state=" + GoogleWorld::stateOf(authorize).toUtf8() +
                               "&code=c1"),
                 QByteArray("<refused>"));
        QVERIFY(!test.signIn().connected());
    }

    void successStoresAndAnnounces() {
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-1", 3600, "r-1")));
        GoogleSignIn& google = test.signIn();
        QStringList events;
        // Records four signals in one list, because separate spies would give counts but not the
        // order between signals. "signingIn" gets a plus or minus from the value read inside the
        // slot, which also shows that the property has changed before its signal goes out.
        for (const auto& [signal, name] : QList<QPair<void (AntigravityGoogle::*)(), QString>>{
                 {&AntigravityGoogle::connectedChanged, "connected"},
                 {&AntigravityGoogle::signingInChanged, "signingIn"},
                 {&AntigravityGoogle::failureChanged, "failure"},
                 {&AntigravityGoogle::antigravityGoogleChanged, "changed"}}) {
            // `name = name` makes a copy for the lambda, which outlives the temporary list that
            // the loop runs over; a reference to the binding would dangle by the time a signal
            // fires.
            QObject::connect(&google, signal, &google, [&events, &google, name = name] {
                events.append(name +
                              (name == "signingIn" ? (google.signingIn() ? "+" : "-") : QString()));
            });
        }
        const QUrl authorize = test.start();
        // %2F is an encoded slash. The code must be decoded once from the redirect and arrive at
        // the token host as "c/1"; encoding it twice would yield "c%2F1" there.
        test.redirect(authorize, "/oauth2callback?state={state}&code=c%2F1");
        QVERIFY(test.settle());
        // The order is part of the contract: by the time signingIn drops, the connection is in
        // place and announced, so whoever reacts to the end of the sign-in finds the result. The
        // absence of "failure" matters too, as a smooth sign-in has no message to change.
        QCOMPARE(events, QStringList({"signingIn+", "connected", "changed", "signingIn-"}));
        QCOMPARE(test.alert.raised, 1);

        const FakeHttpServer::Request request =
            test.google.requests(GoogleWorld::kTokenPath).first();
        QCOMPARE(request.header("content-type"), "application/x-www-form-urlencoded");
        QVERIFY(request.header("cookie").isEmpty());
        QMap<QString, QString> fields = GoogleWorld::fields(request);
        // The verifier is random and is checked in authorizeAddress(). Without it the rest can be
        // compared as a whole map, so that an unexpected extra field fails as well.
        fields.remove("code_verifier");
        QCOMPARE(fields, (QMap<QString, QString>{
                             {"grant_type", "authorization_code"},
                             {"client_id", "google-client"},
                             {"client_secret", "GOCSPX-abcdefghijklmnopqrstuvwxyz12"},
                             // The exchange names the address the browser was sent back to.
                             {"redirect_uri", QUrlQuery(authorize).queryItemValue(
                                                  "redirect_uri", QUrl::FullyDecoded)},
                             {"code", "c/1"},
                         }));
        // Expiry is an absolute time, the clock's now plus the 3600 seconds of the answer. Exact
        // equality works because the test clock stands still during the exchange.
        QCOMPARE(test.stored(),
                 (GoogleCredentials{"a-1", QString("r-1"), test.world.clock.now().addSecs(3600)}));
    }

    void tokenAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("refresh");  // stored, "-" for none
        QTest::addColumn<double>("lifetime");

        // The number is the HTTP status, so even a 200 appears in the message when its body can't
        // be used.
        const QString notFinished200 = "Google couldn't finish sign-in (200). Try again.";
        // Half a second in the lifetime shows that fractions survive and aren't cut to whole
        // seconds.
        QTest::newRow("usual") << 200 << GoogleWorld::tokens("a", 3599.5) << ""
                               << "new-refresh" << 3599.5;
        // "-" also proves that the refresh token of the earlier sign-in, "e-refresh", isn't
        // carried over: the new credentials replace the old ones completely.
        QTest::newRow("no refresh token") << 200 << GoogleWorld::tokens("a", 3600, QString()) << ""
                                          << "-" << 3600.0;
        // An absurd lifetime is accepted but cut to 366 days, 31,622,400 seconds, so that adding
        // it to the current time can't overflow.
        QTest::newRow("huge lifetime is bounded") << 200 << GoogleWorld::tokens("a", 1e300) << ""
                                                  << "new-refresh" << 366.0 * 86400;
        QTest::newRow("expires_in 0")
            << 200 << GoogleWorld::tokens("a", 0) << notFinished200 << "" << 0.0;
        QTest::newRow("expires_in negative")
            << 200 << GoogleWorld::tokens("a", -5) << notFinished200 << "" << 0.0;
        // A number inside quotes isn't converted: the lifetime has to be a JSON number above zero.
        QTest::newRow("expires_in a string")
            << 200 << GoogleWorld::tokens("a", "3600") << notFinished200 << "" << 0.0;
        QTest::newRow("expires_in missing")
            << 200 << QByteArray(R"({"access_token":"a"})") << notFinished200 << "" << 0.0;
        QTest::newRow("empty access token")
            << 200 << GoogleWorld::tokens("", 3600) << notFinished200 << "" << 0.0;
        // A token has to fit on one header line, so one with a line break is refused before it is
        // stored.
        QTest::newRow("access token with a line break")
            << 200 << GoogleWorld::tokens("a\r\nX: y", 3600) << notFinished200 << "" << 0.0;
        QTest::newRow("a list") << 200 << QByteArray("[1]") << notFinished200 << "" << 0.0;
        // Text that can't be parsed gets the general format message, while valid JSON of the wrong
        // shape, like the list above, gets Google's message with the status.
        QTest::newRow("not JSON")
            << 200 << QByteArray("<html>")
            << "The data couldn't be read because it isn't in the correct format."
            << "" << 0.0;
        QTest::newRow("400 at the exchange") << 400 << QByteArray(R"({"error":"invalid_grant"})")
                                             << "Google couldn't finish sign-in (400). Try again."
                                             << "" << 0.0;
        // The status is judged before the body: an empty body with a 503 reports the 503 and not
        // unreadable data.
        QTest::newRow("503") << 503 << QByteArray()
                             << "Google couldn't finish sign-in (503). Try again."
                             << "" << 0.0;
    }
    void tokenAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(QString, refresh);
        QFETCH(double, lifetime);
        GoogleWorld test;
        // An earlier sign-in that a failed one must leave alone.
        const GoogleCredentials earlier{"e-access", QString("e-refresh"),
                                        test.world.clock.now().addSecs(50)};
        test.store(earlier);
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(body, status));
        QVERIFY(test.signIn().connected());
        const QUrl authorize = test.start();
        test.redirect(authorize, "/oauth2callback?state={state}&code=c1");
        QVERIFY(test.settle());
        QCOMPARE(test.signIn().failure(), failure);
        // True on both paths: after a success through the new credentials, after a failure through
        // the earlier ones, which must stay in use.
        QVERIFY(test.signIn().connected());
        if (!failure.isEmpty()) {
            QCOMPARE(test.stored(), earlier);
            QCOMPARE(test.alert.raised, 0);
            return;
        }
        const std::optional<GoogleCredentials> stored = test.stored();
        QVERIFY(stored);
        QCOMPARE(stored->access, "a");
        QCOMPARE(stored->refresh.value_or("-"), refresh);
        // Milliseconds keep the fraction: 3599.5 becomes 3,599,500. The bounded lifetime gives
        // 31,622,400,000, too much for 32 bits, hence qint64.
        QCOMPARE(stored->expiry, test.world.clock.now().addMSecs(qint64(lifetime * 1000)));
    }

    void failedSaveLeavesTheSignInAlone() {
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-1")));
        // The exchange itself succeeds here and only the keyring write fails. The sign-in must
        // then not count as connected, or it would work until the next start and silently vanish.
        test.secrets.failWrites = true;
        QSignalSpy changed(&test.signIn(), &AntigravityGoogle::antigravityGoogleChanged);
        test.redirect(test.start(), "/oauth2callback?state={state}&code=c1");
        QVERIFY(test.settle());
        QCOMPARE(test.signIn().failure(), "Couldn't save Google sign-in.");
        QVERIFY(!test.signIn().connected());
        QCOMPARE(changed.count(), 0);
    }

    void timesOutAfterTenMinutes() {
        GoogleWorld test;
        const QUrl authorize = test.start();
        const quint16 port = test.signIn().listener().port();
        // Steps to one second before the limit and then onto it: 599 is still waiting, 599 + 1 =
        // 600 has ended. The literals pin the ten minutes, so changing the constant in the sign-in
        // fails this test.
        test.world.clock.advance(599);
        QVERIFY(test.signIn().signingIn());
        test.world.clock.advance(1);
        QVERIFY(!test.signIn().signingIn());
        QCOMPARE(test.signIn().failure(), "Google sign-in timed out. Try again.");
        QCOMPARE(get(port, "/oauth2callback?state=" + GoogleWorld::stateOf(authorize).toUtf8() +
                               "&code=c1"),
                 QByteArray("<refused>"));
    }

    void aSecondSignInReplacesTheFirst() {
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-2")));
        const QUrl first = test.start();
        // Starting again while one sign-in waits replaces its state and its time-out instead of
        // being refused.
        const QUrl second = test.start();
        // The first tab's redirect reaches the new listener and fails its state test.
        test.redirect(first, "/oauth2callback?state={state}&code=c1");
        QVERIFY(test.settle());
        QCOMPARE(test.signIn().failure(), kMismatch);
        QVERIFY(test.google.requests(GoogleWorld::kTokenPath).isEmpty());
        // Its time-out is gone with it.
        test.world.clock.advance(600);
        QCOMPARE(test.signIn().failure(), kMismatch);
        Q_UNUSED(second);
    }

    void aReSignInThatCannotListenEndsTheSignIn() {
        quint16 port = 0;
        {
            // Port 0 lets the system pick a free port. The probe closes at the end of this block,
            // which frees the number for the sign-in to use as its fixed port.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        GoogleSignIn::Settings settings = GoogleWorld::testSettings();
        settings.port = port;
        GoogleWorld test(settings);
        QVERIFY(!test.start().isEmpty());
        QVERIFY(test.signIn().signingIn());
        // Another program takes the port between two starts.
        test.signIn().listener().stop();
        QTcpServer thief;
        QVERIFY(thief.listen(QHostAddress::LocalHost, port));
        QVERIFY(test.start().isEmpty());
        QVERIFY(!test.signIn().signingIn());
        QCOMPARE(test.signIn().failure(),
                 QStringLiteral("Couldn't start Google sign-in: another program is using port %1 "
                                "on this computer. Close the program that signs in there, or "
                                "finish its sign-in, then try again.")
                     .arg(port));
    }

    // While the browser is out, the sign-in can be cancelled (the port closes, nothing is said)
    // or started again (only the newer one counts); an opener that finds no browser after all
    // ends it with that text.
    void aWaitingSignInCanBeCancelledOrRestarted() {
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-1")));
        const QUrl first = test.start();
        const quint16 port = test.signIn().listener().port();
        // Cancelling is the user's own choice, so unlike a time-out it leaves no failure text.
        test.signIn().cancelSignIn();
        QVERIFY(!test.signIn().signingIn());
        QVERIFY(test.signIn().failure().isEmpty());
        QCOMPARE(get(port, "/oauth2callback?code=c&state=" + GoogleWorld::stateOf(first).toUtf8()),
                 "<refused>");

        const QUrl second = test.start();
        const QUrl third = test.start();
        QVERIFY(test.signIn().signingIn());
        // The second address is outdated once the third start has run, so its state doesn't match.
        // That mismatch ends the third sign-in too, which is why a fourth start follows.
        QVERIFY(test.redirect(second, "/oauth2callback?state={state}&code=c")
                    .contains("Sign-in didn't finish"));
        QVERIFY(test.settle());
        QCOMPARE(test.signIn().failure(), "This Google sign-in doesn't match. Try again.");
        const QUrl fourth = test.start();
        test.redirect(fourth, "/oauth2callback?state={state}&code=c");
        QVERIFY(test.settle());
        QVERIFY(test.signIn().connected());
        // The mismatch text from the step before must be gone after a success.
        QVERIFY(test.signIn().failure().isEmpty());
        Q_UNUSED(third);

        test.start();
        // The opener reports the missing browser only after start() has returned an address, so
        // the sign-in has to be ended from its waiting state, listener included.
        test.workspace.noBrowserAfterAll();
        QVERIFY(!test.signIn().signingIn());
        QCOMPARE(test.signIn().failure(),
                 "Couldn't open a web browser for the sign-in. Set a default browser and try "
                 "again.");
        QVERIFY(!test.signIn().listener().isWaiting());
    }

    void signOutForgetsEverything() {
        GoogleWorld test;
        test.storeExpiring(3600);
        QVERIFY(test.signIn().connected());
        // Signs in again on top of a stored sign-in, so that signOut() has both to deal with:
        // credentials to forget and a waiting listener to close.
        test.start();
        QVERIFY(test.signIn().signingIn());
        const quint16 port = test.signIn().listener().port();
        QSignalSpy changed(&test.signIn(), &AntigravityGoogle::antigravityGoogleChanged);
        QSignalSpy connected(&test.signIn(), &AntigravityGoogle::connectedChanged);
        test.signIn().signOut();
        QVERIFY(!test.signIn().connected());
        QVERIFY(!test.signIn().signingIn());
        QVERIFY(test.signIn().failure().isEmpty());
        // Polled because the keyring item is removed after signOut() has returned, whereas the
        // properties above change at once.
        QTRY_VERIFY(!test.stored());
        QCOMPARE(get(port, "/oauth2callback?state=x&code=c1"), QByteArray("<refused>"));
        QCOMPARE(connected.count(), 1);
        // Signing out is announced by connectedChanged alone; antigravityGoogleChanged stays
        // silent.
        QCOMPARE(changed.count(), 0);
    }

    void aSignOutDuringTheExchangeWins() {
        GoogleWorld test;
        // Signs out inside the host's handler: the code has already been sent, but its answer
        // hasn't left yet. The tokens thus arrive for a sign-in the user has just ended.
        test.google.on("POST", GoogleWorld::kTokenPath, [&test](const FakeHttpServer::Request&) {
            test.signIn().signOut();
            return FakeHttpServer::Response::json(GoogleWorld::tokens("a-1"));
        });
        QSignalSpy changed(&test.signIn(), &AntigravityGoogle::antigravityGoogleChanged);
        test.redirect(test.start(), "/oauth2callback?state={state}&code=c1");
        QTRY_COMPARE(test.google.requests(GoogleWorld::kTokenPath).size(), 1);
        // The checks below are about things that must not happen, so they mean something only once
        // the client has taken in the answer.
        QTRY_VERIFY(test.world.answersTakenIn());
        QVERIFY(!test.signIn().connected());
        QVERIFY(!test.stored());
        // Zero writes, and not a write followed by a removal: the late tokens must never reach the
        // keyring.
        QCOMPARE(test.secrets.writeCount, 0);
        QCOMPARE(changed.count(), 0);
        QVERIFY(test.signIn().failure().isEmpty());
    }

    // Access token and numeric expiry are required, the refresh token is optional. An unusable
    // item counts as no sign-in and doesn't raise an error.
    void storedSignInAtCreation_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<bool>("connected");
        QTest::newRow("valid") << QByteArray(R"({"access":"a","refresh":"r","expiry":8e8})")
                               << true;
        QTest::newRow("without refresh") << QByteArray(R"({"access":"a","expiry":8e8})") << true;
        QTest::newRow("broken JSON") << QByteArray(R"({"access":"a",)") << false;
        QTest::newRow("no expiry") << QByteArray(R"({"access":"a","refresh":"r"})") << false;
        QTest::newRow("expiry not a number")
            << QByteArray(R"({"access":"a","expiry":"8e8"})") << false;
        QTest::newRow("none") << QByteArray() << false;
    }
    void storedSignInAtCreation() {
        QFETCH(QByteArray, item);
        QFETCH(bool, connected);
        GoogleWorld test;
        if (!item.isEmpty()) {
            // Put in as raw bytes so that broken JSON can be tested, and before the first signIn()
            // call, since creating the sign-in already begins to read the keyring.
            test.secrets.items.insert({GoogleSignIn::kService, GoogleSignIn::kAccount}, item);
        }
        runTask(test.signIn().loadStored());
        QCOMPARE(test.signIn().connected(), connected);
        // Exactly one read: loadStored() joins the one begun at creation instead of adding
        // another. Unlock::never keeps start-up from asking the user to open the keyring.
        QCOMPARE(test.secrets.reads, QList<SecretStore::Unlock>{SecretStore::Unlock::never});
        QVERIFY(test.google.requests().isEmpty());
    }

    // The application quits while something the sign-in awaits is pending; then it finishes.
    void goneWhilePending_data() {
        QTest::addColumn<QString>("operation");  // "start-up", "sign-in" or "fetch"
        QTest::addColumn<QString>("pendingAt");  // a request path, the keyring or the browser
        QTest::addColumn<double>("expiresIn");   // of the stored token, for a fetch

        // For a fetch, expiresIn picks the route. With 30 seconds left the token is refreshed and
        // saved first; with 3600 it is used as it is, and the fetch goes straight to the project
        // and then the quota. The other operations ignore the column.
        QTest::newRow("reading the stored sign-in") << "start-up" << kKeyring << 0.0;
        QTest::newRow("waiting for the browser") << "sign-in" << kBrowser << 0.0;
        QTest::newRow("exchanging the code") << "sign-in" << GoogleWorld::kTokenPath << 0.0;
        QTest::newRow("saving the new sign-in") << "sign-in" << kKeyring << 0.0;
        QTest::newRow("refreshing the token") << "fetch" << GoogleWorld::kTokenPath << 30.0;
        QTest::newRow("saving the refreshed token") << "fetch" << kKeyring << 30.0;
        QTest::newRow("asking for the project") << "fetch" << GoogleWorld::kLoadPath << 3600.0;
        QTest::newRow("asking for the quota") << "fetch" << GoogleWorld::kQuotaPath << 3600.0;
    }
    void goneWhilePending() {
        QFETCH(QString, operation);
        QFETCH(QString, pendingAt);
        QFETCH(double, expiresIn);
        GoogleWorld test;
        const QMap<QString, QByteArray> answers{
            {GoogleWorld::kTokenPath, GoogleWorld::tokens("a-2")},
            {GoogleWorld::kLoadPath, R"({"cloudaicompanionProject":"proj-1"})"},
            {GoogleWorld::kQuotaPath, GoogleWorld::quota(25)},
        };
        // Paths other than the pending one answer normally, so the operation gets as far as the
        // point under test. The token path lives on the google host, the project and quota paths
        // on the daily one.
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            FakeHttpServer& host = it.key() == GoogleWorld::kTokenPath ? test.google : test.daily;
            const FakeHttpServer::Response answer = FakeHttpServer::Response::json(it.value());
            if (it.key() == pendingAt) {
                // The request is in; the answer leaves after the sign-in has gone.
                host.on("POST", it.key(), [&test, answer](const FakeHttpServer::Request&) {
                    test.destroy();
                    return answer;
                });
            } else {
                host.on("POST", it.key(), answer);
            }
        }

        QList<AntigravityGoogle::Quota> quotas;
        quint16 listenedOn = 0;
        if (operation == "start-up") {
            test.secrets.holdCalls = true;
            // Creating the sign-in is enough to start the read that is being held.
            test.signIn();
        } else if (operation == "sign-in") {
            // Lets the start-up read finish before calls are held, so that the one held call
            // further down is the save and not this read.
            runTask(test.signIn().loadStored());
            test.secrets.holdCalls = pendingAt == kKeyring;
            const QUrl authorize = test.start();
            if (pendingAt == kBrowser) {
                // Has to be read before destroy(), after which there is no listener left to ask.
                listenedOn = test.signIn().listener().port();
                test.destroy();
            } else {
                test.redirect(authorize, "/oauth2callback?state={state}&code=c1");
            }
        } else {
            test.storeExpiring(expiresIn);
            test.secrets.holdCalls = pendingAt == kKeyring;
            // The second fetch joins the first.
            collect(test.signIn().fetchQuota(), quotas);
            collect(test.signIn().fetchQuota(), quotas);
        }
        if (pendingAt == kKeyring) {
            // Order matters: wait until the call is really held, destroy the sign-in, and only
            // then release, so that the keyring's answer finds its caller gone.
            QTRY_COMPARE(test.secrets.heldCalls(), 1);
            test.destroy();
            test.secrets.releaseHeld();
        }
        // For rows pending at a request, destroy() runs inside the host's handler, so the event
        // loop has to turn before the sign-in is gone.
        QTRY_VERIFY(!test.exists());
        const int writes = test.secrets.writeCount;

        // Whatever was pending has come back and found nothing to touch.
        if (pendingAt == kBrowser) {
            QCOMPARE(get(listenedOn, "/oauth2callback?code=c1"), QByteArray("<refused>"));
        }
        // No timer may be left on the clock. Advancing by the full listener time-out then shows
        // that nothing wakes up late and writes to the keyring.
        QTRY_VERIFY(!test.world.clock.nextDue());
        test.world.clock.advance(GoogleSignIn::kListenerTimeout);
        QCOMPARE(test.secrets.writeCount, writes);
        if (operation == "fetch") {
            // Callers that outlive the sign-in hear that there is none.
            QTRY_COMPARE(quotas.size(), 2);
            for (const AntigravityGoogle::Quota& quota : quotas) {
                QVERIFY(!quota.ok());
                QVERIFY(quota.bars.isEmpty());
                QCOMPARE(quota.error->text, "Open Antigravity to update Gemini");
            }
        }
    }

    void aSignOutIsStoredEvenWhenTheSignInGoesFirst() {
        GoogleWorld test;
        test.google.on("POST", GoogleWorld::kTokenPath,
                       FakeHttpServer::Response::json(GoogleWorld::tokens("a-2")));
        // Thirty seconds left forces a refresh, and the refreshed token's save is the call that
        // gets held.
        test.storeExpiring(30);
        test.secrets.holdCalls = true;
        QList<AntigravityGoogle::Quota> quotas;
        collect(test.signIn().fetchQuota(), quotas);
        QTRY_COMPARE(test.secrets.heldCalls(), 1);
        // The removal waits for its turn behind the refreshed token's save.
        test.signIn().signOut();
        test.destroy();
        test.secrets.releaseHeld();
        // Save and removal must run in the order they were asked for. The other way round, the
        // save would put the token back after the user had signed out. That the removal runs at
        // all shows that it doesn't depend on the sign-in still existing.
        QTRY_VERIFY(!test.stored());
        QCOMPARE(test.secrets.removeCount, 1);
        QTRY_COMPARE(quotas.size(), 1);
        QVERIFY(!quotas.first().ok());
    }

    void aLockedKeyringIsReadAgainLater() {
        GoogleWorld test;
        test.storeExpiring(3600);
        // The first world serves only to produce a valid keyring item. This second one gets a copy
        // and is locked before its sign-in is created, so its very first read meets the locked
        // keyring.
        GoogleWorld locked;
        locked.secrets.items = test.secrets.items;
        locked.secrets.keyring = FakeSecretStore::Keyring::locked;
        runTask(locked.signIn().loadStored());
        QVERIFY(!locked.signIn().connected());
        locked.secrets.keyring = FakeSecretStore::Keyring::open;
        QSignalSpy connected(&locked.signIn(), &AntigravityGoogle::connectedChanged);
        // A locked keyring must not be remembered as "nothing stored": this call has to read
        // again, where an answer kept from the first try would leave the user signed out.
        runTask(locked.signIn().loadStored());
        QVERIFY(locked.signIn().connected());
        QCOMPARE(connected.count(), 1);
    }
};

// Runs on a QCoreApplication, which gives sockets and QTRY checks their event loop without needing
// a display. The .moc include below is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestAntigravityGoogle)
#include "tst_antigravitygoogle.moc"
