/*
 * Takes a Google login through its life across three GoogleSignIn objects that share one
 * SecretServiceStore and so stand for successive processes. A local HTTP server answers the token
 * and quota requests, while the login itself goes to the desktop's keyring. The order matters: the
 * first object has to save the login and be gone before the second looks for it, and the third can
 * only show that the sign-out worked once the removal has ended.
 */
#include "FakeHttpServer.h"
#include "FakeLoginFailureAlert.h"
#include "FakeProcessRunner.h"
#include "FakeWorkspace.h"
#include "LoopbackClient.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "platform/linux/SecretServiceStore.h"
#include "readers/DownloadedReaders.h"
#include "readers/antigravity/GeminiProvider.h"
#include "signin/GoogleSignIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

// The Google sign-in in a real (private, unlocked) GNOME Keyring: stored by a sign-in, found by
// the next process (whose reader waits for the keyring before it decides), gone after sign-out.
class TestAntigravityGoogleKeyring : public QObject {
    Q_OBJECT

private slots:
    void roundTrip() {
        TestEnvironment world;
        FakeHttpServer google;
        google.on("POST", "/token",
                  FakeHttpServer::Response::json(
                      R"({"access_token":"a-1","refresh_token":"r-1","expires_in":3600})"));
        // Three quarters remaining must come out as a bar at 25 percent, because the bar shows
        // what is used: (1 - 0.75) * 100.
        const QJsonObject bucket{{"window", "5h"}, {"remainingFraction", 0.75}};
        google.on("POST", "/v1internal:retrieveUserQuotaSummary",
                  FakeHttpServer::Response::json(
                      QJsonDocument(QJsonObject{{"groups", QJsonArray{QJsonObject{
                                                               {"displayName", "Gemini"},
                                                               {"buckets", QJsonArray{bucket}}}}}})
                          .toJson()));
        // The token and quota requests must all land on the local server, so its address replaces
        // that of each service the sign-in and the reader use.
        for (const QString key : {"googleAccounts", "googleOAuth", "cloudCodeDaily", "cloudCode"}) {
            world.defaults->setString("serviceAddress." + key, google.baseUrl().toString());
        }
        world.defaults->setString("antigravitySource", "google");
        SecretServiceStore secrets;
        FakeWorkspace workspace;
        FakeLoginFailureAlert alert;
        const GoogleSignIn::Settings settings{"google-client",
                                              "GOCSPX-abcdefghijklmnopqrstuvwxyz12",
                                              "https://www.googleapis.com", 0};
        DownloadedReaders downloaded;
        const BrowserSignIn::Context context{*world.env, secrets, workspace, alert, downloaded};

        {
            // The inner scope destroys this sign-in before the second is built, so the second can
            // have the login only from the keyring.
            GoogleSignIn first(context, settings);
            runTask(first.loadStored());
            QVERIFY(!first.connected());
            first.signIn();
            // The redirect has to carry back the state from the address that was opened, or the
            // sign-in would reject it as not its own.
            const QString state =
                QUrlQuery(workspace.opened.last()).queryItemValue(QStringLiteral("state"));
            get(first.listener().port(), "/oauth2callback?code=c&state=" + state.toUtf8());
            QTRY_VERIFY(!first.signingIn());
            QVERIFY2(first.failure().isEmpty(), qPrintable(first.failure()));
            QVERIFY(first.connected());
        }

        // A new process: the reader asks at once, before the keyring has answered.
        GoogleSignIn second(context, settings);
        QVERIFY(!second.connected());
        FakeProcessRunner runner;
        GeminiProvider provider(*world.env, runner, second);
        const LimitsResult result = runTask(provider.fetchLimits());
        QVERIFY2(result.ok(), qPrintable(result.error ? result.error->text : QString()));
        QCOMPARE(result.bars.first().percent, 25.0);
        QCOMPARE(
            google.requests("/v1internal:retrieveUserQuotaSummary").first().header("authorization"),
            "Bearer a-1");

        second.signOut();
        // The removal goes on in the keyring after signOut() returns.
        const auto gone = [&secrets] {
            // Only the status missing counts as gone, so a read that fails in some other way keeps
            // the wait going instead of passing the test.
            return runTask(secrets.read(GoogleSignIn::kService, GoogleSignIn::kAccount,
                                        SecretStore::Unlock::never))
                       .status == SecretStore::ReadOutcome::Status::missing;
        };
        QVERIFY(QTest::qWaitFor(gone, 10000));
        GoogleSignIn third(context, settings);
        runTask(third.loadStored());
        QVERIFY(!third.connected());
    }
};

QTEST_GUILESS_MAIN(TestAntigravityGoogleKeyring)
#include "tst_antigravitygooglekeyring.moc"
