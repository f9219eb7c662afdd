/*
 * Drives the browser sign-ins against a fake server, keyring, browser and clock, and checks what
 * the user, the server and the keyring get to see. A sign-in opens an authorize address, takes the
 * redirect on a local listener, exchanges the code, reads usage with the new token and saves the
 * login; the tests let that path finish, break it at one step, or destroy the sign-in in the
 * middle of it. Each test function builds its own SignInWorld, so no login, alert or port carries
 * over between rows. Tests of destruction use a sign-in or dispatcher of their own, since the one
 * inside SignInWorld lives as long as the world does.
 */
#include "SignInWorld.h"
#include "signin/Pkce.h"

#include <QTcpServer>
#include <QTest>

// Lets a canned server answer be a column in a QTest data table. The macro has to stand outside
// any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

using Response = FakeHttpServer::Response;

const QString kClaude = QStringLiteral("claude");
const QString kCodex = QStringLiteral("codex");

// The pairs keep the order they have in the address, so a comparison of their names also checks
// the order in which they were written.
QList<QPair<QString, QString>> queryItems(const QUrl& url) {
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// A Claude sign-in of the test's own, which the test can drop as quitting the application does.
std::unique_ptr<ClaudeSignIn> ownClaudeSignIn(SignInWorld& w) {
    // It shares the keyring, browser and alert of w, so checks on w see what this sign-in does.
    // The final 0 is the port setting, and tests ask the listener for the port it really got.
    return std::make_unique<ClaudeSignIn>(
        BrowserSignIn::Context{*w.world.env, w.secrets, w.workspace, w.alert, w.downloaded},
        SignInWorld::testSettings().claudeClientId, 0);
}

// Dispatchers of the test's own, likewise.
std::unique_ptr<SignInDispatcher> ownSignIns(SignInWorld& w) {
    // Tests that use this dispatcher only load stored logins, so the callback is a stub that
    // answers false and drops the completion it is given.
    return std::make_unique<SignInDispatcher>(
        BrowserSignIn::Context{*w.world.env, w.secrets, w.workspace, w.alert, w.downloaded},
        [](const QString&, std::function<void()>) { return false; }, SignInWorld::testSettings());
}

// A Claude login in the keyring that needs no refresh.
void storeFreshClaudeLogin(SignInWorld& w) {
    // The expiry is reckoned on the fake clock. An hour ahead is far enough for a fetch to use the
    // login as it is, whereas 30 seconds ahead, used further down, makes it refresh first.
    w.store(kClaude, OAuthLogin{"access", "refresh", w.world.clock.now().addSecs(3600),
                                std::nullopt, std::nullopt});
}

// Rows for a test that drops a sign-in of its own, or a dispatcher with its sign-ins.
void signInOrDispatcherRows() {
    QTest::addColumn<bool>("throughDispatcher");
    QTest::newRow("sign-in") << false;
    QTest::newRow("dispatcher") << true;
}

// Waits for a fetch without holding it up: `into` gets its result whenever it comes.
QCoro::Task<> collect(QCoro::Task<LimitsResult> fetch, QList<LimitsResult>& into) {
    // A QCoro task starts running when it is called and goes on when the returned task is dropped,
    // which is why callers can ignore the result. `into` is held by reference and must outlive the
    // fetch.
    into.append(co_await std::move(fetch));
}

// Counts in `finished` when `task` has ended.
QCoro::Task<> count(QCoro::Task<> task, int& finished) {
    // The count goes up only after the awaited task has ended, so a caller that is never resumed
    // shows as a number that stays too low. `finished` must outlive the coroutine.
    co_await std::move(task);
    ++finished;
}

// Stands in the pendingAt column where other rows have a request path. Paths begin with a slash,
// so the two can't be confused.
const QString kKeyring = QStringLiteral("keyring");

}  // namespace

// The Claude and ChatGPT browser sign-ins from the start to the stored login, and each way
// they can fail.
class TestBrowserSignIn : public QObject {
    Q_OBJECT

private slots:
    // Both lists of names must be in alphabetical order: the authorize names are compared in the
    // order of the address, and the token names with the keys of a QMap, which come sorted.
    void signsInEndToEnd_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("authorizeBase");
        QTest::addColumn<QStringList>("authorizeNames");
        QTest::addColumn<QStringList>("tokenNames");
        QTest::newRow("claude")
            << kClaude << "/oauth/authorize"
            << QStringList{"client_id",    "code_challenge", "code_challenge_method",
                           "redirect_uri", "response_type",  "scope",
                           "state"}
            << QStringList{"client_id",  "code",         "code_verifier",
                           "grant_type", "redirect_uri", "state"};
        // Compared with Claude, the authorize address has two more parameters, and the token
        // request doesn't repeat the state.
        QTest::newRow("chatgpt") << kCodex << "/oauth/authorize"
                                 << QStringList{"client_id",
                                                "code_challenge",
                                                "code_challenge_method",
                                                "codex_cli_simplified_flow",
                                                "id_token_add_organizations",
                                                "redirect_uri",
                                                "response_type",
                                                "scope",
                                                "state"}
                                 << QStringList{"client_id", "code", "code_verifier", "grant_type",
                                                "redirect_uri"};
    }
    void signsInEndToEnd() {
        QFETCH(QString, tool);
        QFETCH(QString, authorizeBase);
        QFETCH(QStringList, authorizeNames);
        QFETCH(QStringList, tokenNames);
        SignInWorld w;
        // The answers must be in place before the redirect arrives, because the sign-in goes on to
        // the token and usage requests by itself.
        w.server.on("POST", SignInWorld::tokenPath(tool),
                    Response::json(SignInWorld::tokens("new-access")));
        w.server.on("GET", SignInWorld::usagePath(tool), Response::json(SignInWorld::usage(tool)));

        const QUrl authorize = w.start(tool);
        QCOMPARE(authorize.path(), authorizeBase);
        QCOMPARE(authorize.port(), w.server.port());
        const auto items = queryItems(authorize);
        QStringList names;
        for (const auto& item : items) {
            names.append(item.first);
        }
        QCOMPARE(names, authorizeNames);
        const QUrlQuery query(authorize);
        // The redirect address is built from the port the listener really has, since the browser
        // could not come back otherwise. Only the path differs between the tools.
        const QString redirectUri = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        QCOMPARE(redirectUri, QStringLiteral("http://localhost:%1%2")
                                  .arg(w.flow(tool).listener().port())
                                  .arg(tool == kClaude ? "/callback" : "/auth/callback"));
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(query.queryItemValue("state").size(), 43);
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
                 tool == kClaude ? QStringLiteral("user:profile")
                                 : QStringLiteral("openid profile email offline_access"));
        // The checks above decode the address first and can't tell how it was escaped. This one
        // looks at the encoded form, where the colon and slashes of the redirect address have to
        // stay as they are.
        QVERIFY(authorize.toString(QUrl::FullyEncoded).contains("redirect_uri=http://localhost:"));
        // Opening the browser is not yet success: the completion may run only once the whole path
        // has ended.
        QCOMPARE(w.completions, 0);

        // The {state} in the query is a placeholder for the state of the authorize address. Rows
        // that want a mismatch write a fixed value instead.
        QVERIFY(w.redirect(tool, authorize, "code=the-code&state={state}")
                    .contains("You're signed in"));
        QVERIFY(w.settle());
        QCOMPARE(w.completions, 1);
        QVERIFY(w.alert.shown.isEmpty());
        QCOMPARE(w.alert.raised, 1);

        const auto tokenRequests = w.server.requests(SignInWorld::tokenPath(tool));
        QCOMPARE(tokenRequests.size(), 1);
        const QMap<QString, QString> fields = SignInWorld::fields(tokenRequests[0]);
        QCOMPARE(fields.keys(), tokenNames);
        QCOMPARE(fields["grant_type"], QStringLiteral("authorization_code"));
        QCOMPARE(fields["code"], QStringLiteral("the-code"));
        // OAuth requires the token request to name the same redirect address as the authorize
        // request, so a port or path that changed in between would get the code refused.
        QCOMPARE(fields["redirect_uri"], redirectUri);
        QCOMPARE(fields["client_id"], query.queryItemValue("client_id"));
        // Ties the two requests together as PKCE does: the authorize address carried only the
        // challenge, and the verifier sent later has to hash to it.
        QCOMPARE(Pkce::codeChallenge(fields["code_verifier"]),
                 query.queryItemValue("code_challenge"));
        // The two token endpoints take different body formats, JSON for Claude and a form for
        // ChatGPT. SignInWorld::fields() reads either, so the header has to be checked on its own.
        QCOMPARE(tokenRequests[0].header("content-type"),
                 tool == kClaude ? QByteArray("application/json")
                                 : QByteArray("application/x-www-form-urlencoded"));

        // The sign-in has read usage once by itself, with the token it was just given and before
        // any fetch by the test.
        const auto usageRequests = w.server.requests(SignInWorld::usagePath(tool));
        QCOMPARE(usageRequests.size(), 1);
        QCOMPARE(usageRequests[0].header("authorization"), QByteArray("Bearer new-access"));
        if (tool == kClaude) {
            QCOMPARE(usageRequests[0].header("anthropic-beta"), QByteArray("oauth-2025-04-20"));
        } else {
            // The account id goes out as a header for ChatGPT only, and the same id is expected in
            // the stored login below.
            QCOMPARE(usageRequests[0].header("chatgpt-account-id"), QByteArray("acct-1"));
        }

        const auto stored = w.stored(tool);
        QVERIFY(stored);
        QCOMPARE(stored->access, QStringLiteral("new-access"));
        QCOMPARE(stored->refresh, QStringLiteral("new-refresh"));
        // Both sides use the fake clock, so the expiry can be compared exactly.
        QCOMPARE(stored->expiry, w.world.clock.now().addSecs(3000));
        QCOMPARE(stored->account,
                 tool == kClaude ? std::nullopt : std::optional<QString>("acct-1"));
        QCOMPARE(stored->plan, tool == kClaude ? std::nullopt : std::optional<QString>("pro"));
        QVERIFY(tool == kClaude ? w.signIns.hasClaudeLogin() : w.signIns.hasCodexLogin());

        // The next fetch asks at once, with the new login.
        QVERIFY(w.fetch(tool).ok());
        // One request came from the sign-in and one from this fetch, so the fetch was not answered
        // from the bars that the sign-in had read.
        QCOMPARE(w.server.requests(SignInWorld::usagePath(tool)).size(), 2);
    }

    // The token and usage columns are the answers given to the new sign-in, not to the earlier one
    // that the test sets up first. A row sets only one thing wrong, so the expected text shows
    // which check caught it.
    void failuresReachTheAlert_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("redirectQuery");
        QTest::addColumn<Response>("token");
        QTest::addColumn<Response>("usage");
        QTest::addColumn<bool>("keyringRefuses");
        QTest::addColumn<QString>("failure");

        const Response goodToken = Response::json(SignInWorld::tokens("new-access"));
        const QString code = QStringLiteral("code=c&state={state}");
        for (const QString& tool : {kClaude, kCodex}) {
            const Response goodUsage = Response::json(SignInWorld::usage(tool));
            const QString name =
                tool == kClaude ? QStringLiteral("Claude") : QStringLiteral("ChatGPT");
            // The placeholder takes the HTTP status of the token answer: a 401 for Claude gives
            // "Claude couldn't complete sign-in (401). Try again."
            const QString cantComplete =
                name + QStringLiteral(" couldn't complete sign-in (%1). Try again.");
            // Starts a row named after the tool and fills its first column, so what follows has to
            // supply the other five in order: redirect query, token answer, usage answer, keyring
            // flag and failure text.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(tool + ": " + what)) << tool;
            };
            row("state mismatch") << "code=c&state=nope" << goodToken << goodUsage << false
                                  << "Sign-in didn't match. Try again.";
            // The description from the redirect is shown to the user after percent-decoding, so
            // "You%20said%20no" reads "You said no". The state has to be right for this, as a
            // wrong one gives the mismatch text.
            row("redirect error")
                << "error=access_denied&error_description=You%20said%20no&state={state}"
                << goodToken << goodUsage << false << "You said no";
            // A redirect with the right state but neither a code nor an error is taken as a
            // cancelled sign-in.
            row("cancelled") << "state={state}" << goodToken << goodUsage << false
                             << "Sign-in was cancelled.";
            row("token refused") << code << Response::json("{}", 401) << goodUsage << false
                                 << cantComplete.arg(401);
            row("token server error")
                << code << Response::json("{}", 500) << goodUsage << false << cantComplete.arg(500);
            // The request itself succeeded here, hence 200 in the text, but a login without a
            // refresh token can't be renewed and is refused. The next rows do the same with other
            // unusable bodies.
            row("no refresh token") << code << Response::json(SignInWorld::tokens("a", QString()))
                                    << goodUsage << false << cantComplete.arg(200);
            row("empty refresh token") << code << Response::json(SignInWorld::tokens("a", ""))
                                       << goodUsage << false << cantComplete.arg(200);
            row("empty access token") << code << Response::json(SignInWorld::tokens(""))
                                      << goodUsage << false << cantComplete.arg(200);
            // The access token is later sent in an authorization header, where a line break would
            // start a header of its own, so a token with control characters is refused as a whole.
            row("control character in token")
                << code << Response::json(SignInWorld::tokens("a\r\nX-Evil: 1")) << goodUsage
                << false << cantComplete.arg(200);
            row("token answer is a list")
                << code << Response::json("[1]") << goodUsage << false << cantComplete.arg(200);
            // Token and usage are both good here, and still the sign-in fails: it counts as done
            // only when the login has been saved.
            row("keyring refuses")
                << code << goodToken << goodUsage << true << "Couldn't securely save the login.";
            // From here on the code exchange works and the usage request fails. The sign-in then
            // shows the same kind of text as a reader would, worded differently for each tool.
            row("usage server error")
                << code << goodToken << Response::json("{}", 500) << false
                << (tool == kClaude ? QStringLiteral("Server error 500")
                                    : QStringLiteral("chatgpt.com error 500"));
            row("usage refused") << code << goodToken << Response::json("{}", 401) << false
                                 << (tool == kClaude
                                         ? QStringLiteral("Not logged in to claude.ai")
                                         : QStringLiteral("Not logged in to chatgpt.com"));
            row("usage rate-limited")
                << code << goodToken << Response::json("{}", 429) << false
                << (tool == kClaude
                        ? QStringLiteral("Claude asked to wait \u2014 retrying in 10 min")
                        : QStringLiteral("chatgpt.com asked to wait"));
        }
        // These rows stand outside the loop because the tools word the same fault differently:
        // Claude reports that the data can't be read, ChatGPT gives the status as for other bad
        // token answers. No usage answer is needed, as the sign-in ends at the token.
        QTest::newRow("claude: token not json")
            << kClaude << "code=c&state={state}" << Response::html("<html>") << Response() << false
            << "The data couldn't be read because it isn't in the correct format.";
        // Valid JSON with status 200 is not enough; an answer that yields no bars fails the
        // sign-in too.
        QTest::newRow("claude: usage without bars")
            << kClaude << "code=c&state={state}" << goodToken << Response::json(R"({"x":{}})")
            << false << "Unexpected response";
        QTest::newRow("chatgpt: token not json")
            << kCodex << "code=c&state={state}" << Response::html("<html>") << Response() << false
            << "ChatGPT couldn't complete sign-in (200). Try again.";
        QTest::newRow("chatgpt: usage without windows")
            << kCodex << "code=c&state={state}" << goodToken
            << Response::json(R"({"plan_type":"x"})") << false
            << "The website changed \u2014 we're on it. Numbers return after an app update.";
    }
    void failuresReachTheAlert() {
        QFETCH(QString, tool);
        QFETCH(QString, redirectQuery);
        QFETCH(Response, token);
        QFETCH(Response, usage);
        QFETCH(bool, keyringRefuses);
        QFETCH(QString, failure);

        SignInWorld w;
        // An earlier sign-in, with bars fetched: a failed new one must leave both alone.
        const OAuthLogin earlier = w.storeExpiring(tool, 3600);
        w.server.on("GET", SignInWorld::usagePath(tool), Response::json(SignInWorld::usage(tool)));
        QVERIFY(w.fetch(tool).ok());
        // These calls replace the good usage answer that the earlier fetch needed, so they have to
        // come after that fetch.
        w.server.on("POST", SignInWorld::tokenPath(tool), token);
        w.server.on("GET", SignInWorld::usagePath(tool), usage);
        // Set only now, when the earlier login is already in the keyring, so the refusal meets
        // just the new sign-in's write.
        w.secrets.failWrites = keyringRefuses;

        const QUrl authorize = w.start(tool);
        w.redirect(tool, authorize, redirectQuery);
        QVERIFY(w.settle());
        // A failure must not run the completion by itself. It travels with the alert instead, for
        // the user to choose.
        QCOMPARE(w.completions, 0);
        QCOMPARE(w.alert.shown.size(), 1);
        QCOMPARE(w.alert.shown[0].failure, failure);
        QCOMPARE(w.alert.shown[0].toolId, tool);
        QVERIFY(w.alert.shown[0].completion);
        // Holds for the rows where the new tokens were good and a later step failed, too: nothing
        // of the new login may remain in the keyring.
        QCOMPARE(w.stored(tool), earlier);
        QVERIFY(tool == kClaude ? w.signIns.hasClaudeLogin() : w.signIns.hasCodexLogin());

        // "Use In-App Window" hands on the same completion.
        w.alert.shown[0].completion();
        QCOMPARE(w.completions, 1);
    }

    // Texts with %1 get the number of the occupied port in the test, since it is known only at run
    // time.
    void startFailures_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("failure");
        const QString noBrowser = QStringLiteral(
            "Couldn't open a web browser for the sign-in. Set a default browser and try again.");
        QTest::newRow("claude: no browser") << kClaude << "no browser" << noBrowser;
        QTest::newRow("chatgpt: no browser") << kCodex << "no browser" << noBrowser;
        // The desktop's opener started, then found no browser.
        QTest::newRow("claude: no browser after all") << kClaude << "no browser later" << noBrowser;
        QTest::newRow("chatgpt: no browser after all") << kCodex << "no browser later" << noBrowser;
        QTest::newRow("claude: port taken")
            << kClaude << "port taken"
            << "Couldn't start Claude sign-in: another program is using port %1 on this computer. "
               "Close the program that signs in there, or finish its sign-in, then try again.";
        QTest::newRow("chatgpt: port taken")
            << kCodex << "port taken"
            << "Couldn't start ChatGPT sign-in: another program is using port %1 on this "
               "computer. If the Codex app is signing in right now, finish that first; otherwise "
               "close the program that uses the port. Then try again.";
    }
    void startFailures() {
        QFETCH(QString, tool);
        QFETCH(QString, problem);
        QFETCH(QString, failure);
        // Occupies a port picked by the system for the whole test, so that a sign-in told to
        // listen there can't. It is open in all rows but matters only where the settings point to
        // it.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        SignInDispatcher::Settings settings = SignInWorld::testSettings();
        if (problem == "port taken") {
            // Both tools get the occupied port, and the row decides which of them is started. The
            // settings have to be changed before SignInWorld is built from them.
            settings.claudePort = taken.serverPort();
            settings.chatgptPort = taken.serverPort();
        }
        SignInWorld w(settings);
        w.workspace.browserOpens = problem != "no browser";
        // An empty address means that the start failed at once. If the browser only turns out to
        // be missing later, the start looks like a success and the sign-in is waiting.
        const QUrl authorize = w.start(tool);
        if (problem == "no browser later") {
            QVERIFY(!authorize.isEmpty());
            QVERIFY(w.flow(tool).isWaiting());
            QVERIFY(w.alert.shown.isEmpty());
            // The late report has to end a sign-in that is already waiting, with the same alert
            // and the same cleaning up as a failure at the start.
            w.workspace.noBrowserAfterAll();
        } else {
            QVERIFY(authorize.isEmpty());
        }
        QCOMPARE(w.alert.shown.size(), 1);
        // Texts without %1 come back from arg() unchanged, so one comparison serves all rows; Qt
        // only prints a warning for them.
        QCOMPARE(w.alert.shown[0].failure, failure.arg(taken.serverPort()));
        // The listener must be closed after any of these failures, or the port would stay in use
        // and block the next attempt.
        QVERIFY(!w.flow(tool).listener().isWaiting());
        QVERIFY(!w.flow(tool).isWaiting());
        QCOMPARE(w.completions, 0);
    }

    // A sign-in waits from its start to its end; Cancel ends it without a word and frees the
    // port, and a new start after it signs in.
    void aWaitingSignInCanBeCancelled_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("claude") << kClaude;
        QTest::newRow("chatgpt") << kCodex;
    }
    void aWaitingSignInCanBeCancelled() {
        QFETCH(QString, tool);
        SignInWorld w;
        w.server.on("POST", SignInWorld::tokenPath(tool),
                    Response::json(SignInWorld::tokens("new-access")));
        w.server.on("GET", SignInWorld::usagePath(tool), Response::json(SignInWorld::usage(tool)));
        // Records the changes as the tool followed by + for waiting or - for no longer waiting.
        QStringList changes;
        QObject::connect(
            &w.signIns, &SignInDispatcher::signInWaitingChanged, &w.signIns,
            [&](const QString& toolId) {
                // The signal carries only the tool, so the slot asks for the state. That works
                // only if the dispatcher has updated the state before it emits the signal.
                changes.append(toolId + (w.signIns.isSignInWaiting(toolId) ? "+" : "-"));
            });
        const QUrl first = w.start(tool);
        QVERIFY(w.signIns.isSignInWaiting(tool));
        // Noted while the listener is open, so the test can knock on the same port after the
        // cancel and find it closed.
        const quint16 port = w.flow(tool).listener().port();
        w.signIns.cancelSignIn(tool);
        QVERIFY(!w.signIns.isSignInWaiting(tool));
        QCOMPARE(get(port, "/?code=c&state=s"), "<refused>");
        // The listener's time-out runs on the clock, inside advance().
        w.world.clock.advance(BrowserSignIn::kListenerTimeout);
        // If the cancel had left the time-out running, the advance would have brought up a "timed
        // out" alert for a sign-in that the user had already given up.
        QVERIFY(w.alert.shown.isEmpty());
        QCOMPARE(w.completions, 0);
        Q_UNUSED(first);

        QVERIFY(w.signIn(tool));
        QVERIFY(!w.signIns.isSignInWaiting(tool));
        // Two starts and two ends, each announced once: the first pair from the cancelled sign-in,
        // the second from the one that succeeded.
        QCOMPARE(changes, (QStringList{tool + "+", tool + "-", tool + "+", tool + "-"}));
    }

    void aNewerSignInReplacesTheWaitingOne() {
        SignInWorld w;
        w.server.on("POST", "/v1/oauth/token", Response::json(SignInWorld::tokens("new-access")));
        w.server.on("GET", "/api/oauth/usage", Response::json(SignInWorld::usage(kClaude)));
        const QUrl first = w.start(kClaude);
        const QUrl second = w.start(kClaude);
        // The browser tab of the first start comes back with its old state. The listener that
        // answers now belongs to the second start, so the state doesn't match and the page says
        // so.
        QVERIFY(
            w.redirect(kClaude, first, "code=c&state=" + QUrlQuery(first).queryItemValue("state"))
                .contains("Sign-in didn't finish"));
        QVERIFY(w.settle());
        // Only the newer one is waiting, and it ends (here by a mismatch) once.
        QCOMPARE(w.alert.shown.size(), 1);
        QCOMPARE(w.alert.shown[0].failure, QStringLiteral("Sign-in didn't match. Try again."));
        Q_UNUSED(second);
        // Cleared so that the last check sees only what the third start brings up, which should be
        // nothing.
        w.alert.shown.clear();
        // The mismatch has ended the second sign-in and left nothing behind that would stop a new
        // one. The single completion comes from this third start.
        QVERIFY(w.signIn(kClaude));
        QCOMPARE(w.completions, 1);
        QVERIFY(w.alert.shown.isEmpty());
    }

    // The application quits while something the sign-in awaits is pending; then it finishes.
    void goneWhilePending_data() {
        QTest::addColumn<QString>("operation");  // "start-up", "sign-in" or "fetch"
        QTest::addColumn<QString>("pendingAt");  // a request path or the keyring
        QTest::addColumn<double>("expiresIn");   // of the stored login

        const QString token = SignInWorld::tokenPath(kClaude);
        const QString usage = SignInWorld::usagePath(kClaude);
        // The start-up row doesn't load the login beforehand, so the fetch has to read the keyring
        // first and is held there.
        QTest::newRow("reading the stored login") << "start-up" << kKeyring << 3600.0;
        // In sign-in rows no login is stored beforehand, so their 0.0 has no effect.
        QTest::newRow("exchanging the code") << "sign-in" << token << 0.0;
        QTest::newRow("reading usage with the new login") << "sign-in" << usage << 0.0;
        QTest::newRow("saving the new login") << "sign-in" << kKeyring << 0.0;
        // With 30 seconds left the fetch refreshes the login before it asks for usage, which leads
        // it to the token request and then to the save. The last row has an hour left and goes
        // straight to usage.
        QTest::newRow("refreshing the login") << "fetch" << token << 30.0;
        QTest::newRow("saving the refreshed login") << "fetch" << kKeyring << 30.0;
        QTest::newRow("reading usage") << "fetch" << usage << 3600.0;
    }
    void goneWhilePending() {
        QFETCH(QString, operation);
        QFETCH(QString, pendingAt);
        QFETCH(double, expiresIn);
        SignInWorld w;
        // Held by a pointer so that it can be destroyed at a chosen moment, from the test itself
        // or from inside a server answer.
        std::unique_ptr<ClaudeSignIn> signIn = ownClaudeSignIn(w);
        const QString token = SignInWorld::tokenPath(kClaude);
        const QString usage = SignInWorld::usagePath(kClaude);
        const Response tokens = Response::json(SignInWorld::tokens("new-access"));
        const Response usageAnswer = Response::json(SignInWorld::usage(kClaude));
        w.server.on("POST", token, tokens);
        w.server.on("GET", usage, usageAnswer);
        // Rows that stop at a request replace the plain answer for that path only, so the steps
        // before it run as usual.
        if (pendingAt != kKeyring) {
            // The request is in; the answer leaves after the sign-in has gone.
            const bool asksForToken = pendingAt == token;
            // The handler destroys the sign-in when the request has arrived, then still returns a
            // good answer. The sign-in is captured by reference to make that possible, and the
            // answer is copied because the handler outlives this block.
            w.server.on(asksForToken ? "POST" : "GET", pendingAt,
                        [&signIn, answer = asksForToken ? tokens : usageAnswer](
                            const FakeHttpServer::Request&) {
                            signIn.reset();
                            return answer;
                        });
        }
        // The seconds of the row become whole milliseconds, so 30.0 is 30000 ms after the fake
        // clock's present time.
        const OAuthLogin stored{"old-access", "old-refresh",
                                w.world.clock.now().addMSecs(qint64(expiresIn * 1000)),
                                std::nullopt, std::nullopt};
        QList<LimitsResult> results;
        if (operation == "sign-in") {
            // The read of the stored login has to be over before calls are held. Otherwise the
            // held call would be that read and not the save of the new login.
            runTask(signIn->loadStored());
            w.secrets.holdCalls = pendingAt == kKeyring;
            signIn->start([&w] { ++w.completions; });
            const QUrl authorize = w.workspace.opened.last();
            // The path is taken from the redirect address in the authorize request, so the test
            // doesn't have to know it.
            const QUrl redirectUri(QUrlQuery(authorize).queryItemValue("redirect_uri"));
            get(signIn->listener().port(), (redirectUri.path() + "?code=c1&state=" +
                                            QUrlQuery(authorize).queryItemValue("state"))
                                               .toUtf8());
        } else {
            w.store(kClaude, stored);
            // Only a fetch row loads the login first, so that its read is over before holding
            // begins. In the start-up row that read is the very call to be held.
            if (operation == "fetch") {
                runTask(signIn->loadStored());
            }
            w.secrets.holdCalls = pendingAt == kKeyring;
            // The second fetch joins the first.
            collect(signIn->fetchLimits(), results);
            collect(signIn->fetchLimits(), results);
        }
        if (pendingAt == kKeyring) {
            // Exactly one call is held although two fetches may be waiting, which shows that the
            // second shares the work of the first.
            QTRY_COMPARE(w.secrets.heldCalls(), 1);
            // The order is the point of the test: the sign-in goes while its call is pending, and
            // only then does the keyring answer.
            signIn.reset();
            w.secrets.releaseHeld();
        }
        // In the request rows the sign-in goes when the server handler runs, which needs the event
        // loop, so the test waits for it. In the keyring rows it is gone already.
        QTRY_VERIFY(!signIn);
        // Noted after the sign-in has gone, to show further down that none of the late answers
        // leads to another write.
        const int writes = w.secrets.writeCount;

        // Whatever was pending comes back and finds nothing to touch.
        w.world.clock.advance(60);
        // Waits until the fake clock has nothing left to run, so a timer that outlived its sign-in
        // would keep this from passing.
        QTRY_VERIFY(!w.world.clock.nextDue());
        QCOMPARE(w.secrets.writeCount, writes);
        QCOMPARE(w.completions, 0);
        QVERIFY(w.alert.shown.isEmpty());
        // The sign-in rows start no fetch, so they have no results to check.
        if (operation != "sign-in") {
            // Callers that outlive the sign-in get a failure, not bars.
            QTRY_COMPARE(results.size(), 2);
            for (const LimitsResult& result : results) {
                QVERIFY(!result.ok());
                QVERIFY(result.bars.isEmpty());
            }
        }
    }

    // The application quits before the keyring has answered the read of the stored login: whoever
    // waits for that read (a fetch, a fetch joined to it, a caller joined to the read, the
    // dispatcher reading both logins) is finished there and then, as without a login, rather
    // than left for an answer or an event loop that won't come.
    void goneWhileReadingFinishesItsCallers_data() { signInOrDispatcherRows(); }
    void goneWhileReadingFinishesItsCallers() {
        QFETCH(bool, throughDispatcher);
        SignInWorld w;
        storeFreshClaudeLogin(w);
        w.secrets.holdCalls = true;
        int finished = 0;
        QList<LimitsResult> results;
        if (throughDispatcher) {
            // Nothing has loaded a login yet, so the first load starts the read and the second
            // joins it.
            std::unique_ptr<SignInDispatcher> signIns = ownSignIns(w);
            count(signIns->loadStoredLogins(), finished);
            count(signIns->loadStoredLogins(), finished);
            // One held call stands for both loads, and for both logins too, as the dispatcher has
            // not asked for the next one while this read is pending.
            QCOMPARE(w.secrets.heldCalls(), 1);
            signIns.reset();
        } else {
            std::unique_ptr<ClaudeSignIn> signIn = ownClaudeSignIn(w);
            collect(signIn->fetchLimits(), results);
            collect(signIn->fetchLimits(), results);
            count(signIn->loadStored(), finished);
            QCOMPARE(w.secrets.heldCalls(), 1);
            signIn.reset();
            // Checked without running the event loop after the reset, so the results must have
            // come from the destructor itself.
            QCOMPARE(results.size(), 2);
            for (const LimitsResult& result : results) {
                QVERIFY(!result.ok());
                QVERIFY(result.bars.isEmpty());
            }
        }
        // The dispatcher has two counted loads. The sign-in has one, since its other two callers
        // are fetches and show up in `results`.
        QCOMPARE(finished, throughDispatcher ? 2 : 1);
        // The keyring's late answer finds nobody waiting.
        w.secrets.releaseHeld();
        // Gives anything still queued a chance to run, so that a caller resumed a second time by
        // the late answer would push the numbers below too high.
        QCoreApplication::processEvents();
        QCOMPARE(finished, throughDispatcher ? 2 : 1);
        QCOMPARE(results.size(), throughDispatcher ? 0 : 2);
    }

    // The keyring answers, and the sign-in (or the dispatcher with it) goes before the event
    // loop runs again, as when the application quits or a test ends right then: the caller that
    // read goes on at once, and so must those joined to its read, which would otherwise wait for
    // an event loop that may never run again.
    void goneRightAfterReadingFinishesItsCallers_data() { signInOrDispatcherRows(); }
    void goneRightAfterReadingFinishesItsCallers() {
        QFETCH(bool, throughDispatcher);
        SignInWorld w;
        storeFreshClaudeLogin(w);
        w.secrets.holdCalls = true;
        int finished = 0;
        if (throughDispatcher) {
            std::unique_ptr<SignInDispatcher> signIns = ownSignIns(w);
            count(signIns->loadStoredLogins(), finished);
            count(signIns->loadStoredLogins(), finished);
            QCOMPARE(w.secrets.heldCalls(), 1);
            w.secrets.releaseHeld();
            // The answer resumes the caller that started the read inside releaseHeld(), while the
            // joined one is left for the event loop. If both had ended by now, the reset below
            // would have nothing left to prove.
            QCOMPARE(finished, 1);
            signIns.reset();
        } else {
            std::unique_ptr<ClaudeSignIn> signIn = ownClaudeSignIn(w);
            count(signIn->loadStored(), finished);
            count(signIn->loadStored(), finished);
            QCOMPARE(w.secrets.heldCalls(), 1);
            w.secrets.releaseHeld();
            // As above, only the first caller has gone on, and the event loop has not run in
            // between.
            QCOMPARE(finished, 1);
            signIn.reset();
        }
        // The joined caller has been finished by the destruction. This has to hold before
        // processEvents(), which could otherwise have resumed it and hidden a caller left behind.
        QCOMPARE(finished, 2);
        QCoreApplication::processEvents();
        // Still 2, so what was queued for the joined caller doesn't resume it again.
        QCOMPARE(finished, 2);
    }

    void aSignOutIsStoredEvenWhenTheSignInGoesFirst() {
        SignInWorld w;
        std::unique_ptr<ClaudeSignIn> signIn = ownClaudeSignIn(w);
        w.server.on("POST", SignInWorld::tokenPath(kClaude),
                    Response::json(SignInWorld::tokens("new-access")));
        // With 30 seconds left the fetch below refreshes the login, and so brings about the save
        // that the sign-out has to wait behind.
        w.store(kClaude, OAuthLogin{"old-access", "old-refresh", w.world.clock.now().addSecs(30),
                                    std::nullopt, std::nullopt});
        // Loaded before calls are held, so the one held call further down is the save and not this
        // read.
        runTask(signIn->loadStored());
        w.secrets.holdCalls = true;
        QList<LimitsResult> results;
        collect(signIn->fetchLimits(), results);
        QTRY_COMPARE(w.secrets.heldCalls(), 1);
        // The removal waits for its turn behind the refreshed login's save.
        signIn->signOut();
        // Goes while both the save and the removal are still to be done. The removal must not
        // depend on the sign-in being there.
        signIn.reset();
        w.secrets.releaseHeld();
        // An empty keyring also shows the order: had the removal run before the save, the
        // refreshed login would be back in the keyring.
        QTRY_VERIFY(!w.stored(kClaude));
        QCOMPARE(w.secrets.removeCount, 1);
        QTRY_COMPARE(results.size(), 1);
        // The fetch ends with a failure although the refresh worked, because its login was signed
        // out and its sign-in is gone.
        QVERIFY(!results.first().ok());
    }

    void timesOutAfterTenMinutes() {
        SignInWorld w;
        w.start(kCodex);
        // Tests both sides of the limit: nothing after 599 seconds, the alert at 599 + 1 = 600,
        // which is ten minutes. The fake clock makes the steps exact and costs no real time.
        w.world.clock.advance(599);
        QVERIFY(w.alert.shown.isEmpty());
        w.world.clock.advance(1);
        QCOMPARE(w.alert.shown.size(), 1);
        QCOMPARE(w.alert.shown[0].failure, QStringLiteral("Sign-in timed out. Try again."));
    }
};

// Runs the tests without a GUI application; the event loop this sets up is still needed for the
// sockets and the QTRY checks. The include after it brings in the moc output, which a Q_OBJECT
// class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestBrowserSignIn)
#include "tst_browsersignin.moc"
