#pragma once

#include "FakeHttpServer.h"
#include "platform/CloudDatabase.h"

#include <QJsonObject>

#include <optional>

class Defaults;
class FakeSecretStore;

// A cloud database on 127.0.0.1 speaking the REST protocol RestCloudDatabase uses: record
// lookup and modify (force-replace) in a public and a private database, and the current-user
// query. It checks the maker's key on every request and the account token where the service
// asks for one, and keeps every request (`server.requests()`).
class FakeCloudService {
public:
    FakeCloudService();

    inline static const QString kApiToken = QStringLiteral("maker-key-5f2e");
    inline static const QString kAccountToken = QStringLiteral("account+token/91=");

    // Points the settings at this service (container and environment left at their defaults).
    void configure(Defaults& defaults) const;
    // Stores the account token the service accepts.
    void signIn(FakeSecretStore& secrets) const;

    void put(CloudDatabase::Scope scope, const CloudRecord& record);
    void remove(CloudDatabase::Scope scope, const QString& name);
    std::optional<CloudRecord> record(CloudDatabase::Scope scope, const QString& name) const;
    int recordCount(CloudDatabase::Scope scope) const;

    // Requests to one operation ("records/lookup", "records/modify", "users/current").
    QList<FakeHttpServer::Request> requests(const QString& operation) const;

    FakeHttpServer server;
    // When set, every request gets this answer instead.
    std::optional<FakeHttpServer::Response> answerAll;

private:
    FakeHttpServer::Response handle(CloudDatabase::Scope scope, const QString& operation,
                                    const FakeHttpServer::Request& request);

    QMap<QString, QJsonObject> public_;
    QMap<QString, QJsonObject> private_;
};
