#include "FakeHttpServer.h"
#include "FakeSecretStore.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "model/PlanTable.h"
#include "model/ServiceAddresses.h"
#include "readers/DownloadedReaders.h"
#include "readers/RemoteReader.h"
#include "readers/claude/ClaudeOfficialUsage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kPath = QStringLiteral("/api/oauth/usage");
const QString kSecret = QStringLiteral("Claude Code-credentials");
const QString kFile = QStringLiteral(".claude/.credentials.json");

QByteArray credentials(const QString& token, const QString& plan = QString()) {
    QJsonObject oauth{{"accessToken", token}, {"refreshToken", "never-read"}};
    if (!plan.isEmpty()) {
        oauth.insert("subscriptionType", plan);
    }
    return QJsonDocument(QJsonObject{{"claudeAiOauth", oauth}}).toJson();
}

FakeHttpServer::Response usage(int sessionPercent = 42) {
    return FakeHttpServer::Response::json(
        QStringLiteral(R"({"five_hour":{"utilization":%1,"resets_at":null},)"
                       R"("seven_day":{"utilization":7}})")
            .arg(sessionPercent)
            .toUtf8());
}

FakeHttpServer::Response status(int code, QList<QPair<QByteArray, QByteArray>> headers = {}) {
    return FakeHttpServer::Response{code, "{}", std::move(headers), false};
}

// One private world per test: fake clock and folders, a fake usage endpoint, a fake keyring
// holding Claude Code's item, and a reader made over them.
struct World {
    TestEnvironment t;
    FakeHttpServer server;
    FakeSecretStore secrets;
    DownloadedReaders downloaded;
    std::unique_ptr<ClaudeOfficialUsage> reader;

    World() {
        secrets.named.insert(kSecret, {credentials("token-1"), false});
        start();
    }

    // (Re)makes the reader over the current settings, as a launch would.
    void start() {
        t.defaults->setString(ServiceAddresses::settingKey(ServiceAddresses::Service::anthropicApi),
                              server.baseUrl().toString());
        reader = std::make_unique<ClaudeOfficialUsage>(*t.env, secrets, downloaded);
    }

    LimitsResult fetch(bool silent = false) { return runTask(reader->fetchOfficialLimits(silent)); }
    qsizetype requests() const { return server.requests(kPath).size(); }
    QByteArray lastToken() const { return server.requests(kPath).last().header("Authorization"); }
};

QString errorText(const LimitsResult& result) {
    return result.error ? result.error->text : QStringLiteral("(no error)");
}

}  // namespace

class TestClaudeOfficialUsage : public QObject {
    Q_OBJECT

private slots:
    void readsTheEndpointWithClaudeCodesToken() {
        World world;
        world.server.on("GET", kPath,
                        FakeHttpServer::Response::json(fixture("claude/oauth-usage.json")));
        QVERIFY(!world.reader->officialFetchedAt());

        const LimitsResult result = world.fetch();
        QVERIFY2(result.ok(), qPrintable(errorText(result)));
        QCOMPARE(result.bars.size(), 3);
        QCOMPARE(result.bars[0].id, QStringLiteral("five_hour"));
        QCOMPARE(world.reader->officialFetchedAt(), world.t.clock.now());

        const FakeHttpServer::Request request = world.server.requests(kPath).first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(request.header("anthropic-beta"), QByteArray("oauth-2025-04-20"));
    }

    void readsCredentialsFromTheKeyringThenTheFile_data() {
        QTest::addColumn<QByteArray>("keyring");  // empty: no item
        QTest::addColumn<QByteArray>("file");     // empty: no file
        QTest::addColumn<QByteArray>("token");    // empty: no login
        QTest::addColumn<QString>("plan");        // the plan table's entry afterwards

        const QByteArray fileCredentials = fixture("claude/credentials.json");
        QTest::newRow("keyring") << credentials("from-keyring", "pro") << QByteArray()
                                 << QByteArray("from-keyring") << "Pro";
        QTest::newRow("file") << QByteArray() << fileCredentials
                              << QByteArray("sk-ant-oat01-file-token") << "Max";
        QTest::newRow("keyring wins")
            << credentials("from-keyring") << fileCredentials << QByteArray("from-keyring") << "";
        QTest::newRow("keyring item without a token, file not tried")
            << QByteArray(R"({"claudeAiOauth":{"subscriptionType":"pro"}})") << fileCredentials
            << QByteArray() << "";
        QTest::newRow("keyring item not JSON")
            << QByteArray("token") << fileCredentials << QByteArray() << "";
        QTest::newRow("token not text") << QByteArray(R"({"claudeAiOauth":{"accessToken":5}})")
                                        << QByteArray() << QByteArray() << "";
        QTest::newRow("empty token, plan still recorded")
            << QByteArray(R"({"claudeAiOauth":{"accessToken":"","subscriptionType":"team"}})")
            << QByteArray() << QByteArray() << "Team";
        QTest::newRow("no claudeAiOauth object")
            << QByteArray(R"({"claudeAiOauth":"x","accessToken":"y"})") << QByteArray()
            << QByteArray() << "";
        QTest::newRow("a list") << QByteArray("[]") << QByteArray() << QByteArray() << "";
        QTest::newRow("nothing anywhere") << QByteArray() << QByteArray() << QByteArray() << "";
    }
    void readsCredentialsFromTheKeyringThenTheFile() {
        QFETCH(QByteArray, keyring);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, token);
        QFETCH(QString, plan);
        World world;
        world.secrets.named.clear();
        if (!keyring.isEmpty()) {
            world.secrets.named.insert(kSecret, {keyring, false});
        }
        if (!file.isEmpty()) {
            world.t.writeHomeFile(kFile, file);
        }
        world.server.on("GET", kPath, usage());

        const LimitsResult result = world.fetch();
        PlanTable plans;
        plans.record(QStringLiteral("claude"), result.plan);
        QCOMPARE(plans.value(QStringLiteral("claude")), plan);
        if (token.isEmpty()) {
            QCOMPARE(errorText(result), QStringLiteral("Not logged in to Claude Code"));
            QCOMPARE(result.error->kind, ReadError::Kind::noLogin);
            QCOMPARE(world.requests(), 0);
            return;
        }
        QVERIFY2(result.ok(), qPrintable(errorText(result)));
        QCOMPARE(world.lastToken(), "Bearer " + token);
    }

    void aSilentReadNeverAsksToUnlock() {
        World world;
        world.secrets.named[kSecret].locked = true;
        world.server.on("GET", kPath, usage());

        QCOMPARE(errorText(world.fetch(true)), QStringLiteral("Not logged in to Claude Code"));
        QCOMPARE(world.secrets.finds, QList<SecretStore::Unlock>{SecretStore::Unlock::never});
        QCOMPARE(world.requests(), 0);

        // Asked for by the user, the keyring may be unlocked.
        QVERIFY(world.fetch(false).ok());
        QCOMPARE(world.secrets.finds.last(), SecretStore::Unlock::mayAsk);
    }

    void aFreshInstallHasNoLogin() {
        World world;
        world.t.writeHomeFile(kFile, credentials("from-file"));
        world.t.defaults->setBoolean("simulateFreshInstall", true);
        world.t.reopenDefaults();
        world.start();
        world.server.on("GET", kPath, usage());

        const LimitsResult result = world.fetch();
        QCOMPARE(result.error->kind, ReadError::Kind::noLogin);
        QVERIFY(world.secrets.finds.isEmpty());
        QCOMPARE(world.requests(), 0);
    }

    void waitsFiveMinutesAfterASuccess() {
        World world;
        world.server.on("GET", kPath, usage(10));
        QCOMPARE(world.fetch().bars[0].percent, 10.0);
        const QDateTime fetchedAt = world.t.clock.now();

        world.server.on("GET", kPath, usage(20));
        world.t.clock.advance(299.999);
        QCOMPARE(world.fetch().bars[0].percent, 10.0);
        QCOMPARE(world.requests(), 1);
        QCOMPARE(world.reader->officialFetchedAt(), fetchedAt);

        world.t.clock.advance(0.001);
        QCOMPARE(world.fetch().bars[0].percent, 20.0);
        QCOMPARE(world.requests(), 2);
        // The token is kept: the keyring is read once.
        QCOMPARE(world.secrets.finds.size(), 1);
    }

    void backsOffAfterTooManyRequests_data() {
        QTest::addColumn<QByteArray>("retryAfter");  // empty: no header
        QTest::addColumn<double>("wait");
        QTest::addColumn<int>("minutes");

        QTest::newRow("shorter than five minutes") << QByteArray("120") << 300.0 << 5;
        QTest::newRow("longer") << QByteArray("900") << 900.0 << 15;
        QTest::newRow("fraction of a minute cut") << QByteArray("899") << 899.0 << 14;
        QTest::newRow("decimal") << QByteArray("600.5") << 600.5 << 10;
        QTest::newRow("no header") << QByteArray() << 600.0 << 10;
        QTest::newRow("a date") << QByteArray("Wed, 16 Dec 2026 13:00:00 GMT") << 600.0 << 10;
        QTest::newRow("negative") << QByteArray("-5") << 300.0 << 5;
        QTest::newRow("not a number word") << QByteArray("nan") << 600.0 << 10;
        QTest::newRow("infinity word") << QByteArray("inf") << 600.0 << 10;
        QTest::newRow("beyond a double") << QByteArray("1e999") << 3600.0 << 60;
        QTest::newRow("a day") << QByteArray("86400") << 3600.0 << 60;
    }
    void backsOffAfterTooManyRequests() {
        QFETCH(QByteArray, retryAfter);
        QFETCH(double, wait);
        QFETCH(int, minutes);
        World world;
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!retryAfter.isEmpty()) {
            headers.append({"Retry-After", retryAfter});
        }
        const FakeHttpServer::Response tooMany = status(429, headers);

        // Without bars the wait is shown, and holds nothing back.
        world.server.on("GET", kPath, tooMany);
        const LimitsResult first = world.fetch();
        QCOMPARE(errorText(first),
                 QStringLiteral("Claude asked to wait — retrying in %1 min").arg(minutes));
        QCOMPARE(first.error->kind, ReadError::Kind::other);
        world.fetch();
        QCOMPARE(world.requests(), 2);

        // With bars they are returned without an error, and nothing is asked until the wait
        // has passed.
        world.server.on("GET", kPath, usage(10));
        QVERIFY(world.fetch().ok());
        world.t.clock.advance(300);
        world.server.on("GET", kPath, tooMany);
        const LimitsResult cached = world.fetch();
        QVERIFY(cached.ok());
        QCOMPARE(cached.bars[0].percent, 10.0);
        QCOMPARE(world.requests(), 4);

        world.server.on("GET", kPath, usage(20));
        world.t.clock.advance(wait - 0.001);
        QCOMPARE(world.fetch().bars[0].percent, 10.0);
        QCOMPARE(world.requests(), 4);
        world.t.clock.advance(0.001);
        QCOMPARE(world.fetch().bars[0].percent, 20.0);
        QCOMPARE(world.requests(), 5);
    }

    void rereadsTheLoginOnceAfterA401() {
        World world;
        world.server.on("GET", kPath, [&world](const FakeHttpServer::Request& request) {
            // Claude Code renews its token meanwhile; only the new one is accepted.
            world.secrets.named[kSecret].data = credentials("token-2");
            return request.header("Authorization") == "Bearer token-2" ? usage() : status(401);
        });
        QVERIFY(world.fetch().ok());
        QCOMPARE(world.requests(), 2);
        QCOMPARE(world.lastToken(), QByteArray("Bearer token-2"));
        QCOMPARE(world.secrets.finds.size(), 2);
    }

    void aSecond401MeansTheLoginExpired() {
        World world;
        world.server.on("GET", kPath, status(401));
        const LimitsResult result = world.fetch(true);
        QCOMPARE(errorText(result),
                 QStringLiteral("Login expired — run `claude` in Terminal once, then Refresh"));
        QCOMPARE(world.requests(), 2);
        QCOMPARE(world.secrets.finds, (QList<SecretStore::Unlock>{SecretStore::Unlock::never,
                                                                  SecretStore::Unlock::never}));

        // The login is gone by the time it is read again.
        world.secrets.named.clear();
        QCOMPARE(errorText(world.fetch()), QStringLiteral("Not logged in to Claude Code"));
        QCOMPARE(world.requests(), 3);
    }

    void failuresKeepTheState_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        const QString unexpected = QStringLiteral("Unexpected response");
        const QString notJson =
            QStringLiteral("The data couldn't be read because it isn't in the correct format.");
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Server error 500";
        QTest::newRow("not found") << 404 << QByteArray("{}") << "Server error 404";
        QTest::newRow("forbidden") << 403 << QByteArray("{}") << "Server error 403";
        QTest::newRow("a list") << 200 << QByteArray("[]") << unexpected;
        QTest::newRow("a bare number") << 200 << QByteArray("42") << notJson;
        QTest::newRow("no limit") << 200 << QByteArray(R"({"five_hour":"x"})") << unexpected;
        QTest::newRow("empty object") << 200 << QByteArray("{}") << unexpected;
        QTest::newRow("empty body") << 200 << QByteArray() << notJson;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << notJson;
        QTest::newRow("cut short")
            << 200 << QByteArray(R"({"five_hour":{"utilization":)") << notJson;
        QTest::newRow("nested beyond reason") << 200 << QByteArray("[").repeated(100000) << notJson;
        QTest::newRow("huge") << 200
                              << QByteArray("{\"five_hour\":{\"utilization\":1},\"pad\":\"") +
                                     QByteArray(2 * 1024 * 1024, 'x') + QByteArray("\"}")
                              << unexpected;
    }
    void failuresKeepTheState() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        World world;
        world.server.on("GET", kPath, usage(10));
        QVERIFY(world.fetch().ok());
        const QDateTime fetchedAt = world.t.clock.now();
        world.t.clock.advance(300);

        world.server.on("GET", kPath, FakeHttpServer::Response::json(body, code));
        const LimitsResult failed = world.fetch();
        QCOMPARE(errorText(failed), text);
        QVERIFY(failed.bars.isEmpty());
        QCOMPARE(world.reader->officialFetchedAt(), fetchedAt);

        // The bars of the last success are still there for a 429 to fall back on.
        world.server.on("GET", kPath, status(429));
        QCOMPARE(world.fetch().bars[0].percent, 10.0);
    }

    void givesUpAfterFifteenSecondsOfTheClock() {
        World world;
        world.server.on("GET", kPath, FakeHttpServer::Response::never());
        auto first = world.reader->fetchOfficialLimits(false);
        QVERIFY(QTest::qWaitFor([&] { return world.requests() == 1; }));
        // A fetch that starts meanwhile joins the one under way.
        auto second = world.reader->fetchOfficialLimits(true);
        world.t.clock.advance(14.999);
        QVERIFY(!first.isReady());
        world.t.clock.advance(0.001);

        const LimitsResult firstResult = runTask(std::move(first));
        const LimitsResult secondResult = runTask(std::move(second));
        QCOMPARE(errorText(firstResult), QStringLiteral("The request timed out."));
        QCOMPARE(errorText(secondResult), QStringLiteral("The request timed out."));
        QCOMPARE(world.requests(), 1);
        QCOMPARE(world.secrets.finds.size(), 1);

        world.server.on("GET", kPath, usage());
        QVERIFY(world.fetch().ok());
    }

    // A keyring that does not answer (an unlock prompt left open) ends the fetch, and the fetch
    // that joined it, as no login; the next fetch reads afresh instead of joining the stuck one.
    void aStuckKeyringEndsAsNoLogin() {
        World world;
        world.server.on("GET", kPath, usage());
        world.secrets.holdFinds = true;
        auto first = world.reader->fetchOfficialLimits(false);
        QCOMPARE(world.secrets.finds.size(), 1);
        auto second = world.reader->fetchOfficialLimits(true);
        world.t.clock.advance(ClaudeOfficialUsage::kCredentialsTimeout - 0.001);
        QVERIFY(!first.isReady());
        world.t.clock.advance(0.001);
        QCOMPARE(runTask(std::move(first)).error->kind, ReadError::Kind::noLogin);
        QCOMPARE(runTask(std::move(second)).error->kind, ReadError::Kind::noLogin);
        QCOMPARE(world.requests(), 0);

        world.secrets.holdFinds = false;
        QVERIFY(world.fetch().ok());
        QCOMPARE(world.secrets.finds.size(), 2);
        // The stuck read ends while its world still exists.
        QCOMPARE(world.secrets.heldCalls(), 1);
        world.secrets.releaseHeld();
        QCOMPARE(world.secrets.heldCalls(), 0);
    }

    // A reader that goes while the keyring holds its login read (the app quits) ends that
    // fetch, and the one that joined it, there and then: the read's time-out would never come.
    // The keyring's late answer then finds nothing to touch.
    void aReaderThatGoesEndsItsLoginRead() {
        World world;
        world.secrets.holdFinds = true;
        auto first = world.reader->fetchOfficialLimits(false);
        auto second = world.reader->fetchOfficialLimits(true);
        QCOMPARE(world.secrets.finds.size(), 1);
        world.reader.reset();
        QVERIFY(first.isReady());
        QCOMPARE(runTask(std::move(first)).error->kind, ReadError::Kind::noLogin);
        QCOMPARE(runTask(std::move(second)).error->kind, ReadError::Kind::noLogin);
        world.t.clock.advance(ClaudeOfficialUsage::kCredentialsTimeout);
        world.secrets.releaseHeld();
        QCOMPARE(world.secrets.heldCalls(), 0);
        QCOMPARE(world.requests(), 0);
    }

    // A FIFO under the credentials file's name would block a plain open for good.
    void aCredentialsFileThatIsNotAFileIsNoLogin() {
        World world;
        world.secrets.named.clear();
        const QString path = world.t.home() + "/" + kFile;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(world.fetch().error->kind, ReadError::Kind::noLogin);
    }

    void passesTransportErrorsOn() {
        World world;
        // Nothing listens on port 1 of the loopback address.
        world.t.defaults->setString(
            ServiceAddresses::settingKey(ServiceAddresses::Service::anthropicApi),
            QStringLiteral("http://127.0.0.1:1"));
        const LimitsResult result = world.fetch();
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind, ReadError::Kind::other);
        QVERIFY(!result.error->text.isEmpty());
        QVERIFY(result.error->text != QStringLiteral("Server error 0"));
    }

    void neverSendsTheTokenToAnotherHost() {
        World world;
        FakeHttpServer elsewhere;
        elsewhere.on("GET", kPath, usage());
        world.server.on(
            "GET", kPath,
            FakeHttpServer::Response{
                302,
                {},
                {{"Location", elsewhere.baseUrl().toString().toUtf8() + kPath.toUtf8()}},
                false});
        QVERIFY(!world.fetch().ok());
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void aDownloadedReaderTakesPrecedence() {
        World world;
        const auto reader = RemoteReader::decode(
            QJsonDocument::fromJson(R"({"enabled":true,"bars":[{"id":"weekly","label":"Weekly",)"
                                    R"("percent":"seven_day.utilization","scale":2}]})")
                .object());
        QVERIFY(reader);
        world.downloaded.replace({{"claude", *reader}});
        world.server.on("GET", kPath, usage());
        const LimitsResult result = world.fetch();
        QCOMPARE(result.bars, (QList<LimitBar>{{"weekly", "Weekly", 14, std::nullopt, {}}}));
    }
};

QTEST_GUILESS_MAIN(TestClaudeOfficialUsage)
#include "tst_claudeofficialusage.moc"
