/*
 * Runs the sign-in dispatcher against a local HTTP server, with the clock, keyring, desktop and
 * alert all held by the test. A test calls start to get the address the browser was sent to, hands
 * it to redirect to play the browser's return, and then waits in settle for a completion or an
 * alert. Logins can also be planted in the keyring first and their limits fetched. The static
 * helpers build server answers and decode request bodies, so a test can script the server and
 * check what it received.
 */
#pragma once

#include "FakeHttpServer.h"
#include "FakeLoginFailureAlert.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "LoopbackClient.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "model/ServiceAddresses.h"
#include "readers/DownloadedReaders.h"
#include "signin/OAuthLoginKeyring.h"
#include "signin/SignInDispatcher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

// The sign-ins against fake vendors on 127.0.0.1, a fake keyring and a fake desktop whose
// browser the test plays. Redirect ports are picked free.
class SignInWorld {
public:
    static SignInDispatcher::Settings testSettings() {
        // The two zeros are the redirect ports. Since the real port is known only once a listener
        // is up, redirect asks the listener for it.
        return {QStringLiteral("claude-client"), QStringLiteral("app_openai"),
                QStringLiteral("https://api.openai.com/auth"), 0, 0};
    }

    explicit SignInWorld(SignInDispatcher::Settings settings = testSettings())
        : signIns(
              {*world.env, secrets, workspace, alert, downloaded},
              [this](const QString& toolId, std::function<void()> completion) {
                  // Stands in for the in-app login. These four ids are accepted and recorded; any
                  // other id returns false and leaves no trace. The completion is only kept, so
                  // the test decides when to call it, and a later login replaces it while inApp
                  // keeps the whole list.
                  if (toolId != QStringLiteral("claude") && toolId != QStringLiteral("codex") &&
                      toolId != QStringLiteral("grok") && toolId != QStringLiteral("cursor")) {
                      return false;
                  }
                  inApp.append(toolId);
                  inAppCompletion = std::move(completion);
                  return true;
              },
              std::move(settings)) {
        // All five services share one server, so requests are told apart by path alone. This runs
        // after signIns is built, so nothing read during its construction sees these addresses.
        for (const auto service :
             {ServiceAddresses::Service::anthropicApi, ServiceAddresses::Service::claudeWebsite,
              ServiceAddresses::Service::anthropicConsole, ServiceAddresses::Service::openaiAuth,
              ServiceAddresses::Service::chatgptWebsite}) {
            world.defaults->setString(ServiceAddresses::settingKey(service),
                                      server.baseUrl().toString());
        }
    }

    // A Cursor poll still waiting for its turn ends, so it leaves nothing behind.
    ~SignInWorld() {
        // Cancelling comes before the clock moves, so a poll woken by the advance finds the login
        // already cancelled.
        signIns.cursor().cancel();
        world.clock.advance(CursorLogin::kPollWait);
    }

    // Any id other than "claude" gets the ChatGPT flow. The cast gives both branches the common
    // base type, so the result is a reference to the dispatcher's own object.
    BrowserSignIn& flow(const QString& toolId) {
        return toolId == QStringLiteral("claude") ? static_cast<BrowserSignIn&>(signIns.claude())
                                                  : signIns.chatgpt();
    }

    // Starts the sign-in; the address the browser was sent to, or empty.
    QUrl start(const QString& toolId) {
        // Comparing sizes keeps an address opened by an earlier start from being returned as this
        // one's.
        const qsizetype before = workspace.opened.size();
        signIns.startBrowserLogin(toolId, [this] { ++completions; });
        return workspace.opened.size() > before ? workspace.opened.last() : QUrl();
    }

    // The browser comes back with `query` (the state of `authorize` unless the query has one).
    QByteArray redirect(const QString& toolId, const QUrl& authorize, QString query) {
        const QString state = QUrlQuery(authorize).queryItemValue(QStringLiteral("state"));
        // A query without the placeholder is sent as it is, which lets a test return a wrong state
        // or none.
        query.replace(QStringLiteral("{state}"), state);
        BrowserSignIn& signIn = flow(toolId);
        // Only the path is taken from redirect_uri: one ending in /callback with the query code=x
        // requests /callback?code=x.
        const QUrl redirectUri(QUrlQuery(authorize).queryItemValue(QStringLiteral("redirect_uri"),
                                                                   QUrl::FullyDecoded));
        return get(signIn.listener().port(), (redirectUri.path() + '?' + query).toUtf8());
    }

    // Waits until the sign-in has ended one way or the other.
    bool settle() {
        // Nothing here resets completions or the alert's list, so a second sign-in in the same
        // world counts as settled at once unless the test clears them.
        return QTest::qWaitFor([this] { return completions > 0 || !alert.shown.isEmpty(); }, 5000);
    }

    // A whole successful sign-in: start, redirect with a code, completion.
    bool signIn(const QString& toolId) {
        const QUrl authorize = start(toolId);
        redirect(toolId, authorize, QStringLiteral("code=the-code&state={state}"));
        // settle is also true after a failure alert, hence the extra check for a completion.
        return settle() && completions > 0;
    }

    std::optional<OAuthLogin> stored(const QString& toolId) const {
        const auto it = secrets.items.constFind({OAuthLoginKeyring::kService, toolId});
        if (it == secrets.items.constEnd()) {
            return std::nullopt;
        }
        return OAuthLogin::fromJson(*it);
    }
    void store(const QString& toolId, const OAuthLogin& login) {
        secrets.items.insert({OAuthLoginKeyring::kService, toolId}, login.toJson());
    }
    // A stored login whose token runs out `seconds` from now.
    OAuthLogin storeExpiring(const QString& toolId, double seconds,
                             const QString& access = "old-access") {
        // The expiry is counted on the test clock: 60 gives 60000 ms ahead, and a negative value
        // gives a token that has already run out.
        OAuthLogin login{access, QStringLiteral("old-refresh"),
                         world.clock.now().addMSecs(qint64(seconds * 1000)), std::nullopt,
                         std::nullopt};
        if (toolId == QStringLiteral("codex")) {
            // These differ from the acct-1 and pro that tokens() issues, so a test can tell stored
            // values from refreshed ones.
            login.account = QStringLiteral("acct-0");
            login.plan = QStringLiteral("plus");
        }
        store(toolId, login);
        // store only changes the keyring; the dispatcher has to load it afterwards to know the
        // login.
        runTask(signIns.loadStoredLogins());
        return login;
    }

    LimitsResult fetch(const QString& toolId) {
        return toolId == QStringLiteral("claude") ? runTask(signIns.fetchClaudeLoginLimits())
                                                  : runTask(signIns.fetchCodexLoginLimits());
    }

    // Where each tool's requests go.
    static QString tokenPath(const QString& toolId) {
        return toolId == QStringLiteral("claude") ? QStringLiteral("/v1/oauth/token")
                                                  : QStringLiteral("/oauth/token");
    }
    static QString usagePath(const QString& toolId) {
        return toolId == QStringLiteral("claude") ? QStringLiteral("/api/oauth/usage")
                                                  : QStringLiteral("/backend-api/wham/usage");
    }
    // The fields of a token request body, whichever encoding the tool uses.
    static QMap<QString, QString> fields(const FakeHttpServer::Request& request) {
        QMap<QString, QString> fields;
        // A form-encoded body does not parse as a JSON object and falls through to the query
        // parser below.
        const QJsonDocument json = QJsonDocument::fromJson(request.body);
        if (json.isObject()) {
            const QJsonObject object = json.object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // Values that are not strings come out empty, so a JSON number cannot be checked
                // through this map.
                fields.insert(it.key(), it.value().toString());
            }
            return fields;
        }
        for (const auto& [name, value] :
             QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded)) {
            fields.insert(name, value);
        }
        return fields;
    }

    // A usable token answer; for ChatGPT with an ID token naming account and plan.
    static QByteArray tokens(const QString& access, const QString& refresh = "new-refresh",
                             const QJsonValue& expiresIn = 3000) {
        QJsonObject auth{{"chatgpt_account_id", "acct-1"}, {"chatgpt_plan_type", "pro"}};
        // The claim name matches the one in testSettings; change both together.
        const QByteArray payload =
            QJsonDocument(QJsonObject{{"https://api.openai.com/auth", auth}}).toJson();
        QJsonObject answer{
            {"access_token", access},
            {"expires_in", expiresIn},
            {"id_token", "h." +
                             QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding |
                                                                  QByteArray::OmitTrailingEquals)) +
                             ".s"}};
        // A null QString leaves the field out, while an empty one is sent as an empty string.
        if (!refresh.isNull()) {
            answer.insert("refresh_token", refresh);
        }
        return QJsonDocument(answer).toJson();
    }
    static QByteArray usage(const QString& toolId, int percent = 42) {
        // The percentage fills the first window only; the second stays at 7, so mixed-up windows
        // show in a test.
        if (toolId == QStringLiteral("claude")) {
            return QStringLiteral(
                       R"({"five_hour":{"utilization":%1},"seven_day":{"utilization":7}})")
                .arg(percent)
                .toUtf8();
        }
        return QStringLiteral(R"({"plan_type":"pro","rate_limit":{"primary_window":)"
                              R"({"used_percent":%1},"secondary_window":{"used_percent":7}}})")
            .arg(percent)
            .toUtf8();
    }

    TestEnvironment world;
    FakeHttpServer server;
    FakeSecretStore secrets;
    FakeWorkspace workspace;
    FakeLoginFailureAlert alert;
    DownloadedReaders downloaded;
    QStringList inApp;
    std::function<void()> inAppCompletion;
    // Declared after the fakes it is given, so it is built after them and destroyed before them.
    SignInDispatcher signIns;
    int completions = 0;
};
