/*
 * Runs the cloud database client against a fake HTTP service and checks both what a call returns
 * and which requests reach the service. Each test builds a fresh World, changes its settings, its
 * stored token or the answer the service gives, and then runs the client's calls to their end with
 * runTask. The client reads the same settings and secrets the test writes, so a change takes
 * effect without building a new client. Failures are judged by the error's kind and, where a row
 * gives one, its exact text, which must not contain a key.
 */
#include "CloudWorld.h"
#include "TestRun.h"
#include "platform/Consent.h"
#include "platform/RestCloudDatabase.h"

#include <QtTest>

using Scope = CloudDatabase::Scope;
using Kind = CloudError::Kind;
using Response = FakeHttpServer::Response;

namespace {

struct World : CloudWorld {
    World() : CloudWorld(false) {}
};

// Looks for the fake service's own two keys in their raw form only. Tests that need the encoded
// forms as well use carriesASecret.
bool mentionsAToken(const QString& text) {
    return text.contains(FakeCloudService::kApiToken) ||
           text.contains(FakeCloudService::kAccountToken);
}

// A key the maker might well choose: every character base64 and URLs treat apart.
const QString kAwkwardKey = QStringLiteral("mk+5f/2e==");

// The forms a token travels in: raw, in a query (either case of hex digits), and as base64.
QStringList formsOf(const QString& token) {
    // The order of this list matters to errorsNeverCarryAKey, which picks a form by its index and
    // uses the same index for both keys, so each key must yield the same number of forms.
    const QByteArray bytes = token.toUtf8();
    // For mk+5f/2e== this gives mk%2B5f%2F2e%3D%3D. Lowering the whole text then changes only the
    // hex digits, because that key has no capitals of its own. Its ten bytes make sixteen base64
    // characters ending in two equals signs, or fourteen once the padding is dropped.
    const QByteArray upper = QUrl::toPercentEncoding(token);
    return {token, QString::fromLatin1(upper), QString::fromLatin1(upper).toLower(),
            QString::fromLatin1(bytes.toBase64()),
            QString::fromLatin1(
                bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))};
}

// Searches for kAwkwardKey and not for the service's usual API key, so the result means something
// only after a test has stored kAwkwardKey as the key in use.
bool carriesASecret(const QString& text) {
    for (const QString& token : {kAwkwardKey, FakeCloudService::kAccountToken}) {
        for (const QString& form : formsOf(token)) {
            if (text.contains(form)) {
                return true;
            }
        }
    }
    return false;
}

// One record with a field of each kind, chosen to show losses on the way: text outside ASCII, an
// integer too big for 32 bits, a fraction, and bytes that are not text. Its name, current, is the
// one the lookups ask for.
CloudRecord everyKind() {
    CloudRecord record{"current", "Rules", {}};
    record.fields.insert("text", QStringLiteral("héllo"));
    // The cast comes before the shift, since shifting a plain int by 40 would be undefined.
    record.fields.insert("integer", qint64(1) << 40);
    record.fields.insert("number", 2.5);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: two raw bytes and the eight characters of the text make 10.
    record.fields.insert("bytes", QByteArray("\x00\xff payload", 10));
    record.fields.insert("date", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    return record;
}

}  // namespace

class TestRestCloudDatabase : public QObject {
    Q_OBJECT

private slots:
    // Each row spoils one setting of a setup that otherwise works, so a refusal can only come from
    // that setting.
    void notConfiguredContactsNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // "<remove>" removes the key
        QTest::newRow("no address") << RestCloudDatabase::kAddressKey << "<remove>";
        QTest::newRow("address not http") << RestCloudDatabase::kAddressKey << "ftp://127.0.0.1";
        QTest::newRow("plain http to another machine")
            << RestCloudDatabase::kAddressKey << "http://cloud.example:9";
        // The host begins with the digits of the loopback address but is a name in another domain,
        // so comparing only the start of the address would wrongly accept it.
        QTest::newRow("plain http to a name")
            << RestCloudDatabase::kAddressKey << "http://127.0.0.1.cloud.example:9";
        QTest::newRow("welcome not finished") << Consent::kWelcomeDoneKey << "<remove>";
        QTest::newRow("no API key") << RestCloudDatabase::kApiTokenKey << "<remove>";
        // The value would climb out of its place in the request path if it were pasted in as it
        // is.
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
        // Without this check a setup that never worked would pass every row.
        QVERIFY(world.database.configured());
        if (value == "<remove>") {
            world.env.defaults->remove(key);
        } else {
            world.env.defaults->setString(key, value);
        }
        // The same database object must notice the changed setting, so the answer can't be one
        // remembered from the call above.
        QVERIFY(!world.database.configured());
        const CloudLookup lookup = runTask(world.database.lookup(Scope::publicData, "current"));
        QCOMPARE(lookup.error->kind, Kind::notConfigured);
        const auto saved = runTask(world.database.save(Scope::privateData, {everyKind()}));
        QCOMPARE(saved->kind, Kind::notConfigured);
        QCOMPARE(runTask(world.database.accountStatus())->kind, Kind::notConfigured);
        // The token is stored, so the missing requests are due to the setting alone. Reading,
        // writing and asking for the account must each stop before the network.
        QVERIFY(world.service.server.requests().isEmpty());
    }

    // Keys never cross a network in clear: https, or plain http on this machine only.
    void addressesThatMayBeUsed_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://cloud.example" << true;
        QTest::newRow("https with a path") << "https://cloud.example/api/" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:9" << true;
        QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3:9" << true;
        QTest::newRow("http to ::1") << "http://[::1]:9" << true;
        QTest::newRow("http to a private network") << "http://192.168.1.5" << false;
        QTest::newRow("http to a host name") << "http://cloud.example" << false;
        QTest::newRow("http to localhost, which names may redirect")
            << "http://localhost:9" << false;
    }
    void addressesThatMayBeUsed() {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        // Nobody signs in here: being configured depends on the settings and not on an account
        // token.
        World world;
        world.env.defaults->setString(RestCloudDatabase::kAddressKey, address);
        QCOMPARE(world.database.configured(), usable);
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
        // Both saves used the same record name, so a count of 2 would mean the second had added a
        // record instead of replacing the first.
        QCOMPARE(world.service.recordCount(Scope::privateData), 1);

        const CloudLookup lookup = runTask(world.database.lookup(Scope::privateData, "current"));
        QVERIFY(lookup.record);
        QCOMPARE(lookup.record->type, QStringLiteral("Rules"));
        QCOMPARE(lookup.record->text("text"), QStringLiteral("second"));
        QCOMPARE(lookup.record->integer("integer"), qint64(1) << 40);
        // Reading goes one way only: an integer can be read as a number, and 2 to the power 40
        // fits a double exactly, but 2.5 read as an integer gives nothing rather than a rounded 2.
        QCOMPARE(lookup.record->number("integer"), double(qint64(1) << 40));
        QCOMPARE(lookup.record->number("number"), 2.5);
        QCOMPARE(lookup.record->integer("number"), std::nullopt);
        QCOMPARE(lookup.record->bytes("bytes"), QByteArray("\x00\xff payload", 10));
        QCOMPARE(lookup.record->date("date"), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(lookup.record->text("integer"), std::nullopt);

        // This is the first of the two saves, made when no record existed yet, so the replacing
        // operation is used for new records too.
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
        // The record is put straight into the service, so the public read can be tested in rows
        // where saving is refused.
        world.service.put(Scope::publicData, everyKind());
        QVERIFY(runTask(world.database.lookup(Scope::publicData, "current")).record);
        // Holds in the accepted row as well: a stored token is not sent along with a public read.
        // This must be checked before the private lookup below adds another request of the same
        // kind.
        QVERIFY(!world.service.requests("records/lookup")
                     .constFirst()
                     .query.contains("ckWebAuthToken"));

        const auto status = runTask(world.database.accountStatus());
        const auto saved = runTask(world.database.save(Scope::publicData, {everyKind()}));
        const CloudLookup own = runTask(world.database.lookup(Scope::privateData, "current"));
        if (accepted) {
            QCOMPARE(status, std::nullopt);
            QCOMPARE(saved, std::nullopt);
            // The record exists only in the public database, so not found shows that the token was
            // accepted and the private database was really searched.
            QCOMPARE(own.error->kind, Kind::notFound);
            return;
        }
        // The requests counted after this loop are the public lookup alone, 1, when no token is
        // stored. With a refused token the status, the save and the private lookup also reach the
        // service, which makes 4.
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
        // The expected text differs from the reason in the answer: the error's wording follows
        // from the code, and the service's own words are not passed on.
        QTest::newRow("server error with reason")
            << Response::json(R"({"serverErrorCode":"THROTTLED","reason":"try later"})", 503)
            << Kind::failed << "too many requests, try again later";
        QTest::newRow("proxy page")
            << Response::html("<html>Bad gateway</html>", 502) << Kind::failed << "HTTP 502";
        QTest::newRow("not JSON") << Response::json("{\"records\":[") << Kind::failed
                                  << "the answer could not be read";
        // A not found for some other record says nothing about the one asked for, so it must not
        // be taken as proof that the record is missing.
        QTest::newRow("another record")
            << Response::json(
                   R"({"records":[{"recordName":"other","serverErrorCode":"NOT_FOUND"}]})")
            << Kind::failed << "the answer could not be read";
        QTest::newRow("record not found")
            << Response::json(
                   R"({"records":[{"recordName":"current","serverErrorCode":"NOT_FOUND"}]})")
            << Kind::notFound << "not found";
        // The padding alone is as long as the limit, so the JSON around it takes the answer just
        // past it.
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
            << Kind::failed << "the request was refused";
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
        // An empty reason in a row means that the text is left open; the kind is still compared.
        if (!reason.isEmpty()) {
            QCOMPARE(lookup.error->reason, reason);
        }
        QVERIFY(!mentionsAToken(lookup.error->reason));
        // One request shows that the failed lookup was not tried again at the service.
        QCOMPARE(world.service.server.requests().size(), 1);
    }

    void timesOutOnTheClock() {
        World world;
        world.service.answerAll = Response::never();
        auto task = world.database.lookup(Scope::publicData, "current");
        // The request must have arrived before the clock moves. Advancing earlier could pass the
        // deadline before the wait for it had begun, and the lookup would then hang.
        QTRY_COMPARE(world.service.server.requests().size(), 1);
        // The fake clock jumps the full timeout at once, so the test doesn't wait for real
        // seconds.
        world.env.clock.advance(RestCloudDatabase::kTimeoutSeconds);
        const CloudLookup lookup = runTask(std::move(task));
        QCOMPARE(lookup.error->kind, Kind::failed);
        QCOMPARE(lookup.error->reason, QStringLiteral("timed out"));
    }

    // An atomic save refused for one record saved nothing: not a success.
    void refusedRecordFailsTheSave() {
        World world;
        world.service.signIn(world.secrets);
        // The refusal sits in the record's own entry and not at the top of the answer, so the save
        // has to look through the returned records before it reports success.
        world.service.answerAll = Response::json(
            R"({"records":[{"recordName":"current","serverErrorCode":"QUOTA_EXCEEDED","reason":"over quota"}]})");
        const auto error = runTask(world.database.save(Scope::privateData, {everyKind()}));
        QVERIFY(error);
        QCOMPARE(error->kind, Kind::failed);
        QCOMPARE(error->reason, QStringLiteral("the cloud storage is full"));
    }

    // A server or proxy that quotes the request back: neither key reaches the error's text, in
    // any form it travelled in, wherever in the answer it is quoted.
    void errorsNeverCarryAKey_data() {
        QTest::addColumn<QByteArray>("answer");  // "%KEY%" and "%TOKEN%": the forms of each
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        const QByteArray quote =
            R"(bad request for /records/modify?ckAPIToken=%KEY%&ckWebAuthToken=%TOKEN%)";
        QTest::newRow("reason quoting the address")
            << (R"({"serverErrorCode":"BAD_REQUEST","reason":")" + quote + R"("})") << 400
            << "the request was refused";
        QTest::newRow("reason quoting it in a saved record's place")
            << (R"({"records":[{"recordName":"current","serverErrorCode":"INTERNAL_ERROR","reason":")" +
                quote + R"("}]})")
            << 200 << "the service failed";
        // The code is one the client can't know, and it must not be repeated in the error: a
        // general sentence stands in for it.
        QTest::newRow("code quoting the address") << (R"({"serverErrorCode":")" + quote + R"("})")
                                                  << 500 << "the service refused the request";
        QTest::newRow("code that is only the key")
            << QByteArray(R"({"serverErrorCode":"%KEY%"})") << 403 << "";
    }
    void errorsNeverCarryAKey() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // Each form gets a fresh World. In the first round both keys are quoted raw, in the second
        // percent-encoded with capital hex digits, and so on to the unpadded base64.
        for (int form = 0; form < formsOf(kAwkwardKey).size(); ++form) {
            World world;
            world.service.signIn(world.secrets);
            // Replaces the usual API key, so the quoted key is the one this client really sends
            // and knows as its own.
            world.env.defaults->setString(RestCloudDatabase::kApiTokenKey, kAwkwardKey);
            QByteArray body = answer;
            body.replace("%KEY%", formsOf(kAwkwardKey).at(form).toUtf8());
            body.replace("%TOKEN%", formsOf(FakeCloudService::kAccountToken).at(form).toUtf8());
            world.service.answerAll = Response::json(body, status);
            const auto error = runTask(world.database.save(Scope::privateData, {everyKind()}));
            QVERIFY(error);
            QVERIFY2(!carriesASecret(error->reason), qPrintable(error->reason));
            if (!reason.isEmpty()) {
                QCOMPARE(error->reason, reason);
            }
        }
    }
};

// The network and the QTRY checks need an event loop but no window, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestRestCloudDatabase)
#include "tst_restclouddatabase.moc"
