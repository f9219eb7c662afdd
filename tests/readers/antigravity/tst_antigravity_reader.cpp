#include "FakeAntigravityGoogle.h"
#include "FakeHttpServer.h"
#include "FakeProcessRunner.h"
#include "Fixtures.h"
#include "SelfSignedCertificate.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "model/PlanTable.h"
#include "readers/antigravity/GeminiError.h"
#include "readers/antigravity/GeminiProvider.h"
#include "readers/antigravity/LocalhostSession.h"
#include "signin/NotConnectedAntigravityGoogle.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <unistd.h>

namespace {

const QString kSummaryPath =
    QStringLiteral("/exa.language_server_pb.LanguageServerService/RetrieveUserQuotaSummary");
const QString kStatusPath =
    QStringLiteral("/exa.language_server_pb.LanguageServerService/GetUserStatus");
const QString kNotRunning = QStringLiteral("Open Antigravity to update Gemini");
const QString kBadResponse = QString::fromUtf8(
    "Antigravity changed \xE2\x80\x94 we're on it. Numbers return after an "
    "app update.");
const QString kViaMac = QStringLiteral("Antigravity on this Mac");
const QString kViaGoogle = QStringLiteral("your Google account");

// An address on 127.0.0.1 where nothing listens.
QUrl refusingUrl() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QStringList ids(const QList<LimitBar>& bars) {
    QStringList out;
    for (const LimitBar& bar : bars) {
        out.append(bar.id);
    }
    return out;
}

// The outcome as one text: the bar ids, or the error text.
QString outcome(const LimitsResult& result) {
    return result.ok() ? ids(result.bars).join(QLatin1Char(',')) : result.error->text;
}

// What one fake language server answers.
struct Script {
    bool refused = false;  // nothing listens at its address
    int summaryStatus = 404;
    QByteArray summaryBody;
    int statusStatus = 404;
    QByteArray statusBody;
};

void serve(FakeHttpServer& server, const Script& script) {
    server.on("POST", kSummaryPath,
              FakeHttpServer::Response::json(script.summaryBody, script.summaryStatus));
    server.on("POST", kStatusPath,
              FakeHttpServer::Response::json(script.statusBody, script.statusStatus));
}

// The "gemini" entry of a table that held `before` once it records what the read learned.
std::optional<QString> geminiPlan(const LimitsResult& result,
                                  const std::optional<QString>& before = std::nullopt) {
    PlanTable plans;
    plans.record(QStringLiteral("gemini"), before);
    plans.record(QStringLiteral("gemini"), result.plan);
    return plans.contains(QStringLiteral("gemini")) ? std::optional(plans.value("gemini"))
                                                    : std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(Script)

class TestAntigravityReader : public QObject {
    Q_OBJECT

    // Points discovery at `port` through a daemon file naming this (live) process.
    static void advertise(TestEnvironment& test, quint16 port, const QString& token) {
        test.writeHomeFile(QStringLiteral(".gemini/antigravity/daemon/ls_test.json"),
                           QStringLiteral(R"({"pid": %1, "httpPort": %2, "csrfToken": "%3"})")
                               .arg(getpid())
                               .arg(port)
                               .arg(token)
                               .toUtf8());
    }

private slots:
    void requestsAreConnectCallsWithTheToken() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        FakeHttpServer server;
        serve(server, {false, 200, fixture("antigravity/quota-summary.json"), 200, "{}"});
        // Found by the process scan: ps names the server, lsof its port.
        runner.on(QStringLiteral("ps"),
                  QStringLiteral("  812 /opt/antigravity/language_server_linux_x64 --csrf_token "
                                 "tok-812 --x\n"));
        runner.on(QStringLiteral("lsof"),
                  QStringLiteral("p812\nn127.0.0.1:%1\n").arg(server.port()));
        GeminiProvider provider(*test.env, runner, google);

        const LimitsResult result = runTask(provider.fetchLimits());
        QCOMPARE(outcome(result), QStringLiteral("gemini-session,gemini-weekly,gemini-claude"));

        QCOMPARE(server.requests().size(), 2);
        const auto& summary = server.requests().at(0);
        const auto& status = server.requests().at(1);
        QCOMPARE(summary.path, kSummaryPath);
        QCOMPARE(status.path, kStatusPath);
        for (const auto& request : server.requests()) {
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(request.header("Connect-Protocol-Version"), QByteArray("1"));
            QCOMPARE(request.header("X-Codeium-Csrf-Token"), QByteArray("tok-812"));
            QVERIFY(!request.headers.contains("cookie"));
        }
        QCOMPARE(summary.body, QByteArray("{}"));
        QCOMPARE(QJsonDocument::fromJson(status.body).object(),
                 (QJsonObject{{"metadata", QJsonObject{{"ideName", "antigravity"},
                                                       {"extensionName", "antigravity"},
                                                       {"locale", "en"}}}}));
    }

    void sequence_data() {
        QTest::addColumn<Script>("first");
        QTest::addColumn<Script>("second");
        QTest::addColumn<QString>("expected");  // bar ids, or the error text
        QTest::addColumn<int>("firstRequests");
        QTest::addColumn<int>("secondRequests");
        QTest::addColumn<bool>("planKnown");
        QTest::addColumn<QString>("plan");  // empty: none
        const QByteArray summary = fixture("antigravity/quota-summary.json");
        const QByteArray userStatus = fixture("antigravity/user-status.json");
        const Script untouched{false, 200, summary, 200, userStatus};
        const Script refused{true, 0, {}, 0, {}};

        QTest::newRow("summary counts, user status adds the plan")
            << Script{false, 200, summary, 200, R"({"planName": "Pro"})"} << untouched
            << "gemini-session,gemini-weekly,gemini-claude" << 2 << 0 << true << "Pro";
        QTest::newRow("summary counts, user status 500 leaves no plan")
            << Script{false, 200, summary, 500, R"({"planName": "Pro"})"} << untouched
            << "gemini-session,gemini-weekly,gemini-claude" << 2 << 0 << true << "";
        QTest::newRow("summary fails, user status quotas by percent")
            << Script{false, 200, "not json", 200, userStatus} << untouched
            << "gemini-session,gemini-claude" << 2 << 0 << true << "Ultra";
        QTest::newRow("summary without bars does not count")
            << Script{false, 200, R"({"groups": []})", 200,
                      R"([{"label": "Gemini", "quotaInfo": {"remainingFraction": 0.7}},
                          {"label": "Claude", "quotaInfo": {"remainingFraction": 0.1}}])"}
            << untouched << "gemini-claude,gemini-session" << 2 << 0 << true << "";
        QTest::newRow("summary as a list does not count")
            << Script{false, 200, "[1]", 503, "{}"} << refused << "Antigravity error 503" << 2 << 0
            << false << "";
        QTest::newRow("user status without quotas: bad response at once")
            << Script{false, 404, {}, 200, R"({"planName": "Pro"})"} << untouched << kBadResponse
            << 2 << 0 << true << "Pro";
        QTest::newRow("user status 200 that is not JSON: bad response")
            << Script{false, 500, {}, 200, "oops"} << untouched << kBadResponse << 2 << 0 << true
            << "";
        QTest::newRow("403, then refused: the 403")
            << Script{false, 404, {}, 403, "{}"} << refused << "Antigravity error 403" << 2 << 0
            << false << "";
        QTest::newRow("refused, then 500") << refused << Script{false, 404, {}, 500, "{}"}
                                           << "Antigravity error 500" << 0 << 2 << false << "";
        QTest::newRow("both refused") << refused << refused << kNotRunning << 0 << 0 << false << "";
        QTest::newRow("403, then the second counts")
            << Script{false, 404, {}, 403, "{}"} << Script{false, 200, summary, 200, "{}"}
            << "gemini-session,gemini-weekly,gemini-claude" << 2 << 2 << true << "";
    }
    void sequence() {
        QFETCH(Script, first);
        QFETCH(Script, second);
        QFETCH(QString, expected);
        QFETCH(int, firstRequests);
        QFETCH(int, secondRequests);
        QFETCH(bool, planKnown);
        QFETCH(QString, plan);
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        FakeHttpServer firstServer;
        FakeHttpServer secondServer;
        serve(firstServer, first);
        serve(secondServer, second);
        const LanguageServerCandidates candidates{
            {first.refused ? refusingUrl() : firstServer.baseUrl(),
             second.refused ? refusingUrl() : secondServer.baseUrl()},
            "tok"};

        const GeminiProvider::ServerRead read = runTask(provider.readLanguageServer(candidates));
        QCOMPARE(outcome(read.limits), expected);
        QCOMPARE(firstServer.requests().size(), firstRequests);
        QCOMPARE(secondServer.requests().size(), secondRequests);
        QCOMPARE(read.planKnown, planKnown);
        QCOMPARE(read.plan.value_or(QString()), plan);
    }

    void userStatusBarsAreSortedStably() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        FakeHttpServer server;
        serve(server, {false,
                       404,
                       {},
                       200,
                       R"([{"label": "GPT", "quotaInfo": {"remainingFraction": 0.5}},
                           {"label": "Gemini", "quotaInfo": {"remainingFraction": 0.5}}])"});
        const auto read = runTask(provider.readLanguageServer({{server.baseUrl()}, "t"}));
        QCOMPARE(ids(read.limits.bars), (QStringList{"gemini-claude", "gemini-session"}));
    }

    void silentServerTimesOut() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        FakeHttpServer server;
        server.on("POST", kSummaryPath, FakeHttpServer::Response::never());
        server.on("POST", kStatusPath, FakeHttpServer::Response::never());

        auto task = provider.readLanguageServer({{server.baseUrl()}, "t"});
        QTRY_COMPARE(server.requests().size(), 1);
        test.clock.advance(4.9);
        QCOMPARE(server.requests().size(), 1);
        test.clock.advance(0.1);
        QTRY_COMPARE(server.requests().size(), 2);
        test.clock.advance(5);
        const auto read = runTask(std::move(task));
        QCOMPARE(outcome(read.limits), kNotRunning);
    }

    void tlsWithASelfSignedCertificateOnLoopback() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        FakeHttpServer server(selfSignedServerConfiguration({"localhost", "127.0.0.1"}));
        serve(server, {false, 200, fixture("antigravity/quota-summary.json"), 200,
                       R"({"planName": "pro"})"});
        QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));

        const auto read = runTask(provider.readLanguageServer({{server.baseUrl()}, "t"}));
        QCOMPARE(outcome(read.limits),
                 QStringLiteral("gemini-session,gemini-weekly,gemini-claude"));
        QCOMPARE(read.plan, std::optional<QString>("Pro"));
        QCOMPARE(server.requests().size(), 2);
    }

    void tlsUnderAnyOtherNameIsChecked() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        // The certificate even names localhost; it is still trusted by nobody.
        FakeHttpServer server(selfSignedServerConfiguration({"localhost", "127.0.0.1"}));
        serve(server, {false, 200, fixture("antigravity/quota-summary.json"), 200, "{}"});
        QUrl byName = server.baseUrl();
        byName.setHost(QStringLiteral("localhost"));

        const auto read = runTask(provider.readLanguageServer({{byName}, "t"}));
        QCOMPARE(outcome(read.limits), kNotRunning);
        QCOMPARE(server.requests().size(), 0);
    }

    void loopbackTrust_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("127.0.0.1") << QUrl("https://127.0.0.1:4433/x") << true;
        QTest::newRow("localhost") << QUrl("https://localhost:4433/x") << false;
        QTest::newRow("IPv6 loopback") << QUrl("https://[::1]:4433/x") << false;
        QTest::newRow("other loopback address") << QUrl("https://127.0.0.2:4433/x") << false;
        QTest::newRow("name starting with it") << QUrl("https://127.0.0.1.example.com/x") << false;
    }
    void loopbackTrust() {
        QFETCH(QUrl, url);
        QFETCH(bool, trusted);
        QCOMPARE(LocalhostSession::trustLoopback(url), trusted);
    }

    void sessionKeepsNoCookies() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        GeminiProvider provider(*test.env, runner, google);
        FakeHttpServer server;
        FakeHttpServer::Response withCookie =
            FakeHttpServer::Response::json(R"({"planName": "pro"})", 200);
        withCookie.headers.append(
            QPair<QByteArray, QByteArray>("Set-Cookie", "session=abc; Path=/"));
        server.on("POST", kSummaryPath, withCookie);
        server.on("POST", kStatusPath, withCookie);
        runTask(provider.readLanguageServer({{server.baseUrl()}, "t"}));
        runTask(provider.readLanguageServer({{server.baseUrl()}, "t"}));
        QCOMPARE(server.requests().size(), 4);
        for (const auto& request : server.requests()) {
            QVERIFY(!request.headers.contains("cookie"));
        }
    }

    void source_data() {
        QTest::addColumn<QString>("source");  // empty: not set
        QTest::addColumn<QString>("server");  // "none", "good" or "403"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("googleError");  // empty: the Google fetch succeeds
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("plan");  // empty: no entry
        QTest::addColumn<bool>("serverAsked");
        QTest::addColumn<int>("googleCalls");
        const QString local = "gemini-session,gemini-weekly,gemini-claude";
        const QString google = "gemini-weekly";
        const QString earlier = "earlier";

        QTest::newRow("not set: the app")
            << ""
            << "good" << false << "" << local << kViaMac << "Pro" << true << 0;
        QTest::newRow("auto: the app first")
            << "auto"
            << "good" << true << "" << local << kViaMac << "Pro" << true << 0;
        QTest::newRow("unknown text: like auto")
            << "cloud"
            << "none" << true << "" << google << kViaGoogle << "Ultra" << false << 1;
        QTest::newRow("auto, no server, signed in")
            << "auto"
            << "none" << true << "" << google << kViaGoogle << "Ultra" << false << 1;
        QTest::newRow("auto, no server, not signed in")
            << "auto"
            << "none" << false << "" << kNotRunning << earlier << "Old" << false << 0;
        QTest::newRow("auto, failing server, signed in")
            << "auto"
            << "403" << true << "" << google << kViaGoogle << "Ultra" << true << 1;
        QTest::newRow("auto, failing server, not signed in")
            << "auto"
            << "403" << false << ""
            << "Antigravity error 403" << earlier << "Old" << true << 0;
        QTest::newRow("auto, Google fails too: its error")
            << "auto"
            << "403" << true << "Antigravity error 429"
            << "Antigravity error 429" << earlier << "Old" << true << 1;
        QTest::newRow("app, no server, signed in")
            << "app"
            << "none" << true << "" << kNotRunning << earlier << "Old" << false << 0;
        QTest::newRow("google, not signed in, server running")
            << "google"
            << "good" << false << "" << kNotRunning << earlier << "Old" << false << 0;
        QTest::newRow("google, signed in")
            << "google"
            << "good" << true << "" << google << kViaGoogle << "Ultra" << false << 1;
        QTest::newRow("google fails") << "google"
                                      << "good" << true << "Sign-in expired"
                                      << "Sign-in expired" << earlier << "Old" << false << 1;
    }
    void source() {
        QFETCH(QString, source);
        QFETCH(QString, server);
        QFETCH(bool, signedIn);
        QFETCH(QString, googleError);
        QFETCH(QString, expected);
        QFETCH(QString, via);
        QFETCH(QString, plan);
        QFETCH(bool, serverAsked);
        QFETCH(int, googleCalls);
        TestEnvironment test;
        FakeProcessRunner runner;
        runner.on(QStringLiteral("ps"), QString());
        FakeAntigravityGoogle google;
        google.isConnected = signedIn;
        google.answer =
            googleError.isEmpty()
                ? AntigravityGoogle::Quota{{{"gemini-weekly", "Weekly limit", 10, {}, {}}},
                                           "Ultra",
                                           std::nullopt}
                : AntigravityGoogle::Quota{{}, std::nullopt, ReadError::other(googleError)};
        FakeHttpServer languageServer;
        if (server == "good") {
            serve(languageServer, {false, 200, fixture("antigravity/quota-summary.json"), 200,
                                   R"({"planName": "Pro"})"});
        } else {
            serve(languageServer, {false, 404, {}, 403, "{}"});
        }
        if (server != "none") {
            advertise(test, languageServer.port(), "tok");
        }
        if (!source.isEmpty()) {
            test.defaults->setString("antigravitySource", source);
        }
        test.defaults->setString("antigravityVia", "earlier");
        GeminiProvider provider(*test.env, runner, google);

        const LimitsResult result = runTask(provider.fetchLimits());
        QCOMPARE(outcome(result), expected);
        QCOMPARE(test.defaults->string("antigravityVia"), std::optional(via));
        QCOMPARE(geminiPlan(result, QStringLiteral("Old")).value_or(QString()), plan);
        QCOMPARE(languageServer.requests().isEmpty(), !serverAsked);
        QCOMPARE(google.fetches, googleCalls);
    }

    void googleWithoutAPlanRemovesTheEntry() {
        TestEnvironment test;
        FakeProcessRunner runner;
        FakeAntigravityGoogle google;
        google.isConnected = true;
        google.answer = {{{"gemini-session", "Session limit", 5, {}, {}}}, std::nullopt, {}};
        test.defaults->setString("antigravitySource", "google");
        GeminiProvider provider(*test.env, runner, google);
        const LimitsResult result = runTask(provider.fetchLimits());
        QVERIFY(result.ok());
        QCOMPARE(geminiPlan(result, QStringLiteral("Old")), std::nullopt);
        QVERIFY(runner.calls().isEmpty());
    }

    void badResponseStillRecordsThePlan() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        FakeHttpServer server;
        serve(server, {false, 404, {}, 200, R"({"userTier": {"id": "g1-ultra-tier"}})"});
        advertise(test, server.port(), "tok");
        test.defaults->setString("antigravitySource", "app");
        GeminiProvider provider(*test.env, runner, google);
        const LimitsResult result = runTask(provider.fetchLimits());
        QCOMPARE(outcome(result), kBadResponse);
        QCOMPARE(geminiPlan(result), std::optional<QString>("Ultra"));
        QVERIFY(!test.defaults->contains("antigravityVia"));
    }

    void abandonedReadLeavesNoTraces() {
        // A read the refresh gave up on finishes after a newer one: the newer one's plan stays.
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        FakeHttpServer server;
        int summaries = 0;
        server.on("POST", kSummaryPath, [&](const FakeHttpServer::Request&) {
            return ++summaries == 1
                       ? FakeHttpServer::Response::never()
                       : FakeHttpServer::Response::json(fixture("antigravity/quota-summary.json"));
        });
        int statuses = 0;
        server.on("POST", kStatusPath, [&](const FakeHttpServer::Request&) {
            return FakeHttpServer::Response::json(
                ++statuses == 1 ? R"({"planName": "Pro"})"
                                : R"({"planName": "Ultra", "models": [{"label": "Gemini",
                                     "quotaInfo": {"remainingFraction": 0.5}}]})");
        });
        advertise(test, server.port(), "tok");
        GeminiProvider provider(*test.env, runner, google);

        auto abandoned = provider.fetchLimits();
        QTRY_COMPARE(summaries, 1);
        const LimitsResult newer = runTask(provider.fetchLimits());
        QVERIFY(newer.ok());
        QCOMPARE(geminiPlan(newer), std::optional<QString>("Pro"));

        test.clock.advance(5);
        const LimitsResult late = runTask(std::move(abandoned));
        QVERIFY(late.ok());
        QCOMPARE(statuses, 2);
        QCOMPARE(geminiPlan(late, QStringLiteral("Pro")), std::optional<QString>("Pro"));
    }

    void notConnectedGoogleStandIn() {
        NotConnectedAntigravityGoogle google;
        QVERIFY(!google.connected());
        const auto quota = runTask(google.fetchQuota());
        QVERIFY(!quota.ok());
        QCOMPARE(quota.error->text, kNotRunning);
    }
};

QTEST_GUILESS_MAIN(TestAntigravityReader)
#include "tst_antigravity_reader.moc"
