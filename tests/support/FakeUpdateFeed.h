#pragma once

#include "FakeHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

struct evp_pkey_st;

// An ed25519 key pair made at run time, for signing feeds and files in tests.
class TestSigner {
public:
    TestSigner();
    QString publicKeyBase64() const;
    QByteArray sign(const QByteArray& message) const;  // 64 raw bytes
    QString signBase64(const QByteArray& message) const {
        return QString::fromLatin1(sign(message).toBase64());
    }

private:
    std::shared_ptr<evp_pkey_st> key_;
};

// A signed update feed on 127.0.0.1: "/feed.json", its signature "/feed.json.sig", and release
// files under "/files/".
class FakeUpdateFeed {
public:
    FakeUpdateFeed();

    QUrl feedUrl() const { return server.baseUrl().toString() + QStringLiteral("/feed.json"); }

    // One feed item for `file`, served at /files/<name>, signed unless told otherwise.
    QJsonObject item(const QString& version, qint64 build, const QString& name,
                     const QByteArray& file) const;
    void serveFile(const QString& name, const QByteArray& body);
    // Serves {"items": items}, signed with `signer` (the feed's own key unless given).
    void publish(const QJsonArray& items);
    void publishRaw(const QByteArray& feed, const QByteArray& signature);

    int feedRequests() const { return server.requests(QStringLiteral("/feed.json")).size(); }
    int fileRequests() const;

    TestSigner signer;
    FakeHttpServer server;
};
