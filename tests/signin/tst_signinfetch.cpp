/*
 * Runs usage fetches for the two sign-ins, claude and codex, against a scripted HTTP server, a
 * fake keyring and a clock that moves when a test advances it. Qt Test calls each `_data` slot for
 * its rows and then runs the slot of the same name once per row. A test builds its own
 * SignInWorld, stores a sign-in with a chosen time left, scripts the token and usage answers, and
 * fetches. It then checks the result, the number of requests per path, and what the keyring holds.
 * Handlers must be in place before the fetch that needs them.
 */
#include "SignInWorld.h"
#include "model/PlanTable.h"

#include <QTest>

// QTest::addColumn and QFETCH pass values through QVariant, so both types have to be declared as
// metatypes, at global scope and ahead of the first test that uses them as a column.
Q_DECLARE_METATYPE(FakeHttpServer::Response)
Q_DECLARE_METATYPE(FakeSecretStore::Keyring)

namespace {

using Response = FakeHttpServer::Response;

const QString kClaude = QStringLiteral("claude");
// Tests of this tool talk to the ChatGPT paths and expect "ChatGPT" or "chatgpt.com" in messages,
// which is why its rows are labelled "chatgpt" in many places.
const QString kCodex = QStringLiteral("codex");

// The cast gives a plain int because QCOMPARE wants the same type on both sides, and the tests
// compare with int literals. Requests are counted per path, so token and usage traffic can be
// checked apart.
int count(const SignInWorld& w, const QString& path) {
    return static_cast<int>(w.server.requests(path).size());
}

}  // namespace

// Usage fetches with the stored sign-ins: caching, waits, refreshes, and what happens when the
// sign-in changes under a fetch.
class TestSignInFetch : public QObject {
    Q_OBJECT

private slots:
    // `quietSeconds` is how long after the second request no third one may go out. The rows pin
    // the rule for Claude's Retry-After: 120 is raised to 300, 900 is used as it is, 86400 is cut
    // to 3600, and a missing header gives 600. ChatGPT's row sends 900 and still expects 300, so
    // its header has no effect on the wait.
    void waitsAfterSuccessAndRateLimits_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Response>("second");
        QTest::addColumn<int>("quietSeconds");
        const auto limited = [](const QByteArray& retryAfter) {
            Response response = Response::json("{}", 429);
            // An empty argument leaves the header out altogether, which is a different case from
            // sending it with an empty value.
            if (!retryAfter.isEmpty()) {
                response.headers.append(qMakePair(QByteArray("Retry-After"), retryAfter));
            }
            return response;
        };
        for (const QString& tool : {kClaude, kCodex}) {
            QTest::newRow(qPrintable(tool + ": success"))
                << tool << Response::json(SignInWorld::usage(tool, 50)) << 20;
        }
        QTest::newRow("claude: retry after 120") << kClaude << limited("120") << 300;
        QTest::newRow("claude: retry after 900") << kClaude << limited("900") << 900;
        QTest::newRow("claude: no retry after") << kClaude << limited("") << 600;
        // A date is a legal form of this header, but it is not a count of seconds, so the expected
        // wait is the same 600 as with no header.
        QTest::newRow("claude: retry after a date")
            << kClaude << limited("Wed, 21 Oct 2026 07:28:00 GMT") << 600;
        QTest::newRow("claude: retry after a day") << kClaude << limited("86400") << 3600;
        QTest::newRow("chatgpt: rate-limited") << kCodex << limited("900") << 300;
    }
    // The second request goes out at 20 s, and the wait is measured from there. For the 900 row, a
    // fetch at 919.5 s must be answered without a request and one at 920 s must send the third.
    // For a success the same two moments are 39.5 s and 40 s.
    void waitsAfterSuccessAndRateLimits() {
        QFETCH(QString, tool);
        QFETCH(Response, second);
        QFETCH(int, quietSeconds);
        SignInWorld w;
        const QString path = SignInWorld::usagePath(tool);
        // Ten hours of validity keep token refreshes out of this test: the longest row ends 3620 s
        // after the start, far from the expiry.
        w.storeExpiring(tool, 36000);
        w.server.on("GET", path, Response::json(SignInWorld::usage(tool)));
        const LimitsResult first = w.fetch(tool);
        QVERIFY(first.ok());
        QCOMPARE(first.bars[0].percent, 42.0);
        const QDateTime firstFetch = w.world.clock.now();

        w.server.on("GET", path, second);
        // Exactly 20 s is enough for the next request, so the end of the quiet time is inclusive.
        w.world.clock.advance(20);
        // Rate-limited or not, the caller gets bars and no error.
        LimitsResult result = w.fetch(tool);
        QVERIFY(result.ok());
        QCOMPARE(count(w, path), 2);
        const bool limited = second.status == 429;
        // The second answer carries 50 percent when it succeeds. A 429 brings no bars, so the 42
        // percent of the first fetch must come back, and the fetch time must stay that of the
        // first fetch so that old numbers are not shown as new.
        QCOMPARE(result.bars[0].percent, limited ? 42.0 : 50.0);
        QCOMPARE(*w.flow(tool).fetchedAt(), limited ? firstFetch : w.world.clock.now());

        // Half a second before the end the fetch still succeeds, from the bars already held, and
        // the request count stays at 2.
        w.world.clock.advance(quietSeconds - 0.5);
        QVERIFY(w.fetch(tool).ok());
        QCOMPARE(count(w, path), 2);
        w.world.clock.advance(0.5);
        w.fetch(tool);
        QCOMPARE(count(w, path), 3);
    }

    // The header asks for 10 s, yet Claude's text says 5 min: the 300 s minimum applies to the
    // message too. ChatGPT's text names no time.
    void aRateLimitWithoutBarsFailsAndAsksAgain_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("failure");
        QTest::newRow("claude") << kClaude << "Claude asked to wait \u2014 retrying in 5 min";
        QTest::newRow("chatgpt") << kCodex << "chatgpt.com asked to wait";
    }
    // With no earlier bars to fall back on, a 429 has to surface as an error. It is of kind
    // `other`, since being asked to wait says nothing about the sign-in.
    void aRateLimitWithoutBarsFailsAndAsksAgain() {
        QFETCH(QString, tool);
        QFETCH(QString, failure);
        SignInWorld w;
        w.storeExpiring(tool, 36000);
        Response limited = Response::json("{}", 429);
        limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("10")));
        w.server.on("GET", SignInWorld::usagePath(tool), limited);
        const LimitsResult result = w.fetch(tool);
        QVERIFY(!result.ok());
        QCOMPARE(result.error->text, failure);
        QCOMPARE(result.error->kind, ReadError::Kind::other);
        // The clock has not moved, yet this fetch must send a second request: the wait holds back
        // requests just when there are bars to show in the meantime.
        w.fetch(tool);
        QCOMPARE(count(w, SignInWorld::usagePath(tool)), 2);
    }

    // Claude's rows pin the margin between 59 s, which refreshes, and 61 s, which does not.
    // ChatGPT's rows leave it anywhere between 30 s and 90 s. A negative `expiresIn` stores a
    // token that has already run out.
    void refreshesBeforeExpiry_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("claude: 59 s left") << kClaude << 59.0 << true;
        QTest::newRow("claude: 61 s left") << kClaude << 61.0 << false;
        QTest::newRow("chatgpt: 30 s left") << kCodex << 30.0 << true;
        QTest::newRow("chatgpt: 90 s left") << kCodex << 90.0 << false;
        QTest::newRow("claude: expired") << kClaude << -600.0 << true;
    }
    void refreshesBeforeExpiry() {
        QFETCH(QString, tool);
        QFETCH(double, expiresIn);
        QFETCH(bool, refreshed);
        SignInWorld w;
        w.storeExpiring(tool, expiresIn);
        // The null QString stands for an answer without a refresh token, and 7200 is the lifetime
        // that the saved expiry is checked against below.
        w.server.on("POST", SignInWorld::tokenPath(tool),
                    Response::json(SignInWorld::tokens("fresh", QString(), 7200)));
        w.server.on("GET", SignInWorld::usagePath(tool), Response::json(SignInWorld::usage(tool)));
        QVERIFY(w.fetch(tool).ok());
        QCOMPARE(count(w, SignInWorld::tokenPath(tool)), refreshed ? 1 : 0);
        // Looking at the header of the usage request proves that the new token was used for this
        // very fetch and not merely saved for the next one.
        QCOMPARE(w.server.requests(SignInWorld::usagePath(tool))[0].header("authorization"),
                 refreshed ? QByteArray("Bearer fresh") : QByteArray("Bearer old-access"));
        // Without a refresh there is no token request, so reading element 0 of that list below
        // would be out of range.
        if (!refreshed) {
            return;
        }
        const auto fields = SignInWorld::fields(w.server.requests(SignInWorld::tokenPath(tool))[0]);
        QCOMPARE(fields["grant_type"], QStringLiteral("refresh_token"));
        QCOMPARE(fields["refresh_token"], QStringLiteral("old-refresh"));
        QVERIFY(fields.contains("client_id"));
        // The answer had no refresh token: the old one is kept, and saved with the new expiry.
        const auto stored = w.stored(tool);
        QCOMPARE(stored->access, QStringLiteral("fresh"));
        QCOMPARE(stored->refresh, QStringLiteral("old-refresh"));
        QCOMPARE(stored->expiry, w.world.clock.now().addSecs(7200));
        // The refresh must carry the account over into the newly saved sign-in, just like the old
        // refresh token.
        if (tool == kCodex) {
            QCOMPARE(stored->account, QStringLiteral("acct-1"));
        }
    }

    // Three outcomes are told apart. A 400 or 401 means the sign-in is refused, a 500 or a 200
    // without an access token is a failure that can be tried again, and the remaining rows succeed
    // and differ in how `expires_in` is read.
    void refreshAnswers_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("refused");     // the fetch says not logged in
        QTest::addColumn<QString>("failure");  // else this text, or success when empty
        QTest::addColumn<double>("lifetime");  // of a successful refresh
        for (const QString& tool : {kClaude, kCodex}) {
            const QString name = tool == kClaude ? "Claude" : "ChatGPT";
            // The lifetime in seconds that is expected whenever the answer gives no usable one:
            // text, zero, a negative number or a number far too large.
            const double usual = tool == kClaude ? 28800 : 3600;
            // Adds the row with its tool already filled in and returns it, so each call streams
            // just the remaining four columns, in the order they were declared.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(tool + ": " + what)) << tool;
            };
            row("400") << Response::json("{}", 400) << true << "" << 0.0;
            row("401") << Response::json("{}", 401) << true << "" << 0.0;
            row("500") << Response::json("{}", 500) << false
                       << name + " couldn't complete sign-in (500). Try again." << 0.0;
            row("no access token") << Response::json(R"({"refresh_token":"r"})") << false
                                   << name + " couldn't complete sign-in (200). Try again." << 0.0;
            // For Claude the expected lifetime is 28800 and not 3600, which shows that a number
            // sent as text is not converted.
            row("expires_in text")
                << Response::json(SignInWorld::tokens("a", "r", "3600")) << false << "" << usual;
            row("expires_in zero")
                << Response::json(SignInWorld::tokens("a", "r", 0)) << false << "" << usual;
            row("expires_in negative")
                << Response::json(SignInWorld::tokens("a", "r", -5)) << false << "" << usual;
            row("expires_in huge")
                << Response::json(SignInWorld::tokens("a", "r", 1e300)) << false << "" << usual;
            // Fractions are kept: 90.5 s becomes 90500 ms in the expiry check at the end of the
            // test.
            row("expires_in fraction")
                << Response::json(SignInWorld::tokens("a", "r", 90.5)) << false << "" << 90.5;
        }
    }
    void refreshAnswers() {
        QFETCH(QString, tool);
        QFETCH(Response, answer);
        QFETCH(bool, refused);
        QFETCH(QString, failure);
        QFETCH(double, lifetime);
        SignInWorld w;
        // Ten seconds left is inside the refresh margin of both tools, so the fetch has to go
        // through the token path first. The returned sign-in is kept to compare with the keyring
        // afterwards.
        const OAuthLogin before = w.storeExpiring(tool, 10);
        w.server.on("POST", SignInWorld::tokenPath(tool), answer);
        w.server.on("GET", SignInWorld::usagePath(tool), Response::json(SignInWorld::usage(tool)));
        const LimitsResult result = w.fetch(tool);
        if (refused || !failure.isEmpty()) {
            QVERIFY(!result.ok());
            QCOMPARE(result.error->kind,
                     refused ? ReadError::Kind::notLoggedIn : ReadError::Kind::other);
            if (!refused) {
                QCOMPARE(result.error->text, failure);
            }
            // A failed refresh leaves the keyring as it was, even when the server refused the
            // token, and no usage request follows with the old one.
            QCOMPARE(w.stored(tool), before);
            QCOMPARE(count(w, SignInWorld::usagePath(tool)), 0);
            return;
        }
        QVERIFY(result.ok());
        // The comparison is in milliseconds because whole seconds would lose the half second of
        // the fraction row. It is exact, since the fake clock has not moved since the refresh.
        QCOMPARE(w.stored(tool)->expiry, w.world.clock.now().addMSecs(qint64(lifetime * 1000)));
    }

    void chatgptRefreshesOnceWhenUsageIsRefused_data() {
        QTest::addColumn<int>("secondStatus");
        QTest::newRow("then accepted") << 200;
        QTest::newRow("refused again") << 403;
    }
    // The stored token has an hour left, so the one refresh seen here is caused by the 401 and not
    // by the expiry. The order is usage with the old token, refresh, then usage with the new one:
    // two usage requests and one token request. A second refusal must end the fetch as not logged
    // in and must not start another refresh.
    void chatgptRefreshesOnceWhenUsageIsRefused() {
        QFETCH(int, secondStatus);
        SignInWorld w;
        w.storeExpiring(kCodex, 3600);
        w.server.on("POST", "/oauth/token", Response::json(SignInWorld::tokens("fresh")));
        w.server.on("GET", "/backend-api/wham/usage", [&](const FakeHttpServer::Request& request) {
            if (request.header("authorization") == "Bearer old-access") {
                return Response::json("{}", 401);
            }
            // The body is valid usage even with status 403, so the failure in that row can come
            // from the status alone.
            return Response::json(SignInWorld::usage(kCodex), secondStatus);
        });
        const LimitsResult result = w.fetch(kCodex);
        QCOMPARE(count(w, "/oauth/token"), 1);
        QCOMPARE(count(w, "/backend-api/wham/usage"), 2);
        QCOMPARE(result.ok(), secondStatus == 200);
        if (!result.ok()) {
            QCOMPARE(result.error->kind, ReadError::Kind::notLoggedIn);
        }
        // Claude takes a refused usage request as the end of the sign-in, without a refresh.
        w.storeExpiring(kClaude, 3600);
        w.server.on("GET", "/api/oauth/usage", Response::json("{}", 401));
        QCOMPARE(w.fetch(kClaude).error->kind, ReadError::Kind::notLoggedIn);
        QCOMPARE(count(w, "/v1/oauth/token"), 0);
    }

    void overlappingFetchesShareOneRefresh() {
        SignInWorld w;
        w.storeExpiring(kClaude, 10);
        w.server.on("POST", "/v1/oauth/token", Response::json(SignInWorld::tokens("fresh")));
        w.server.on("GET", "/api/oauth/usage", Response::json(SignInWorld::usage(kClaude)));
        // The store stops waiting after 25 s and may start again while the first still runs.
        QCoro::Task<LimitsResult> first = w.signIns.fetchClaudeLoginLimits();
        // A QCoro task starts running when it is called, so the first fetch is already waiting for
        // its refresh when this one begins. Both must end with equal bars from one token request
        // and one usage request.
        QCoro::Task<LimitsResult> second = w.signIns.fetchClaudeLoginLimits();
        const LimitsResult a = runTask(std::move(first));
        const LimitsResult b = runTask(std::move(second));
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(a.bars, b.bars);
        QCOMPARE(count(w, "/v1/oauth/token"), 1);
        QCOMPARE(count(w, "/api/oauth/usage"), 1);
    }

    void aSignOutDuringAFetchWins_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("during");  // which request the sign-out interrupts
        QTest::newRow("claude refresh") << kClaude << "token";
        QTest::newRow("chatgpt refresh") << kCodex << "token";
        QTest::newRow("claude usage") << kClaude << "usage";
    }
    // The sign-out is called from inside the server's handler, which places it after the request
    // was sent and before its answer arrives. Ten seconds left makes the fetch do a refresh first,
    // so a "usage" row signs out after a refresh that went through.
    void aSignOutDuringAFetchWins() {
        QFETCH(QString, tool);
        QFETCH(QString, during);
        SignInWorld w;
        w.storeExpiring(tool, 10);
        const auto signOut = [&] {
            tool == kClaude ? w.signIns.signOutClaudeLogin() : w.signIns.signOutCodexLogin();
        };
        // The answer after a sign-out is still a valid token. If the fetch saved it without
        // looking at the sign-out, the keyring would hold a sign-in again.
        w.server.on("POST", SignInWorld::tokenPath(tool), [&](const FakeHttpServer::Request&) {
            if (during == "token") {
                signOut();
            }
            return Response::json(SignInWorld::tokens("fresh"));
        });
        w.server.on("GET", SignInWorld::usagePath(tool), [&](const FakeHttpServer::Request&) {
            if (during == "usage") {
                signOut();
            }
            return Response::json(SignInWorld::usage(tool));
        });
        // The result is not checked, because the point is the state left behind: no item in the
        // keyring, no sign-in in memory and no fetch time.
        w.fetch(tool);
        // The sign-out's removal takes its turn among the keyring writes: once it is done, so is
        // every write asked for before it.
        QTRY_COMPARE(w.secrets.removeCount, 1);
        QVERIFY(!w.stored(tool));
        QVERIFY(!(tool == kClaude ? w.signIns.hasClaudeLogin() : w.signIns.hasCodexLogin()));
        QVERIFY(!w.flow(tool).fetchedAt());
    }

    void aSignInDuringAFetchIsKept() {
        SignInWorld w;
        w.storeExpiring(kCodex, 10);
        bool signedInMeanwhile = false;
        // This handler answers two kinds of request on the same path: the refresh of the old
        // sign-in gets "refreshed-old", while the code exchange of the new sign-in gets
        // "brand-new". They are told apart by `grant_type`.
        w.server.on("POST", "/oauth/token", [&](const FakeHttpServer::Request& request) {
            const auto fields = SignInWorld::fields(request);
            if (fields["grant_type"] == "refresh_token" && !signedInMeanwhile) {
                // The user finishes a new sign-in while the refresh is under way.
                signedInMeanwhile = true;
                // The sign-in sends its own token request, so the handler is entered again while
                // this call is still open. The flag is set beforehand so that a further refresh
                // request could not start another sign-in from here.
                const bool done = w.signIn(kCodex);
                // QVERIFY fails a test with a plain `return;` by default, which does not compile
                // in a lambda that returns a Response, hence the assertion.
                Q_ASSERT(done);
                return Response::json(SignInWorld::tokens("refreshed-old"));
            }
            return Response::json(SignInWorld::tokens("brand-new"));
        });
        w.server.on("GET", "/backend-api/wham/usage", Response::json(SignInWorld::usage(kCodex)));
        w.fetch(kCodex);
        // The fetch ends after its refresh has had its turn at the keyring, and the sign-in saved
        // before it completed; what is left is letting go of the answers.
        QTRY_VERIFY(w.world.answersTakenIn());
        QVERIFY(signedInMeanwhile);
        QCOMPARE(w.completions, 1);
        // The old refresh is answered after the new sign-in was finished, and its token must not
        // overwrite the newer one.
        QCOMPARE(w.stored(kCodex)->access, QStringLiteral("brand-new"));
        // One second past the 20 s quiet time, so the next fetch has to send a request. Clearing
        // the list then makes element 0 that request.
        w.world.clock.advance(21);
        w.server.clearRequests();
        QVERIFY(w.fetch(kCodex).ok());
        QCOMPARE(w.server.requests("/backend-api/wham/usage")[0].header("authorization"),
                 QByteArray("Bearer brand-new"));
    }

    // The server hands out a new refresh token while the keyring rejects writes. The fetch must
    // still succeed with the token held in memory, and a later fetch must save it. The token count
    // of 1 at the end shows that the save is repeated without a second refresh.
    void aFailedSaveIsRetried() {
        SignInWorld w;
        w.storeExpiring(kClaude, 10);
        w.server.on("POST", "/v1/oauth/token",
                    Response::json(SignInWorld::tokens("fresh", "rotated")));
        w.server.on("GET", "/api/oauth/usage", Response::json(SignInWorld::usage(kClaude)));
        w.secrets.failWrites = true;
        QVERIFY(w.fetch(kClaude).ok());
        QCOMPARE(w.stored(kClaude)->refresh, QStringLiteral("old-refresh"));
        w.secrets.failWrites = false;
        // Thirty seconds is past the 20 s quiet time after the first success, so this is a full
        // fetch and not one answered from held bars.
        w.world.clock.advance(30);
        QVERIFY(w.fetch(kClaude).ok());
        QCOMPARE(w.stored(kClaude)->refresh, QStringLiteral("rotated"));
        QCOMPARE(count(w, "/v1/oauth/token"), 1);
    }

    // An open keyring without the item is a final answer, so it is not read again. A locked or
    // absent keyring says nothing about the item, so the tool counts as not signed in for now and
    // the next load has to read again.
    void onlyAMissingItemIsSignedOut_data() {
        QTest::addColumn<FakeSecretStore::Keyring>("keyring");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("stored") << FakeSecretStore::Keyring::open << true << true << false;
        QTest::newRow("no item") << FakeSecretStore::Keyring::open << false << false << false;
        QTest::newRow("locked") << FakeSecretStore::Keyring::locked << true << false << true;
        QTest::newRow("not running") << FakeSecretStore::Keyring::absent << true << false << true;
    }
    void onlyAMissingItemIsSignedOut() {
        QFETCH(FakeSecretStore::Keyring, keyring);
        QFETCH(bool, stored);
        QFETCH(bool, signedIn);
        QFETCH(bool, readAgain);
        SignInWorld w;
        if (stored) {
            // The item goes in before the keyring changes state, so in the "locked" and "not
            // running" rows it exists but cannot be read.
            w.store(kClaude, OAuthLogin{"a", "r", w.world.clock.now().addSecs(3600), {}, {}});
        }
        w.secrets.keyring = keyring;
        runTask(w.signIns.loadStoredLogins());
        QCOMPARE(w.signIns.hasClaudeLogin(), signedIn);
        // Loading at this point must not use the `mayAsk` mode for any read, whatever state the
        // keyring is in.
        QVERIFY(!w.secrets.reads.contains(SecretStore::Unlock::mayAsk));
        const int reads = w.secrets.readCount;
        w.secrets.keyring = FakeSecretStore::Keyring::open;
        // With the keyring open, the second load finds a stored item that the first could not
        // reach. `readAgain` is compared with whether the read count grew, so the rows with a
        // final answer must not touch the keyring here.
        runTask(w.signIns.loadStoredLogins());
        QCOMPARE(w.secrets.readCount > reads, readAgain);
        QCOMPARE(w.signIns.hasClaudeLogin(), stored);
        // A read that failed must not lead to the item being deleted.
        QCOMPARE(w.secrets.removeCount, 0);
    }

    // Memory is cleared at once, while the removal from the keyring finishes later, which is why
    // the first two checks are immediate and the one on the stored item waits. After that, loading
    // must rely on the known sign-out and leave the read count alone.
    void signOutForgetsWithoutReadingAgain() {
        SignInWorld w;
        w.storeExpiring(kCodex, 3600);
        w.server.on("GET", "/backend-api/wham/usage", Response::json(SignInWorld::usage(kCodex)));
        QVERIFY(w.fetch(kCodex).ok());
        QVERIFY(w.signIns.codexLoginFetchedAt());
        const int reads = w.secrets.readCount;
        w.signIns.signOutCodexLogin();
        QVERIFY(!w.signIns.hasCodexLogin());
        QVERIFY(!w.signIns.codexLoginFetchedAt());
        QTRY_VERIFY(!w.stored(kCodex));
        runTask(w.signIns.loadStoredLogins());
        QCOMPARE(w.secrets.readCount, reads);
        QCOMPARE(w.fetch(kCodex).error->kind, ReadError::Kind::notLoggedIn);
    }

    void chatgptUsageAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<double>>("percents");
        QTest::addColumn<QList<qint64>>("resets");  // seconds after the epoch, -1 for none
        QTest::addColumn<QString>("plan");
        // Integer division drops any part of a minute, so this is a whole minute and the rounding
        // rows can add 29 or 30 s to it.
        const qint64 minute = 1'800'000'000 / 60 * 60;
        // Percentages are held to 0 through 100: 130 becomes 100 and -5 becomes 0. The answer
        // names no plan, so the stored one is expected.
        QTest::newRow("clamped") << QByteArray(
                                        R"({"rate_limit":{"primary_window":{"used_percent":130},)"
                                        R"("secondary_window":{"used_percent":-5}}})")
                                 << QStringList{"primary", "secondary"} << QList<double>{100, 0}
                                 << QList<qint64>{-1, -1} << "Plus";
        // A window without `used_percent` gives no bar, and the other window is still read. The
        // plan in the answer wins over the stored one.
        QTest::newRow("only secondary")
            << QByteArray(R"({"plan_type":"pro","rate_limit":{"primary_window":{"x":1},)"
                          R"("secondary_window":{"used_percent":7}}})")
            << QStringList{"secondary"} << QList<double>{7} << QList<qint64>{-1} << "Pro";
        // Reset times are rounded to the nearest minute, with 30 s going up to minute + 60 and 29
        // s going down to minute. `reset_after_seconds` is ignored when `reset_at` is there.
        QTest::newRow("reset_at wins, rounded up at 30 s")
            << QStringLiteral(R"({"rate_limit":{"primary_window":{"used_percent":1,)"
                              R"("reset_at":%1,"reset_after_seconds":5}}})")
                   .arg(minute + 30)
                   .toUtf8()
            << QStringList{"primary"} << QList<double>{1} << QList<qint64>{minute + 60} << "Plus";
        QTest::newRow("rounded down at 29 s")
            << QStringLiteral(
                   R"({"rate_limit":{"primary_window":{"used_percent":1,"reset_at":%1}}})")
                   .arg(minute + 29)
                   .toUtf8()
            << QStringList{"primary"} << QList<double>{1} << QList<qint64>{minute} << "Plus";
        // The percentage is clamped to 100 as usual, but a time too large to represent is dropped
        // and the bar is kept without a reset.
        QTest::newRow("huge numbers")
            << QByteArray(R"({"rate_limit":{"primary_window":{"used_percent":1e308,)"
                          R"("reset_at":1e300}}})")
            << QStringList{"primary"} << QList<double>{100} << QList<qint64>{-1} << "Plus";
    }
    void chatgptUsageAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        QFETCH(QList<double>, percents);
        QFETCH(QList<qint64>, resets);
        QFETCH(QString, plan);
        SignInWorld w;
        w.storeExpiring(kCodex, 3600);  // its plan is "plus"
        w.server.on("GET", "/backend-api/wham/usage", Response::json(answer));
        const LimitsResult result = w.fetch(kCodex);
        QVERIFY(result.ok());
        // The sizes are compared first because a failed QCOMPARE leaves the test, which keeps the
        // indexing below within both lists.
        QCOMPARE(result.bars.size(), ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            QCOMPARE(result.bars[i].id, ids[i]);
            QCOMPARE(result.bars[i].percent, percents[i]);
            QCOMPARE(result.bars[i].resetsAt.has_value(), resets[i] >= 0);
            if (resets[i] >= 0) {
                QCOMPARE(result.bars[i].resetsAt->toSecsSinceEpoch(), resets[i]);
            }
        }
        QCOMPARE(planDisplayName(result.plan.value_or(QString())), plan);
    }
};

// Starts a QCoreApplication without any GUI. Its event loop is what the waiting QTRY checks run
// on.
QTEST_GUILESS_MAIN(TestSignInFetch)
#include "tst_signinfetch.moc"
