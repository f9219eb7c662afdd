/*
 * Checks how a stored Google sign-in becomes limit bars, a plan name or an error text. A test
 * builds its own GoogleWorld, usually stores credentials with a chosen time left, sets what the
 * fake servers answer, runs fetchQuota() to its end and compares the outcome, the recorded
 * requests and what is left in the store. A fetch first refreshes a token that is about to expire;
 * it then loads project and tiers, and asks for the quota plainly and, if a project is known, once
 * more with it. Time moves by advance(), so cache and back-off are checked without real waiting.
 */
#include "FakeProcessRunner.h"
#include "GoogleWorld.h"
#include "readers/antigravity/GeminiProvider.h"

#include <QNetworkCookieJar>
#include <QTcpServer>
#include <QTest>

namespace {

// The answer whenever there is no usable sign-in: none stored, a token near its end that can't be
// refreshed, or a sign-out.
const QString kNotRunning = QStringLiteral("Open Antigravity to update Gemini");
// Expected when a host answers with success but no bar can be read from it. HTTP errors and
// network failures have texts of their own, so a test that gets this one knows the answer arrived
// and was not understood.
const QString kBadResponse = QString::fromUtf8(
    "Antigravity changed \xE2\x80\x94 we're on it. Numbers return after an app update.");

using Response = FakeHttpServer::Response;

// The outcome as one text: percents of the bars and the plan, or the error text.
QString outcome(const AntigravityGoogle::Quota& quota) {
    // An error wins: bars and plan are not looked at, so a test comparing this text can't mistake
    // a failure for an empty answer.
    if (!quota.ok()) {
        return quota.error->text;
    }
    // One bar at 25 percent with the plan Pro gives "gemini-session=25 plan Pro"; without a plan
    // the last word is "-". A second bar would add a comma and its own entry, so comparing the
    // text also checks the number of bars.
    QStringList parts;
    for (const LimitBar& bar : quota.bars) {
        parts.append(bar.id + '=' + QString::number(bar.percent));
    }
    return parts.join(',') + " plan " + quota.plan.value_or("-");
}

// Both Cloud Code hosts answer alike.
void serveBoth(GoogleWorld& test, const QString& path, const Response& response) {
    // Calling this again for the same path replaces the answer, which is how tests change the
    // service between two fetches.
    test.daily.on("POST", path, response);
    test.main.on("POST", path, response);
}

// Token requests go to test.google and are not counted here, so a fetch that refreshed and then
// stopped still gives 0.
int cloudRequests(const GoogleWorld& test) {
    return int(test.daily.requests().size() + test.main.requests().size());
}

// An address on 127.0.0.1 where nothing listens.
QString refusingAddress() {
    // Port 0 lets the system pick a free port. The server closes when it goes out of scope on
    // return, so a connection to the address built from that port is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

}  // namespace

// Antigravity's quota through the Google sign-in: token refresh, the Cloud Code requests on
// their two hosts, which answer is shown, the plan, the cache and the back-off.
class TestCloudCodeQuota : public QObject {
    Q_OBJECT

private slots:
    // The full path with a fresh token: one load request, a plain quota request and one for the
    // project the load answer named. The tier id "standard-tier" says nothing of the plan; "Pro"
    // comes from the tier's name.
    void requestsAndTheirAnswer() {
        GoogleWorld test;
        test.storeExpiring(3600);
        test.daily.on("POST", GoogleWorld::kLoadPath,
                      Response::json(R"({"cloudaicompanionProject":"proj-1",
                                         "currentTier":{"id":"standard-tier","name":"Gemini Pro"}})"));
        test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(25)));
        const AntigravityGoogle::Quota quota = runTask(test.signIn().fetchQuota());
        QCOMPARE(outcome(quota), "gemini-session=25 plan Pro");
        // The main host is the fallback. The daily host answered everything, so the main one must
        // not have been asked.
        QVERIFY(test.main.requests().isEmpty());

        const QList<FakeHttpServer::Request> load = test.daily.requests(GoogleWorld::kLoadPath);
        QCOMPARE(load.size(), 1);
        // Comparing parsed objects ignores white space and member order, yet a missing or
        // additional member still fails.
        QCOMPARE(QJsonDocument::fromJson(load.first().body).object(),
                 (QJsonObject{{"metadata", QJsonObject{{"ideType", "ANTIGRAVITY"},
                                                       {"platform", "PLATFORM_UNSPECIFIED"},
                                                       {"pluginType", "GEMINI"}}}}));
        const QList<FakeHttpServer::Request> quotas = test.daily.requests(GoogleWorld::kQuotaPath);
        // The order matters: the plain request, an empty object, comes first and the one with the
        // project last.
        QCOMPARE(quotas.size(), 2);
        QCOMPARE(QJsonDocument::fromJson(quotas[0].body).object(), QJsonObject());
        QCOMPARE(QJsonDocument::fromJson(quotas[1].body).object(),
                 (QJsonObject{{"project", "proj-1"}}));
        // Holds for load and quota requests alike. With 3600 s left the stored token is sent as it
        // is.
        for (const FakeHttpServer::Request& request : test.daily.requests()) {
            QCOMPARE(request.header("authorization"), "Bearer old-access");
            QCOMPARE(request.header("content-type"), "application/json");
            QCOMPARE(request.header("user-agent"), "Antigravity/2.19.1");
            QVERIFY(request.header("cookie").isEmpty());
        }
    }

    void cookiesAreNeitherSentNorKept() {
        GoogleWorld test;
        test.storeExpiring(3600);
        // The cookie comes with the quota answers of the first fetch, so the second fetch is the
        // one that could send it back.
        Response withCookie = Response::json(GoogleWorld::quota(5));
        withCookie.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("track=1; Path=/")));
        serveBoth(test, GoogleWorld::kQuotaPath, withCookie);
        QVERIFY(runTask(test.signIn().fetchQuota()).ok());
        // 21 s is past the twenty seconds an answer is kept. Without this step the second fetch
        // would come from the cache and prove nothing about its requests.
        test.world.clock.advance(21);
        QVERIFY(runTask(test.signIn().fetchQuota()).ok());
        for (const FakeHttpServer::Request& request : test.daily.requests()) {
            QVERIFY(request.header("cookie").isEmpty());
        }
        // Looks in the shared network manager's jar too: a cookie stored there could reach other
        // requests even if these don't send it.
        QVERIFY(test.world.network.cookieJar()->cookiesForUrl(test.daily.baseUrl()).isEmpty());
    }

    void keepsItsAnswerForTwentySeconds() {
        GoogleWorld test;
        test.storeExpiring(3600);
        // Here the tier has an id and no name; "ultra" inside the id is enough for the plan.
        test.daily.on("POST", GoogleWorld::kLoadPath,
                      Response::json(R"({"paidTier":{"id":"g1-ultra-tier"}})"));
        test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(40)));
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=40 plan Ultra");
        const int asked = cloudRequests(test);
        // The service says 60 from now on, so 40 in a later outcome can come from the cache alone.
        test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(60)));
        // 19 s after the answer it is still used, plan included, and the request count stays as it
        // was. Two more seconds make 21 s, and the next fetch asks again and gets 60.
        test.world.clock.advance(19);
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=40 plan Ultra");
        QCOMPARE(cloudRequests(test), asked);
        test.world.clock.advance(2);
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=60 plan Ultra");
        QVERIFY(cloudRequests(test) > asked);
    }

    // The rows stand one second either side of a one-minute margin: a token with less than that
    // left is replaced before use, so that it doesn't run out during the fetch.
    void refreshMargin_data() {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<QString>("bearer");
        QTest::newRow("59 s left: refreshed first") << 59.0 << "Bearer new-access";
        QTest::newRow("61 s left: used as it is") << 61.0 << "Bearer old-access";
    }
    void refreshMargin() {
        QFETCH(double, expiresIn);
        QFETCH(QString, bearer);
        GoogleWorld test;
        test.storeExpiring(expiresIn);
        test.google.on("POST", GoogleWorld::kTokenPath,
                       Response::json(GoogleWorld::tokens("new-access", 3600, QString())));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        QVERIFY(runTask(test.signIn().fetchQuota()).ok());
        // The first quota request already has to carry the new token; refreshing after a failed
        // request would show "old-access" here.
        QCOMPARE(test.daily.requests(GoogleWorld::kQuotaPath).first().header("authorization"),
                 bearer.toUtf8());
        // Derived from the expected bearer: "Bearer new-access" means exactly one token request,
        // "Bearer old-access" means none.
        const bool refreshed = bearer.contains("new");
        QCOMPARE(test.google.requests(GoogleWorld::kTokenPath).size(), refreshed ? 1 : 0);
        if (refreshed) {
            // The whole form is compared as a map, so a field too many fails as well as a missing
            // one. The clock stands still during the test, which is why the stored expiry can be
            // compared exactly: now plus the 3600 s of the answer.
            const QMap<QString, QString> fields =
                GoogleWorld::fields(test.google.requests(GoogleWorld::kTokenPath).first());
            QCOMPARE(fields, (QMap<QString, QString>{
                                 {"grant_type", "refresh_token"},
                                 {"client_id", "google-client"},
                                 {"client_secret", "GOCSPX-abcdefghijklmnopqrstuvwxyz12"},
                                 {"refresh_token", "old-refresh"},
                             }));
            // Stored before the quota requests, keeping the refresh token it had.
            QCOMPARE(test.stored(), (GoogleCredentials{"new-access", QString("old-refresh"),
                                                       test.world.clock.now().addSecs(3600)}));
        }
    }

    // The status decides the fate of the sign-in. 400 and 401 mean that Google refused the refresh
    // token, so the credentials are dropped; a 500 may pass, so they stay for a later try. If the
    // new tokens can't be saved, the fetch fails and the old ones remain stored.
    void refreshAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("storedAccess");  // "-" for none
        QTest::newRow("400 signs out")
            << 400 << false << "Google sign-in expired. Sign in again." << false << "-";
        QTest::newRow("401 signs out")
            << 401 << false << "Google sign-in expired. Sign in again." << false << "-";
        QTest::newRow("500 keeps the sign-in")
            << 500 << false << "Google couldn't finish sign-in (500). Try again." << true
            << "old-access";
        QTest::newRow("save fails")
            << 200 << true << "Couldn't save Google sign-in." << true << "old-access";
    }
    void refreshAnswers() {
        QFETCH(int, status);
        QFETCH(bool, saveFails);
        QFETCH(QString, result);
        QFETCH(bool, connected);
        QFETCH(QString, storedAccess);
        GoogleWorld test;
        // 30 s is inside the one-minute margin, so the fetch has to refresh before anything else.
        test.storeExpiring(30);
        // The body holds good tokens in every row, the failing ones too, so a refresh that ignored
        // the status would be noticed.
        test.google.on("POST", GoogleWorld::kTokenPath,
                       Response::json(GoogleWorld::tokens("new-access"), status));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        test.secrets.failWrites = saveFails;
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), result);
        QCOMPARE(test.signIn().connected(), connected);
        // Retried for a while because the removal from the store may finish after the fetch has
        // returned.
        QTRY_COMPARE(test.stored() ? test.stored()->access : QString("-"), storedAccess);
        // When the refresh fails, no quota request may go out, neither with the old token nor with
        // one that was not saved.
        QCOMPARE(cloudRequests(test), 0);
    }

    void anExpiredTokenWithoutRefreshSignsOut() {
        GoogleWorld test;
        // Ten seconds left and no refresh token: the token is inside the margin and there is
        // nothing to replace it with.
        test.storeExpiring(10, std::nullopt);
        // Set up after the credentials were stored, so the one signal counted below is the
        // sign-out and not the sign-in.
        QSignalSpy connected(&test.signIn(), &AntigravityGoogle::connectedChanged);
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), kNotRunning);
        QVERIFY(!test.signIn().connected());
        QCOMPARE(connected.count(), 1);
        QTRY_VERIFY(!test.stored());
        // Without a refresh token there is nothing to send to Google, so the sign-out is decided
        // locally.
        QVERIFY(test.google.requests().isEmpty());
        QCOMPARE(cloudRequests(test), 0);
    }

    void withoutASignInNothingIsAsked() {
        GoogleWorld test;
        // No credentials were stored, and the text is the same as after a sign-out.
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), kNotRunning);
        QCOMPARE(cloudRequests(test), 0);
    }

    void loadCodeAssistFailing() {
        GoogleWorld test;
        test.storeExpiring(3600);
        // Plan and project are extras. When the load request fails on both hosts the quota is
        // still fetched and shown, with no plan.
        serveBoth(test, GoogleWorld::kLoadPath, Response::json("{}", 500));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=5 plan -");
        QCOMPARE(test.daily.requests(GoogleWorld::kLoadPath).size(), 1);
        QCOMPARE(test.main.requests(GoogleWorld::kLoadPath).size(), 1);
        // The plain quota request only: no project, no scoped one.
        QCOMPARE(test.daily.requests(GoogleWorld::kQuotaPath).size(), 1);
    }

    // The project may be a text or an object. In an object "id" comes before "projectId", and a
    // member that is not a text is passed over: with id 7 and projectId "p-pid" the result is
    // "p-pid". A number or a list gives no project. The last row has tiers of wrong types, which
    // must give no plan and must not fail the fetch.
    void projectForms_data() {
        QTest::addColumn<QByteArray>("load");
        QTest::addColumn<QString>("project");  // empty: no scoped request
        QTest::newRow("text") << QByteArray(R"({"cloudaicompanionProject":"p-text"})") << "p-text";
        QTest::newRow("id and projectId")
            << QByteArray(R"({"cloudaicompanionProject":{"id":"p-id","projectId":"p-pid"}})")
            << "p-id";
        QTest::newRow("projectId only")
            << QByteArray(R"({"cloudaicompanionProject":{"projectId":"p-pid"}})") << "p-pid";
        QTest::newRow("numeric id, projectId text")
            << QByteArray(R"({"cloudaicompanionProject":{"id":7,"projectId":"p-pid"}})") << "p-pid";
        QTest::newRow("a number") << QByteArray(R"({"cloudaicompanionProject":42})") << "";
        QTest::newRow("a list") << QByteArray(R"({"cloudaicompanionProject":["p"]})") << "";
        QTest::newRow("tiers of wrong types")
            << QByteArray(R"({"paidTier":"ultra","currentTier":[{"id":"pro"}]})") << "";
    }
    void projectForms() {
        QFETCH(QByteArray, load);
        QFETCH(QString, project);
        GoogleWorld test;
        test.storeExpiring(3600);
        test.daily.on("POST", GoogleWorld::kLoadPath, Response::json(load));
        test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        // The outcome is the same in each row; the rows differ in the requests alone.
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=5 plan -");
        const QList<FakeHttpServer::Request> quotas = test.daily.requests(GoogleWorld::kQuotaPath);
        // The plain request is always sent; a project adds the second one, which is therefore the
        // last in the list.
        QCOMPARE(quotas.size(), project.isEmpty() ? 1 : 2);
        if (!project.isEmpty()) {
            QCOMPARE(QJsonDocument::fromJson(quotas.last().body).object(),
                     (QJsonObject{{"project", project}}));
        }
    }

    // The main host is asked whenever the daily one gives no JSON object: an error status, a
    // success with another JSON value or with no JSON, or no connection at all.
    void hostFallback_data() {
        QTest::addColumn<QString>("daily");  // what the daily host does
        QTest::newRow("daily 429") << "429";
        QTest::newRow("daily 200 with a list") << "list";
        QTest::newRow("daily 200 not JSON") << "html";
        QTest::newRow("daily unreachable") << "refused";
    }
    void hostFallback() {
        QFETCH(QString, daily);
        GoogleWorld test;
        test.storeExpiring(3600);
        if (daily == "429") {
            test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json("{}", 429));
        } else if (daily == "list") {
            test.daily.on("POST", GoogleWorld::kQuotaPath, Response::json("[]"));
        } else if (daily == "html") {
            test.daily.on("POST", GoogleWorld::kQuotaPath, Response::html("<p>hi</p>"));
        } else {
            // Moves the daily host alone; the main host keeps its fake server and can still
            // answer.
            test.world.defaults->setString("serviceAddress.cloudCodeDaily", refusingAddress());
        }
        test.main.on("POST", GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(15)));
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=15 plan -");
        // No project is known here, so the fallback is a single plain request.
        QCOMPARE(test.main.requests(GoogleWorld::kQuotaPath).size(), 1);
        // The success, not the 429, decides when to ask again.
        test.world.clock.advance(21);
        const int asked = cloudRequests(test);
        QVERIFY(runTask(test.signIn().fetchQuota()).ok());
        QVERIFY(daily == "refused" || cloudRequests(test) > asked);
    }

    void rateLimitedEverywhereKeepsTheLastAnswer() {
        GoogleWorld test;
        test.storeExpiring(3600);
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(30)));
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=30 plan -");
        // Past the twenty seconds, so the next fetch asks the hosts and meets the 429, although an
        // answer of 30 is still remembered.
        test.world.clock.advance(21);
        serveBoth(test, GoogleWorld::kLoadPath, Response::json("{}", 429));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json("{}", 429));
        // Nothing answered: the caller learns why, not that the service changed.
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "Antigravity error 429");
        const int asked = cloudRequests(test);
        // The back-off lasts five minutes. After 299 s the remembered 30 is shown without a
        // request, though it is by now 320 s old and long past its normal twenty seconds.
        test.world.clock.advance(299);
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "gemini-session=30 plan -");
        QCOMPARE(cloudRequests(test), asked);
        // 301 s after the 429 the back-off is over, so the hosts are asked again and the caller
        // sees the new 429.
        test.world.clock.advance(2);
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "Antigravity error 429");
        QVERIFY(cloudRequests(test) > asked);
    }

    void withoutAnAnswerThe429DoesNotStopTheNextFetch() {
        GoogleWorld test;
        test.storeExpiring(3600);
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json("{}", 429));
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "Antigravity error 429");
        const int asked = cloudRequests(test);
        // The clock has not moved since the first 429. The back-off exists to show an earlier
        // answer meanwhile; with none to show, the second fetch asks at once.
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), "Antigravity error 429");
        QVERIFY(cloudRequests(test) > asked);
    }

    // An empty result column means that the text comes from the network layer and can't be
    // compared word for word.
    void failures_data() {
        QTest::addColumn<QString>("quota");  // what both hosts do with the quota requests
        QTest::addColumn<QString>("result");
        QTest::newRow("500 on both hosts") << "500"
                                           << "Antigravity error 500";
        // A well-formed answer with an empty list of groups is an error, not a success with no
        // bars.
        QTest::newRow("answers without a bar") << "empty" << kBadResponse;
        QTest::newRow("groups of wrong types") << "wrong" << kBadResponse;
        QTest::newRow("no network") << "refused"
                                    << "";
    }
    void failures() {
        QFETCH(QString, quota);
        QFETCH(QString, result);
        GoogleWorld test;
        test.storeExpiring(3600);
        // With a project both quota requests are made, so the plain and the scoped one meet the
        // same failure.
        test.daily.on("POST", GoogleWorld::kLoadPath,
                      Response::json(R"({"cloudaicompanionProject":"p"})"));
        if (quota == "500") {
            serveBoth(test, GoogleWorld::kQuotaPath, Response::json("{}", 500));
        } else if (quota == "empty") {
            serveBoth(test, GoogleWorld::kQuotaPath, Response::json(R"({"groups":[]})"));
        } else if (quota == "wrong") {
            // Wrong types at two depths: a group whose buckets are a number, and a group that is a
            // text. Neither may break the reading of the answer.
            serveBoth(test, GoogleWorld::kQuotaPath,
                      Response::json(R"({"response":{"groups":[{"buckets":7},"x"]}})"));
        } else {
            // Both hosts have to refuse; with one left, the fallback would reach a fake server and
            // the failure would be a different one.
            test.world.defaults->setString("serviceAddress.cloudCodeDaily", refusingAddress());
            test.world.defaults->setString("serviceAddress.cloudCode", refusingAddress());
        }
        const AntigravityGoogle::Quota answer = runTask(test.signIn().fetchQuota());
        QVERIFY(!answer.ok());
        if (result.isEmpty()) {
            // The network's own words.
            QVERIFY(!answer.error->text.isEmpty());
            QVERIFY(answer.error->text != kBadResponse);
        } else {
            QCOMPARE(answer.error->text, result);
        }
        // A failure is not kept: the next call asks again.
        const int asked = cloudRequests(test);
        runTask(test.signIn().fetchQuota());
        // With refused connections the requests don't reach the fake servers, so their count can't
        // show that the second call asked again.
        QVERIFY(quota == "refused" || cloudRequests(test) > asked);
    }

    // The plain answer wins as soon as it shows use, even if the scoped one shows more: 10 against
    // 35 gives 10. At 0 it gives way to a scoped 35. An answer without a bar drops out in favour
    // of the other, and if both have none the fetch fails.
    void answerChoice_data() {
        QTest::addColumn<int>("plain");  // percent used, -1: no bar
        QTest::addColumn<int>("scoped");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain shows use") << 10 << 35 << "gemini-session=10 plan -";
        QTest::newRow("plain at 0, scoped at 35") << 0 << 35 << "gemini-session=35 plan -";
        QTest::newRow("both at 0") << 0 << 0 << "gemini-session=0 plan -";
        QTest::newRow("plain empty, scoped at 0") << -1 << 0 << "gemini-session=0 plan -";
        QTest::newRow("plain at 0, scoped empty") << 0 << -1 << "gemini-session=0 plan -";
        QTest::newRow("both empty") << -1 << -1 << kBadResponse;
    }
    void answerChoice() {
        QFETCH(int, plain);
        QFETCH(int, scoped);
        QFETCH(QString, result);
        GoogleWorld test;
        test.storeExpiring(3600);
        test.daily.on("POST", GoogleWorld::kLoadPath,
                      Response::json(R"({"cloudaicompanionProject":"p"})"));
        const auto body = [](int used) {
            return used < 0 ? QByteArray("{}") : GoogleWorld::quota(used);
        };
        // Both requests go to the same path, so the handler tells them apart by the body: the
        // plain one is an empty object, the scoped one names the project.
        test.daily.on("POST", GoogleWorld::kQuotaPath, [&](const FakeHttpServer::Request& request) {
            const bool isScoped = request.body.contains("project");
            return Response::json(body(isScoped ? scoped : plain));
        });
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), result);
    }

    // "Ultra" in either tier beats "pro", even a current tier against a paid one. Case doesn't
    // matter, and both id and name are read. Members that are not texts are ignored: in the last
    // row the id 7 and the list holding "ultra" are skipped, and the name "pro" decides.
    void plan_data() {
        QTest::addColumn<QByteArray>("load");
        QTest::addColumn<QString>("plan");
        QTest::newRow("pro paid, Ultra current")
            << QByteArray(
                   R"({"paidTier":{"id":"g1-pro-tier"},"currentTier":{"name":"Gemini ULTRA"}})")
            << "Ultra";
        QTest::newRow("pro only") << QByteArray(R"({"currentTier":{"id":"x","name":"AI Pro"}})")
                                  << "Pro";
        QTest::newRow("neither") << QByteArray(R"({"currentTier":{"id":"free-tier"}})") << "-";
        QTest::newRow("members not texts")
            << QByteArray(R"({"paidTier":{"id":7,"name":"pro"},"currentTier":{"id":["ultra"]}})")
            << "Pro";
    }
    void plan() {
        QFETCH(QByteArray, load);
        QFETCH(QString, plan);
        GoogleWorld test;
        test.storeExpiring(3600);
        test.daily.on("POST", GoogleWorld::kLoadPath, Response::json(load));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        QCOMPARE(runTask(test.signIn().fetchQuota()).plan.value_or("-"), plan);
    }

    void aSignOutDuringAFetchWins() {
        GoogleWorld test;
        test.storeExpiring(30);
        // The sign-out happens while the token request is still open, and the answer that follows
        // carries valid tokens. A fetch that didn't check again after waiting would save them and
        // bring the account back.
        test.google.on("POST", GoogleWorld::kTokenPath, [&test](const FakeHttpServer::Request&) {
            test.signIn().signOut();
            return Response::json(GoogleWorld::tokens("new-access"));
        });
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        // The result of this fetch is not compared; what counts is the state it leaves behind.
        runTask(test.signIn().fetchQuota());
        // The sign-out's removal takes its turn among the keyring writes: once it is done, so is
        // every write asked for before it.
        QTRY_VERIFY(test.secrets.removeCount > 0);
        QVERIFY(!test.signIn().connected());
        QVERIFY(!test.stored());
        // Counts writes, because a token saved first and removed afterwards would leave an empty
        // store as well.
        QCOMPARE(test.secrets.writeCount, 0);
        // Nothing was cached for the signed-out account either.
        QCOMPARE(outcome(runTask(test.signIn().fetchQuota())), kNotRunning);
    }

    void overlappingFetchesShareOneRefresh() {
        GoogleWorld test;
        test.storeExpiring(30);
        test.google.on("POST", GoogleWorld::kTokenPath,
                       Response::json(GoogleWorld::tokens("new-access")));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(5)));
        // Both fetches are started before either has finished, with a token inside the margin, so
        // each of them needs the refresh. One token request has to serve both.
        auto first = test.signIn().fetchQuota();
        auto second = test.signIn().fetchQuota();
        QCOMPARE(outcome(runTask(std::move(first))), "gemini-session=5 plan -");
        QCOMPARE(outcome(runTask(std::move(second))), "gemini-session=5 plan -");
        QCOMPARE(test.google.requests(GoogleWorld::kTokenPath).size(), 1);
    }

    void theReaderReadsThroughTheSignIn() {
        GoogleWorld test;
        test.storeExpiring(3600);
        test.daily.on("POST", GoogleWorld::kLoadPath,
                      Response::json(R"({"currentTier":{"name":"Ultra"}})"));
        serveBoth(test, GoogleWorld::kQuotaPath, Response::json(GoogleWorld::quota(20)));
        // Makes the provider take its numbers from the Google sign-in, which the runner's empty
        // call list confirms below: no process was started.
        test.world.defaults->setString("antigravitySource", "google");
        FakeProcessRunner runner;
        GeminiProvider provider(*test.world.env, runner, test.signIn());
        const LimitsResult result = runTask(provider.fetchLimits());
        QVERIFY(result.ok());
        QCOMPARE(result.bars.size(), 1);
        QCOMPARE(result.bars.first().percent, 20.0);
        QCOMPARE(result.plan, std::optional<QString>("Ultra"));
        // The provider also notes in the settings where the numbers came from.
        QCOMPARE(test.world.defaults->string("antigravityVia"),
                 std::optional<QString>("your Google account"));
        QVERIFY(runner.calls().isEmpty());

        // The clock has not moved, so the answer of 20 would still be fresh. The sign-out has to
        // drop it, or the provider would go on showing a signed-out account.
        test.signIn().signOut();
        QCOMPARE(runTask(provider.fetchLimits()).error->text, kNotRunning);
    }
};

// The servers and the network requests need an event loop but no window, so a core application is
// enough. The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCloudCodeQuota)
#include "tst_cloudcodequota.moc"
