// The website readers in the real browser engine (offscreen) against fake websites on
// 127.0.0.1: each script's requests and answers, the readers' call limits, load waits, sign-in
// cookie gate and log-out. One profile and one page per reader serve the whole class.
#include "FakeSites.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "model/PlanTable.h"
#include "platform/web/LoadDeadline.h"
#include "platform/web/WebProfile.h"
#include "readers/DownloadedReaders.h"
#include "readers/RemoteReader.h"
#include "readers/web/ClaudeWebUsage.h"
#include "readers/web/WebReaders.h"
#include "readers/web/WebUsage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

using Response = FakeHttpServer::Response;

struct Route {
    QByteArray method;
    QString path;
    Response response;
};
using Routes = QList<Route>;

Route get(const QString& path, const QByteArray& body, int status = 200) {
    return {"GET", path, Response::json(body, status)};
}

// "id|label|percent" for each bar: compact to write in a table and to compare.
QStringList describe(const QList<LimitBar>& bars) {
    QStringList out;
    for (const LimitBar& bar : bars) {
        out << QStringLiteral("%1|%2|%3").arg(bar.id, bar.label).arg(bar.percent);
    }
    return out;
}

QString expectedPlan(const QString& raw) {
    return raw.isEmpty() ? QString() : planDisplayName(raw);
}

// The plan a table shows after recording what the read learned, starting from `before`.
QString planAfter(const LimitsResult& result, const std::optional<QString>& before = {}) {
    PlanTable plans;
    plans.record(QStringLiteral("tool"), before);
    plans.record(QStringLiteral("tool"), result.plan);
    return plans.value(QStringLiteral("tool"));
}

}  // namespace

Q_DECLARE_METATYPE(Routes)

class TestWebsiteReaders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> world_;
    std::unique_ptr<FakeSites> sites_;
    DownloadedReaders downloaded_;
    std::unique_ptr<WebReaders> readers_;

    FakeHttpServer& server(const QString& tool) {
        if (tool == "claude")
            return sites_->claude;
        if (tool == "codex")
            return sites_->chatgpt;
        if (tool == "grok")
            return sites_->grok;
        return sites_->cursor;
    }
    HiddenPageReader& reader(const QString& tool) {
        if (tool == "claude") {
            return readers_->claude();
        }
        return *readers_->instance(tool);
    }
    FakeClock& clock() { return world_->clock; }
    QWebEngineCookieStore* cookieStore() { return readers_->profile().profile()->cookieStore(); }

    // Puts a cookie into the shared profile and waits until the engine has taken it.
    bool addCookie(const QByteArray& name, const QByteArray& value, const QUrl& origin,
                   const QString& domain = {}, const QDateTime& expires = {}) {
        QNetworkCookie cookie(name, value);
        cookie.setPath("/");
        if (!domain.isEmpty()) {
            cookie.setDomain(domain);
        }
        if (expires.isValid()) {
            cookie.setExpirationDate(expires);
        }
        QSignalSpy added(cookieStore(), &QWebEngineCookieStore::cookieAdded);
        cookieStore()->setCookie(cookie, origin);
        return added.wait(10000);
    }
    // The sign-in cookies of Grok and Cursor, on the fake sites' host.
    void signIn() {
        const QUrl origin = sites_->cursor.baseUrl();
        QVERIFY(addCookie("sso", "grok-session", origin));
        QVERIFY(addCookie("WorkosCursorSessionToken", "cursor-session", origin));
    }
    void route(const QString& tool, const Routes& routes) {
        for (const Route& r : routes) {
            server(tool).on(r.method, r.path, r.response);
        }
    }
    // A reader as if new: no cache, no call limit, home page loaded afresh.
    void fresh(const QString& tool) {
        reader(tool).reset();
        runTask(reader(tool).ensureLoaded());
        server(tool).clearRequests();
    }
    LimitsResult fetch(const QString& tool) { return runTask(reader(tool).fetch()); }
    static QString errorText(const LimitsResult& result) {
        return result.error ? result.error->text : QString();
    }
    // Waits (in real time, for the browser) until the site has seen a request for `path`.
    bool requested(const QString& tool, const QString& path, int count = 1) {
        return QTest::qWaitFor([&] { return server(tool).requests(path).size() >= count; }, 15000);
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<TestEnvironment>();
        sites_ = std::make_unique<FakeSites>();
        sites_->pointAt(*world_->defaults);
        world_->reopenDefaults();
        readers_ = std::make_unique<WebReaders>(*world_->env, downloaded_);
        // The engine takes cookies only once it runs, that is once a page exists.
        runTask(reader("codex").ensureLoaded());
        signIn();
    }
    void cleanupTestCase() {
        readers_.reset();
        sites_.reset();
        world_.reset();
    }

    void registry() {
        QCOMPARE(readers_->instance("grok"), readers_->instance("grok"));
        QVERIFY(readers_->instance("claude") == nullptr);
        QVERIFY(readers_->instance("gemini") == nullptr);
        QCOMPARE(readers_->instance("codex")->site(), "chatgpt.com");
        QCOMPARE(readers_->claude().toolId(), "claude");
    }

    void answers_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Routes>("routes");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<QString>("plan");  // raw plan text; empty: none recorded
        QTest::addColumn<QString>("error");

        const QString changed = QString::fromUtf8(
            "The website changed \u2014 we're on it. Numbers return after an app update.");
        const Route session = get("/api/auth/session", R"({"accessToken":"token-1"})");

        QTest::newRow("chatgpt: both windows")
            << "codex"
            << Routes{session, get("/backend-api/wham/usage", fixture("codex/wham-usage.json"))}
            << QStringList{"primary|Current session|12", "secondary|This week|0"} << "pro"
            << "";
        QTest::newRow("chatgpt: camel case")
            << "codex" << Routes{session, get("/backend-api/wham/usage", R"({"planType":"plus",
                   "rateLimit":{"primaryWindow":{"usedPercent":55.5,"resetAt":1772360129},
                   "secondaryWindow":{"usedPercent":null}}})")}
            << QStringList{"primary|Current session|55.5"} << "plus"
            << "";
        QTest::newRow("chatgpt: session without token")
            << "codex" << Routes{get("/api/auth/session", "{}")} << QStringList() << ""
            << "Not logged in to chatgpt.com";
        QTest::newRow("chatgpt: usage 403")
            << "codex" << Routes{session, get("/backend-api/wham/usage", "{}", 403)}
            << QStringList() << ""
            << "Not logged in to chatgpt.com";
        QTest::newRow("chatgpt: usage 429")
            << "codex" << Routes{session, get("/backend-api/wham/usage", "{}", 429)}
            << QStringList() << ""
            << "chatgpt.com asked to wait";
        QTest::newRow("chatgpt: usage 500")
            << "codex" << Routes{session, get("/backend-api/wham/usage", "{}", 500)}
            << QStringList() << ""
            << "chatgpt.com error 500";
        QTest::newRow("chatgpt: changed site")
            << "codex" << Routes{session, get("/backend-api/wham/usage", R"({"limits":[]})")}
            << QStringList() << "" << changed;

        const auto limits = [](const QByteArray& body, int status = 200) {
            return Route{"POST", "/rest/rate-limits", Response::json(body, status)};
        };
        QTest::newRow("grok: two-hour window")
            << "grok" << Routes{limits(fixture("grok/rate-limits.json"))}
            << QStringList{"primary|2-hour limit|75"} << ""
            << "";
        QTest::newRow("grok: no queries, short window")
            << "grok"
            << Routes{limits(R"({"totalQueries":0,"remainingQueries":0,"windowSizeSeconds":1000})")}
            << QStringList{"primary|Current limit|0"} << ""
            << "";
        QTest::newRow("grok: more used than allowed")
            << "grok" << Routes{limits(R"({"totalQueries":10,"remainingQueries":-5})")}
            << QStringList{"primary|Current limit|100"} << ""
            << "";
        QTest::newRow("grok: changed site")
            << "grok" << Routes{limits(R"({"totalQueries":10})")} << QStringList() << "" << changed;
        QTest::newRow("grok: 401") << "grok" << Routes{limits("{}", 401)} << QStringList() << ""
                                   << "Not logged in to grok.com";
        QTest::newRow("grok: 429") << "grok" << Routes{limits("{}", 429)} << QStringList() << ""
                                   << "grok.com asked to wait";

        QTest::newRow("cursor: plan total and on-demand")
            << "cursor" << Routes{get("/api/usage-summary", fixture("cursor/usage-summary.json"))}
            << QStringList{"primary|This month|42", "on-demand|On-demand spending cap|50"} << "Pro"
            << "";
        QTest::newRow("cursor: auto and API, no personal limit")
            << "cursor" << Routes{get("/api/usage-summary", R"({"individualUsage":{
                   "plan":{"autoPercentUsed":10,"apiPercentUsed":20},
                   "overall":{"used":1,"limit":2}}})")}
            << QStringList{"auto|Auto models this month|10", "api|API models this month|20"} << ""
            << "";
        QTest::newRow("cursor: team pool")
            << "cursor" << Routes{get("/api/usage-summary", R"({"membershipType":"team",
                   "individualUsage":{"plan":{"enabled":false,"totalPercentUsed":9}},
                   "teamUsage":{"pooled":{"used":3,"limit":4}}})")}
            << QStringList{"primary|Shared team monthly limit|75"} << "Team"
            << "";
        QTest::newRow("cursor: challenge page")
            << "cursor"
            << Routes{{"GET", "/api/usage-summary",
                       Response::html("<html>checking your browser</html>", 403)}}
            << QStringList() << ""
            << "cursor.com error 403";
        QTest::newRow("cursor: challenge header")
            << "cursor"
            << Routes{{"GET", "/api/usage-summary",
                       Response{
                           503,
                           "{}",
                           {{"Content-Type", "application/json"}, {"cf-mitigated", "challenge"}},
                           false}}}
            << QStringList() << ""
            << "cursor.com error 503";
        QTest::newRow("cursor: 403 in JSON is a sign-in problem")
            << "cursor" << Routes{get("/api/usage-summary", "{}", 403)} << QStringList() << ""
            << "Not logged in to cursor.com";
        QTest::newRow("cursor: 429")
            << "cursor" << Routes{get("/api/usage-summary", "{}", 429)} << QStringList() << ""
            << "cursor.com asked to wait";
        QTest::newRow("cursor: 500")
            << "cursor" << Routes{get("/api/usage-summary", "{}", 500)} << QStringList() << ""
            << "cursor.com error 500";
        QTest::newRow("cursor: older accounts count requests")
            << "cursor"
            << Routes{get("/api/usage-summary", "{}", 404),
                      get("/api/auth/me", R"({"sub":"user 1"})"),
                      get("/api/usage", R"({"gpt-4":{"numRequestsTotal":150,
                          "maxRequestUsage":500},"startOfMonth":"2026-03-01T00:00:00.000Z"})")}
            << QStringList{"primary|Monthly requests (legacy)|30"} << ""
            << "";
        QTest::newRow("cursor: older account without counts")
            << "cursor"
            << Routes{get("/api/usage-summary", "{}", 405), get("/api/auth/me", R"({"id":7})"),
                      get("/api/usage", "{}")}
            << QStringList() << "" << changed;
        QTest::newRow("cursor: older account without a user")
            << "cursor" << Routes{get("/api/usage-summary", "{}", 404), get("/api/auth/me", "{}")}
            << QStringList() << ""
            << "Not logged in to cursor.com";

        QTest::newRow("claude: no organisation")
            << "claude" << Routes{get("/api/organizations", "[]")} << QStringList() << ""
            << "Not logged in to claude.ai";
        QTest::newRow("claude: organisations 403")
            << "claude" << Routes{get("/api/organizations", "{}", 403)} << QStringList() << ""
            << "Not logged in to claude.ai";
        QTest::newRow("claude: 429")
            << "claude" << Routes{get("/api/organizations", "{}", 429)} << QStringList() << ""
            << "claude.ai asked to wait";
        QTest::newRow("claude: usage 500")
            << "claude"
            << Routes{get("/api/organizations", R"([{"uuid":"o1"}])"),
                      get("/api/organizations/o1/usage", "{}", 500)}
            << QStringList() << ""
            << "claude.ai error 500";
        QTest::newRow("claude: usage not an object")
            << "claude"
            << Routes{get("/api/organizations", R"([{"uuid":"o1"}])"),
                      get("/api/organizations/o1/usage", "[1]")}
            << QStringList() << "" << changed;
    }
    void answers() {
        QFETCH(QString, tool);
        QFETCH(Routes, routes);
        QFETCH(QStringList, bars);
        QFETCH(QString, plan);
        QFETCH(QString, error);

        fresh(tool);
        route(tool, routes);
        const LimitsResult result = fetch(tool);
        QCOMPARE(errorText(result), error);
        QCOMPARE(describe(result.bars), bars);
        QCOMPARE(planAfter(result), expectedPlan(plan));
        if (result.ok()) {
            QCOMPARE(reader(tool).fetchedAt(), clock().now());
        }
    }

    void chatgptRequests() {
        fresh("codex");
        route("codex", {get("/api/auth/session", "{}")});
        QVERIFY(!fetch("codex").ok());
        QVERIFY(sites_->chatgpt.requests("/backend-api/wham/usage").isEmpty());

        route("codex", {get("/api/auth/session", R"({"accessToken":"token-1"})"),
                        get("/backend-api/wham/usage", R"({"rate_limit":{"primary_window":
                            {"used_percent":1,"reset_after_seconds":3600}}})")});
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const LimitsResult result = fetch("codex");
        QVERIFY(result.ok());
        const auto usage = sites_->chatgpt.requests("/backend-api/wham/usage");
        QCOMPARE(usage.size(), 1);
        QCOMPARE(usage[0].header("authorization"), "Bearer token-1");
        // The page's own clock places the reset an hour on, to the minute.
        QVERIFY(result.bars[0].resetsAt.has_value());
        QVERIFY(qAbs(before.addSecs(3600).secsTo(*result.bars[0].resetsAt)) <= 90);
        QCOMPARE(planAfter(result), QString());
    }

    void grokAndCursorRequests() {
        fresh("grok");
        route("grok",
              {{"POST", "/rest/rate-limits", Response::json(fixture("grok/rate-limits.json"))}});
        QVERIFY(fetch("grok").ok());
        const auto asked = sites_->grok.requests("/rest/rate-limits");
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].header("content-type").startsWith("application/json"));
        QCOMPARE(QJsonDocument::fromJson(asked[0].body).object(),
                 (QJsonObject{{"requestKind", "DEFAULT"}, {"modelName", "grok-3"}}));
        QVERIFY(asked[0].header("cookie").contains("sso=grok-session"));

        fresh("cursor");
        route("cursor",
              {get("/api/usage-summary", "{}", 404), get("/api/auth/me", R"({"sub":"a b&c"})"),
               get("/api/usage", R"({"gpt-4":{"numRequests":1,"maxRequestUsage":2},
                             "startOfMonth":"2026-01-31T00:00:00.000Z"})")});
        const LimitsResult result = fetch("cursor");
        QVERIFY(result.ok());
        QCOMPARE(sites_->cursor.requests("/api/usage").value(0).query, "user=a%20b%26c");
        // One calendar month after the start of the month, as the page's calendar counts it.
        QCOMPARE(result.bars[0].resetsAt, QDateTime(QDate(2026, 3, 3), QTime(0, 0), Qt::UTC));
    }

    void claudeReadsTheChatOrganisation() {
        fresh("claude");
        route("claude", {get("/api/organizations", R"([{"uuid":"o1","capabilities":["api"]},
                   {"uuid":"o2","capabilities":["chat","claude_max_5x"]}])"),
                         get("/api/organizations/o2/usage", R"({"five_hour":{"utilization":31,
                   "resets_at":"2026-03-01T10:15:29Z"},"extra_usage":{"is_enabled":true,
                   "monthly_credit_limit":5000,"used_credits":2500,"currency":"usd"}})"),
                         get("/api/organizations/o2/prepaid/credits", "{}", 500)});
        const LimitsResult result = fetch("claude");
        QCOMPARE(sites_->claude.requests("/api/organizations/o2/usage").size(), 1);
        QVERIFY(sites_->claude.requests("/api/organizations/o1/usage").isEmpty());
        // Both optional answers are asked for, whatever they answer.
        QCOMPARE(sites_->claude.requests("/api/organizations/o2/overage_spend_limit").size(), 1);
        QCOMPARE(sites_->claude.requests("/api/organizations/o2/prepaid/credits").size(), 1);
        QCOMPARE(planAfter(result), planDisplayName("max"));
        QVERIFY2(result.ok(), qPrintable(errorText(result)));
        QCOMPARE(result.bars.first().id, "five_hour");
        QCOMPARE(result.bars.first().percent, 31.0);
        // The overage endpoint said nothing usable: the usage's own extra_usage gives the bar.
        QCOMPARE(result.bars.last().id, "extra_usage");
        QCOMPARE(result.bars.last().percent, 50.0);
    }

    void claudePlan_data() {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("plan");
        QTest::newRow("pro capability") << R"({"uuid":"o","capabilities":["chat","claude_pro"]})"
                                        << "pro";
        QTest::newRow("tier") << R"({"uuid":"o","capabilities":["chat"],
                                     "rate_limit_tier":"default_raven","billing_type":"x"})"
                              << "default_raven";
        QTest::newRow("billing type") << R"({"uuid":"o","billing_type":"stripe_team"})"
                                      << "stripe_team";
        QTest::newRow("nothing") << R"({"uuid":"o"})"
                                 << "";
    }
    void claudePlan() {
        QFETCH(QString, organisation);
        QFETCH(QString, plan);
        fresh("claude");
        route("claude", {get("/api/organizations", "[" + organisation.toUtf8() + "]"),
                         get("/api/organizations/o/usage", "{}")});
        QCOMPARE(planAfter(fetch("claude"), QStringLiteral("Old")), expectedPlan(plan));
    }

    void callLimits() {
        fresh("codex");
        const Route session = get("/api/auth/session", R"({"accessToken":"t"})");
        const auto usage = [](int percent) {
            return get("/backend-api/wham/usage",
                       QStringLiteral(R"({"rate_limit":{"primary_window":{"used_percent":%1}}})")
                           .arg(percent)
                           .toUtf8());
        };
        route("codex", {session, usage(10)});
        QVERIFY(fetch("codex").ok());
        const auto asked = [&] {
            return sites_->chatgpt.requests("/backend-api/wham/usage").size();
        };

        route("codex", {usage(20)});
        clock().advance(19);
        QCOMPARE(describe(fetch("codex").bars), QStringList{"primary|Current session|10"});
        QCOMPARE(asked(), 1);
        clock().advance(2);
        QCOMPARE(describe(fetch("codex").bars), QStringList{"primary|Current session|20"});
        QCOMPARE(asked(), 2);

        // Asked to wait while bars are at hand: those bars, without error, for 300 seconds.
        clock().advance(21);
        route("codex", {get("/backend-api/wham/usage", "{}", 429)});
        LimitsResult result = fetch("codex");
        QVERIFY(result.ok());
        QCOMPARE(describe(result.bars), QStringList{"primary|Current session|20"});
        clock().advance(299);
        QVERIFY(fetch("codex").ok());
        QCOMPARE(asked(), 3);
        clock().advance(2);
        route("codex", {usage(30)});
        QCOMPARE(describe(fetch("codex").bars), QStringList{"primary|Current session|30"});
        QCOMPARE(asked(), 4);

        // A sign-in problem drops the bars: a wait asked for afterwards has none to give.
        clock().advance(21);
        route("codex", {get("/backend-api/wham/usage", "{}", 401)});
        QCOMPARE(errorText(fetch("codex")), "Not logged in to chatgpt.com");
        route("codex", {get("/backend-api/wham/usage", "{}", 429)});
        QCOMPARE(errorText(fetch("codex")), "chatgpt.com asked to wait");
        // ...and with no bars the wait does not hold: the next fetch asks at once.
        QCOMPARE(errorText(fetch("codex")), "chatgpt.com asked to wait");
        QCOMPARE(asked(), 7);

        // A reload lifts the limit but keeps the bars; an error answer keeps them too.
        route("codex", {usage(40)});
        QVERIFY(fetch("codex").ok());
        reader("codex").reload();
        route("codex", {get("/backend-api/wham/usage", "{}", 500)});
        QCOMPARE(errorText(fetch("codex")), "chatgpt.com error 500");
        QCOMPARE(describe(*reader("codex").lastBars()), QStringList{"primary|Current session|40"});
    }

    void cookieGate() {
        fresh("cursor");
        route("cursor", {get("/api/usage-summary", fixture("cursor/usage-summary.json"))});
        QVERIFY(fetch("cursor").ok());

        runTask(reader("cursor").logOut());
        QVERIFY(!readers_->instance("cursor")->hasAuthCookie());
        sites_->cursor.clearRequests();
        clock().advance(60);
        QCOMPARE(errorText(fetch("cursor")), "Not logged in to cursor.com");
        QVERIFY(!reader("cursor").lastBars());
        // A request sent after all would also be counted by the exact count below, behind the
        // cookie waits and the signed-in fetch on the same page.
        QVERIFY(sites_->cursor.requests("/api/usage-summary").isEmpty());

        // An empty sign-in cookie does not count; a real one opens the gate.
        QVERIFY(addCookie("WorkosCursorSessionToken", "", sites_->cursor.baseUrl()));
        QCOMPARE(errorText(fetch("cursor")), "Not logged in to cursor.com");
        signIn();
        QVERIFY(fetch("cursor").ok());
        QCOMPARE(sites_->cursor.requests("/api/usage-summary").size(), 1);

        // ChatGPT has no sign-in cookie names: any cookie of the site lets it ask.
        QVERIFY(readers_->instance("codex")->provider().authCookies.isEmpty());
    }

    void signInCookies_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("expiresInDays");  // 0: ends with the session
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("accounts domain")
            << QByteArray("sso") << QByteArray("v") << "https://accounts.x.ai"
            << ".x.ai" << 30 << true;
        QTest::newRow("accounts host itself")
            << QByteArray("sso") << QByteArray("v") << "https://accounts.x.ai"
            << "" << 30 << true;
        QTest::newRow("site subdomain")
            << QByteArray("sso-rw") << QByteArray("v") << "https://www.grok.com"
            << ".grok.com" << 0 << true;
        QTest::newRow("empty value") << QByteArray("sso") << QByteArray("") << "https://grok.com"
                                     << "" << 30 << false;
        QTest::newRow("expired") << QByteArray("sso") << QByteArray("v") << "https://grok.com"
                                 << "" << -1 << false;
        QTest::newRow("other name")
            << QByteArray("session") << QByteArray("v") << "https://grok.com"
            << "" << 30 << false;
        QTest::newRow("other domain of the same ending")
            << QByteArray("sso") << QByteArray("v") << "https://max.ai"
            << "" << 30 << false;
        QTest::newRow("lookalike site")
            << QByteArray("sso") << QByteArray("v") << "https://notgrok.com"
            << "" << 30 << false;
    }
    void signInCookies() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(QString, origin);
        QFETCH(QString, domain);
        QFETCH(int, expiresInDays);
        QFETCH(bool, signedIn);

        WebProvider grok = WebProvider::all(ServiceAddresses(Defaults()))["grok"];
        WebUsage reader(readers_->profile(), grok, downloaded_);
        const auto forget = [&] {
            runTask(readers_->profile().removeCookies(
                [](const QString& d) { return !d.contains("127.0.0.1"); }));
        };
        forget();
        QVERIFY(!reader.hasAuthCookie());
        // The engine drops a cookie that is already past its date; the record must not
        // count one that runs out later either, so expiry is judged on our clock. The engine
        // judges dates on the computer's clock, so ours catches up with it first (as after a
        // sleep): a date a day past the clock's start is already gone on later days.
        clock().suspend(qMax<qint64>(0, clock().now().secsTo(QDateTime::currentDateTimeUtc())));
        const QDateTime expires =
            expiresInDays == 0 ? QDateTime() : clock().now().addDays(qMax(expiresInDays, 1));
        QVERIFY(addCookie(name, value, QUrl(origin), domain, expires));
        if (expiresInDays < 0) {
            clock().advance(2 * 86400);
        }
        QCOMPARE(reader.hasAuthCookie(), signedIn);
        forget();
        QVERIFY(!reader.page().exists());
    }

    void logOutRemovesOnlyTheSite() {
        fresh("codex");
        route("codex", {get("/api/auth/session", R"({"accessToken":"t"})"),
                        get("/backend-api/wham/usage", fixture("codex/wham-usage.json"))});
        QVERIFY(fetch("codex").ok());
        QVERIFY(addCookie("elsewhere", "v", QUrl("https://example.org")));
        sites_->chatgpt.clearRequests();

        runTask(reader("codex").logOut());
        const QList<CookieRecord::Entry> left = readers_->profile().cookies();
        QVERIFY(std::none_of(left.begin(), left.end(),
                             [](const auto& cookie) { return cookie.belongsTo("127.0.0.1"); }));
        QVERIFY(std::any_of(left.begin(), left.end(),
                            [](const auto& cookie) { return cookie.name == "elsewhere"; }));
        QVERIFY(!reader("codex").lastBars());
        QVERIFY(!reader("codex").fetchedAt());
        // The page goes with the sign-in; nothing is loaded for it any more.
        QVERIFY(!reader("codex").page().exists());
        QVERIFY(sites_->chatgpt.requests("/").isEmpty());
        signIn();
    }

    void loadWaits() {
        fresh("grok");
        route("grok",
              {{"POST", "/rest/rate-limits", Response::json(fixture("grok/rate-limits.json"))}});
        // Two callers waiting for the page are both let go by the one finished load.
        reader("grok").reset();
        auto first = reader("grok").fetch();
        auto second = reader("grok").fetch();
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());

        // A home page that never arrives: the wait ends after 15 seconds all the same.
        sites_->grok.on("GET", "/", Response::never());
        sites_->grok.clearRequests();
        reader("grok").reload();
        QVERIFY(requested("grok", "/"));
        bool done = false;
        auto waiting = [](HiddenPageReader& r, bool& flag) -> QCoro::Task<> {
            co_await r.ensureLoaded();
            flag = true;
        }(reader("grok"), done);
        // Only the page's load, which never ends here, or the clock lets the wait go.
        QVERIFY(!done);
        clock().advance(14);
        QVERIFY(!done);
        clock().advance(1);
        QVERIFY(done);
        runTask(std::move(waiting));
        QCOMPARE(sites_->grok.requests("/").size(), 1);

        // A load older than 15 seconds counts as stale and starts again.
        clock().advance(1);
        auto again = reader("grok").ensureLoaded();
        QVERIFY(requested("grok", "/", 2));
        clock().advance(15);
        runTask(std::move(again));

        sites_->grok.on("GET", "/", FakeSites::page("Grok"));
        fresh("grok");
    }

    void hangingLoadIsStopped() {
        // A home page that never arrives is given up after a minute, as a request time-out
        // would, and the page does not count as loaded.
        fresh("grok");
        sites_->grok.on("GET", "/", Response::never());
        sites_->grok.clearRequests();
        reader("grok").reload();
        QVERIFY(requested("grok", "/"));
        QTRY_VERIFY(reader("grok").page().loading());
        // A load asked for halfway has a minute of its own, though the page never stopped
        // loading in between.
        clock().advance(LoadDeadline::kLoadTimeout / 2);
        reader("grok").reload();
        QVERIFY(requested("grok", "/", 2));
        // A deadline that stops the page does so there and then, inside advance().
        clock().advance(LoadDeadline::kLoadTimeout / 2);
        QVERIFY(reader("grok").page().loading());
        clock().advance(LoadDeadline::kLoadTimeout / 2 - 1);
        QVERIFY(reader("grok").page().loading());
        clock().advance(1);
        QTRY_VERIFY(!reader("grok").page().loading());
        QVERIFY(!reader("grok").page().loaded());

        // The next load starts afresh and is not cut short by the old load's time.
        sites_->grok.on("GET", "/", FakeSites::page("Grok"));
        fresh("grok");
        QVERIFY(reader("grok").page().loaded());
    }

    void scriptDeadline() {
        fresh("codex");
        route("codex", {get("/api/auth/session", R"({"accessToken":"t"})"),
                        {"GET", "/backend-api/wham/usage", Response::never()}});
        auto pending = reader("codex").fetch();
        QVERIFY(requested("codex", "/backend-api/wham/usage"));
        clock().advance(HiddenPage::kScriptDeadline);
        const LimitsResult result = runTask(std::move(pending));
        QCOMPARE(errorText(result), "The page did not answer in time");
        QCOMPARE(result.error->kind, ReadError::Kind::other);

        // A page that moves on while its script runs ends the script there and then. (Another
        // address than the one still hanging: the engine queues a second request for that.)
        route("codex", {{"GET", "/api/auth/session", Response::never()}});
        sites_->chatgpt.clearRequests();
        auto cut = reader("codex").fetch();
        QVERIFY(requested("codex", "/api/auth/session"));
        reader("codex").reload();
        const LimitsResult ended = runTask(std::move(cut));
        QVERIFY(!ended.ok());
        QVERIFY(errorText(ended) != "The page did not answer in time");
    }

    // A reader that goes while a read waits on its page (the app quits) ends that read there
    // and then, as failed, whether the page was still loading from a site that never answers
    // or its script was still running: nothing would wake the read later, and what is left of
    // it must not touch the reader.
    void aReaderThatGoesEndsItsRead_data() {
        QTest::addColumn<bool>("pageLoads");
        QTest::newRow("page still loading") << false;
        QTest::newRow("script still running") << true;
    }
    void aReaderThatGoesEndsItsRead() {
        QFETCH(bool, pageLoads);
        FakeHttpServer site;
        site.on("GET", "/", pageLoads ? FakeSites::page("Slow") : Response::never());
        site.on("GET", "/usage", Response::never());
        WebProvider provider = readers_->providers().value("grok");
        provider.home = site.baseUrl().resolved(QUrl("/"));
        provider.script = QStringLiteral("await fetch('/usage'); return '{}';");
        auto going = std::make_unique<WebUsage>(readers_->profile(), provider, downloaded_);
        std::optional<LimitsResult> result;
        auto read = [](HiddenPageReader& r, std::optional<LimitsResult>& out) -> QCoro::Task<> {
            out = co_await r.fetch();
        }(*going, result);
        const QString waitsOn = pageLoads ? "/usage" : "/";
        QVERIFY(QTest::qWaitFor([&] { return !site.requests(waitsOn).isEmpty(); }, 30000));
        QVERIFY(!result);

        going.reset();
        QVERIFY(result);
        QCOMPARE(errorText(*result), "The page was closed");
        runTask(std::move(read));
    }

    void scriptErrorsPassOn() {
        fresh("codex");
        route("codex", {get("/api/auth/session", R"({"accessToken":"t"})"),
                        {"GET", "/backend-api/wham/usage", Response::html("<html>")}});
        const LimitsResult result = fetch("codex");
        QVERIFY(!result.ok());
        QVERIFY(!errorText(result).isEmpty());
        QVERIFY(!errorText(result).contains("chatgpt.com"));
    }

    void downloadedReaderWins() {
        const auto decoded = RemoteReader::decode(QJsonDocument::fromJson(R"({"enabled":true,
            "bars":[{"id":"r","label":"Remote","percent":"used"}],"plan":"tier"})")
                                                      .object());
        QVERIFY(decoded);
        downloaded_.replace({{"grok", *decoded}});
        fresh("grok");
        route("grok", {{"POST", "/rest/rate-limits",
                        Response::json(R"({"totalQueries":4,"remainingQueries":1,
                                           "used":33,"tier":"team"})")}});
        const LimitsResult result = fetch("grok");
        downloaded_.replace({});
        QCOMPARE(describe(result.bars), QStringList{"r|Remote|33"});
        QCOMPARE(planAfter(result), planDisplayName("team"));

        // Without a reader that reads it, an answer with only `raw` is a changed site.
        fresh("grok");
        route("grok", {{"POST", "/rest/rate-limits", Response::json(R"({"used":33})")}});
        QVERIFY(!fetch("grok").ok());
    }

    void freshInstallKeepsNothing() {
        Environment fresh = *world_->env;
        fresh.simulateFreshInstall = true;
        WebProfile offTheRecord(fresh);
        QVERIFY(offTheRecord.profile()->isOffTheRecord());
        QVERIFY(!readers_->profile().profile()->isOffTheRecord());
        QVERIFY(readers_->profile().profile()->persistentStoragePath().startsWith(
            world_->home().section('/', 0, -2)));
    }
};

MW_WEB_TEST_MAIN(TestWebsiteReaders)
#include "tst_websitereaders.moc"
