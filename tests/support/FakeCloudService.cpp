/*
 * Plays the cloud database over HTTP from two maps of JSON records, one public and one private.
 * The constructor registers a route for each database and operation; a request then goes to
 * `handle`, which checks the tokens first and only then reads or changes the map. Tests reach the
 * same maps through put, remove and record, which use RestCloudDatabase's own encoding, so both
 * sides see records in one form.
 */
#include "FakeCloudService.h"

#include "FakeSecretStore.h"
#include "platform/Defaults.h"
#include "platform/RestCloudDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using Scope = CloudDatabase::Scope;

// Container and environment are part of the path, so a client set to others would ask for paths
// that are not registered here.
const QString kPrefix = QStringLiteral("/database/1/iCloud.com.dalvorne.quorbit/production/");

FakeHttpServer::Response refusal(const char* code, int status) {
    return FakeHttpServer::Response::json(
        QJsonDocument(QJsonObject{{"serverErrorCode", QLatin1String(code)},
                                  {"reason", QStringLiteral("refused: %1").arg(code)}})
            .toJson(QJsonDocument::Compact),
        status);
}

}  // namespace

FakeCloudService::FakeCloudService() {
    // Two databases times three operations make six routes, each with its scope and operation
    // fixed in its handler.
    for (const Scope scope : {Scope::publicData, Scope::privateData}) {
        const QString database =
            scope == Scope::publicData ? QStringLiteral("public") : QStringLiteral("private");
        for (const auto& [verb, operation] :
             {std::pair<QByteArray, QString>{"POST", QStringLiteral("records/lookup")},
              std::pair<QByteArray, QString>{"POST", QStringLiteral("records/modify")},
              std::pair<QByteArray, QString>{"GET", QStringLiteral("users/current")}}) {
            // A copy for the handler to keep: the pair lives only as long as the loop, the handler
            // runs on later requests.
            const QString op = operation;
            server.on(verb, kPrefix + database + QLatin1Char('/') + op,
                      [this, scope, op](const FakeHttpServer::Request& request) {
                          // Looked up at each request, so a test can set or clear `answerAll`
                          // midway. It also skips the token checks and leaves the records alone.
                          return answerAll ? *answerAll : handle(scope, op, request);
                      });
        }
    }
}

void FakeCloudService::configure(Defaults& defaults) const {
    defaults.setString(RestCloudDatabase::kAddressKey, server.baseUrl().toString());
    defaults.setString(RestCloudDatabase::kApiTokenKey, kApiToken);
}

void FakeCloudService::signIn(FakeSecretStore& secrets) const {
    secrets.items.insert({RestCloudDatabase::kTokenService, RestCloudDatabase::kTokenAccount},
                         kAccountToken.toUtf8());
}

// A record already stored under the same name is replaced.
void FakeCloudService::put(Scope scope, const CloudRecord& record) {
    (scope == Scope::publicData ? public_ : private_)
        .insert(record.name, RestCloudDatabase::encodeRecord(record));
}

void FakeCloudService::remove(Scope scope, const QString& name) {
    (scope == Scope::publicData ? public_ : private_).remove(name);
}

std::optional<CloudRecord> FakeCloudService::record(Scope scope, const QString& name) const {
    const auto& records = scope == Scope::publicData ? public_ : private_;
    if (!records.contains(name)) {
        return std::nullopt;
    }
    return RestCloudDatabase::decodeRecord(records.value(name));
}

int FakeCloudService::recordCount(Scope scope) const {
    return static_cast<int>((scope == Scope::publicData ? public_ : private_).size());
}

QList<FakeHttpServer::Request> FakeCloudService::requests(const QString& operation) const {
    QList<FakeHttpServer::Request> found;
    for (const auto& request : server.requests()) {
        // Only the end of the path is compared, so requests to the public and the private database
        // come back together.
        if (request.path.endsWith(QLatin1Char('/') + operation)) {
            found.append(request);
        }
    }
    return found;
}

FakeHttpServer::Response FakeCloudService::handle(Scope scope, const QString& operation,
                                                  const FakeHttpServer::Request& request) {
    const QUrlQuery query(request.query);
    if (query.queryItemValue("ckAPIToken", QUrl::FullyDecoded) != kApiToken) {
        return refusal("AUTHENTICATION_FAILED", 401);
    }
    // Only a lookup in the public database works without an account; changing public records or
    // asking for the current user needs the token too.
    const bool needsAccount =
        scope == Scope::privateData || operation != QLatin1String("records/lookup");
    // The account token contains characters that may arrive percent-encoded in a query, so it is
    // compared in decoded form.
    if (needsAccount &&
        query.queryItemValue("ckWebAuthToken", QUrl::FullyDecoded) != kAccountToken) {
        return refusal("AUTHENTICATION_REQUIRED", 401);
    }
    if (operation == QLatin1String("users/current")) {
        return FakeHttpServer::Response::json(R"({"userRecordName":"_a1b2c3"})");
    }
    auto& records = scope == Scope::publicData ? public_ : private_;
    // A body that is not a JSON object gives an empty one here, and so an empty result list.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QJsonArray results;
    if (operation == QLatin1String("records/lookup")) {
        for (const QJsonValue& asked : body.value("records").toArray()) {
            const QString name = asked.toObject().value("recordName").toString();
            if (records.contains(name)) {
                results.append(records.value(name));
            } else {
                // A missing record is an entry of its own, not a failed request: asking for one
                // known and one unknown name gives two results, in the order asked.
                results.append(QJsonObject{{"recordName", name},
                                           {"reason", "Record not found"},
                                           {"serverErrorCode", "NOT_FOUND"}});
            }
        }
    } else {
        for (const QJsonValue& operationValue : body.value("operations").toArray()) {
            const QJsonObject record = operationValue.toObject().value("record").toObject();
            // The kind of operation is not read: each one stores its record whole, replacing what
            // was there, and sends it back as the result.
            records.insert(record.value("recordName").toString(), record);
            results.append(record);
        }
    }
    return FakeHttpServer::Response::json(
        QJsonDocument(QJsonObject{{"records", results}}).toJson(QJsonDocument::Compact));
}
