#include "CloudWorld.h"
#include "TestRun.h"
#include "platform/RestCloudDatabase.h"

#include <QtTest>

using Scope = CloudDatabase::Scope;
using Kind = CloudError::Kind;
using Response = FakeHttpServer::Response;

namespace {

struct World : CloudWorld {
    World() : CloudWorld(false) {}
};

bool mentionsAToken(const QString& text) {
    return text.contains(FakeCloudService::kApiToken) ||
           text.contains(FakeCloudService::kAccountToken);
}

CloudRecord everyKind() {
    CloudRecord record{"current", "Rules", {}};
    record.fields.insert("text", QStringLiteral("héllo"));
    record.fields.insert("integer", qint64(1) << 40);
    record.fields.insert("number", 2.5);
    record.fields.insert("bytes", QByteArray("\x00\xff payload", 10));
    record.fields.insert("date", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    return record;
}

}  // namespace

class TestRestCloudDatabase : public QObject {
    Q_OBJECT

private slots:
    void notConfiguredContactsNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // "<remove>" removes the key
        QTest::newRow("no address") << RestCloudDatabase::kAddressKey << "<remove>";
        QTest::newRow("address not http") << RestCloudDatabase::kAddressKey << "ftp://127.0.0.1";
        QTest::newRow("no API key") << RestCloudDatabase::kApiTokenKey << "<remove>";
        QTest::newRow("container changes the path")
            << RestCloudDatabase::kContainerKey << "../../other";
        QTest::newRow("environment with a query")
            << RestCloudDatabase::kEnvironmentKey << "production?x=1";
    }
    void notConfiguredContactsNothing() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        World world;
        world.service.signIn(world.secrets);
        if (value == "<remove>") {
            world.env.defaults->remove(key);
        } else {
            world.env.defaults->setString(key, value);
        }
        QVERIFY(!world.database.configured());
        const CloudLookup lookup = runTask(world.database.lookup(Scope::publicData, "current"));
        QCOMPARE(lookup.error->kind, Kind::notConfigured);
        const auto saved = runTask(world.database.save(Scope::privateData, {everyKind()}));
        QCOMPARE(saved->kind, Kind::notConfigured);
        QCOMPARE(runTask(world.database.accountStatus())->kind, Kind::notConfigured);
        QVERIFY(world.service.server.requests().isEmpty());
    }

    // Every field kind survives a save and a lookup; a second save replaces the record.
    void savesReplaceAndLookupsReadBack() {
        World world;
        world.service.signIn(world.secrets);
        QVERIFY(world.database.configured());
        QCOMPARE(runTask(world.database.save(Scope::privateData, {everyKind()})), std::nullopt);
        CloudRecord changed = everyKind();
        changed.fields.insert("text", QStringLiteral("second"));
        QCOMPARE(runTask(world.database.save(Scope::privateData, {changed})), std::nullopt);
        QCOMPARE(world.service.recordCount(Scope::privateData), 1);

        const CloudLookup lookup = runTask(world.database.lookup(Scope::privateData, "current"));
        QVERIFY(lookup.record);
        QCOMPARE(lookup.record->type, QStringLiteral("Rules"));
        QCOMPARE(lookup.record->text("text"), QStringLiteral("second"));
        QCOMPARE(lookup.record->integer("integer"), qint64(1) << 40);
        QCOMPARE(lookup.record->number("integer"), double(qint64(1) << 40));
        QCOMPARE(lookup.record->number("number"), 2.5);
        QCOMPARE(lookup.record->integer("number"), std::nullopt);
        QCOMPARE(lookup.record->bytes("bytes"), QByteArray("\x00\xff payload", 10));
        QCOMPARE(lookup.record->date("date"), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(lookup.record->text("integer"), std::nullopt);

        const auto modify =
            QJsonDocument::fromJson(world.service.requests("records/modify").constFirst().body)
                .object();
        QCOMPARE(modify.value("atomic"), QJsonValue(true));
        QCOMPARE(modify.value("operations").toArray().at(0).toObject().value("operationType"),
                 QJsonValue("forceReplace"));
    }

    // Public reads need only the maker's key; writes and the private database need the account.
    void accountTokenGoesOnlyWhereNeeded_data() {
        QTest::addColumn<QString>("stored");  // "" for no token
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no token") << "" << false;
        QTest::newRow("refused token") << "stale-token" << false;
        QTest::newRow("accepted token") << FakeCloudService::kAccountToken << true;
    }
    void accountTokenGoesOnlyWhereNeeded() {
        QFETCH(QString, stored);
        QFETCH(bool, accepted);
        World world;
        if (!stored.isEmpty()) {
            world.secrets.items.insert(
                {RestCloudDatabase::kTokenService, RestCloudDatabase::kTokenAccount},
                stored.toUtf8());
        }
        world.service.put(Scope::publicData, everyKind());
        QVERIFY(runTask(world.database.lookup(Scope::publicData, "current")).record);
        QVERIFY(!world.service.requests("records/lookup")
                     .constFirst()
                     .query.contains("ckWebAuthToken"));

        const auto status = runTask(world.database.accountStatus());
        const auto saved = runTask(world.database.save(Scope::publicData, {everyKind()}));
        const CloudLookup own = runTask(world.database.lookup(Scope::privateData, "current"));
        if (accepted) {
            QCOMPARE(status, std::nullopt);
            QCOMPARE(saved, std::nullopt);
            QCOMPARE(own.error->kind, Kind::notFound);
            return;
        }
        for (const CloudError& error : {*status, *saved, *own.error}) {
            QCOMPARE(error.kind, Kind::noAccount);
            QVERIFY2(!mentionsAToken(error.reason), qPrintable(error.reason));
        }
        // Without a stored token nothing is even asked.
        QCOMPARE(world.service.server.requests().size(), stored.isEmpty() ? 1 : 4);
    }

    // Only the service's own "not found" for the record asked counts as missing.
    void failedLookups_data() {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error with reason")
            << Response::json(R"({"serverErrorCode":"THROTTLED","reason":"try later"})", 503)
            << Kind::failed << "try later";
        QTest::newRow("proxy page")
            << Response::html("<html>Bad gateway</html>", 502) << Kind::failed << "HTTP 502";
        QTest::newRow("not JSON") << Response::json("{\"records\":[") << Kind::failed
                                  << "the answer could not be read";
        QTest::newRow("another record")
            << Response::json(
                   R"({"records":[{"recordName":"other","serverErrorCode":"NOT_FOUND"}]})")
            << Kind::failed << "the answer could not be read";
        QTest::newRow("record not found")
            << Response::json(
                   R"({"records":[{"recordName":"current","serverErrorCode":"NOT_FOUND"}]})")
            << Kind::notFound << "NOT_FOUND";
        QTest::newRow("over 1 MiB")
            << Response::json("{\"records\":[],\"pad\":\"" +
                              QByteArray(RestCloudDatabase::kMaxAnswerBytes, 'x') + "\"}")
            << Kind::failed << "the answer was too large";
        QTest::newRow("redirect elsewhere")
            << Response{302, {}, {{"Location", "http://127.0.0.2:9/steal"}}, false} << Kind::failed
            << "";
        QTest::newRow("reason quoting the request")
            << Response::json(QByteArray(R"({"serverErrorCode":"BAD_REQUEST","reason":"bad )") +
                                  FakeCloudService::kApiToken.toUtf8() + "\"}",
                              400)
            << Kind::failed << "bad …";
    }
    void failedLookups() {
        QFETCH(Response, answer);
        QFETCH(Kind, kind);
        QFETCH(QString, reason);
        World world;
        world.service.put(Scope::publicData, everyKind());
        world.service.answerAll = answer;
        const CloudLookup lookup = runTask(world.database.lookup(Scope::publicData, "current"));
        QVERIFY(!lookup.record);
        QCOMPARE(lookup.error->kind, kind);
        if (!reason.isEmpty()) {
            QCOMPARE(lookup.error->reason, reason);
        }
        QVERIFY(!mentionsAToken(lookup.error->reason));
        QCOMPARE(world.service.server.requests().size(), 1);
    }

    void timesOutOnTheClock() {
        World world;
        world.service.answerAll = Response::never();
        auto task = world.database.lookup(Scope::publicData, "current");
        QTRY_COMPARE(world.service.server.requests().size(), 1);
        world.env.clock.advance(RestCloudDatabase::kTimeoutSeconds);
        const CloudLookup lookup = runTask(std::move(task));
        QCOMPARE(lookup.error->kind, Kind::failed);
        QCOMPARE(lookup.error->reason, QStringLiteral("timed out"));
    }

    // An atomic save refused for one record saved nothing: not a success.
    void refusedRecordFailsTheSave() {
        World world;
        world.service.signIn(world.secrets);
        world.service.answerAll = Response::json(
            R"({"records":[{"recordName":"current","serverErrorCode":"QUOTA_EXCEEDED","reason":"over quota"}]})");
        const auto error = runTask(world.database.save(Scope::privateData, {everyKind()}));
        QVERIFY(error);
        QCOMPARE(error->kind, Kind::failed);
        QCOMPARE(error->reason, QStringLiteral("over quota"));
    }
};

QTEST_GUILESS_MAIN(TestRestCloudDatabase)
#include "tst_restclouddatabase.moc"
