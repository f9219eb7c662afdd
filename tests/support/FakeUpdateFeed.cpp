/*
 * Signs and serves an update feed over HTTP, so that a test can run an updater against real
 * ed25519 signatures. A test builds items with `item`, puts the files up with `serveFile` and
 * hands the items to `publish`, which signs the serialized feed and passes both to `publishRaw`.
 * Making an item does not serve its file: the test must give the same name and bytes to both
 * calls.
 */
#include "FakeUpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/evp.h>

TestSigner::TestSigner() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    Q_ASSERT(key);
    // The deleter travels with the pointer, so copies of a signer share one key and the last one
    // frees it.
    key_.reset(key, EVP_PKEY_free);
}

QString TestSigner::publicKeyBase64() const {
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_.get(), raw, &size);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(size)).toBase64());
}

QByteArray TestSigner::sign(const QByteArray& message) const {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest stays null because ed25519 hashes the message itself; OpenSSL refuses one named
    // here.
    EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
    QByteArray signature(64, '\0');
    size_t size = static_cast<size_t>(signature.size());
    // `size` goes in as the room in the buffer, so the 64 bytes must be there before the call.
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()),
                   static_cast<size_t>(message.size()));
    return signature;
}

FakeUpdateFeed::FakeUpdateFeed() {
    // An empty signed feed is up from the start, so a test that publishes nothing still gets an
    // answer.
    publish({});
}

QJsonObject FakeUpdateFeed::item(const QString& version, qint64 build, const QString& name,
                                 const QByteArray& file) const {
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), build},
        {QStringLiteral("url"), server.baseUrl().toString() + QStringLiteral("/files/") + name},
        {QStringLiteral("length"), file.size()},
        {QStringLiteral("signature"), signer.signBase64(file)},
        {QStringLiteral("page"), QStringLiteral("https://meterwick.example/releases/") + version},
    };
}

void FakeUpdateFeed::serveFile(const QString& name, const QByteArray& body) {
    server.on(
        "GET", QStringLiteral("/files/") + name,
        FakeHttpServer::Response{200, body, {{"Content-Type", "application/octet-stream"}}, false});
}

void FakeUpdateFeed::publish(const QJsonArray& items) {
    const QByteArray feed = QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson();
    // The signature covers the exact bytes served, so the JSON is serialized once and used for
    // both.
    publishRaw(feed, signer.signBase64(feed).toLatin1());
}

// Nothing checks that the two belong together, which lets a test serve a feed with a wrong
// signature.
void FakeUpdateFeed::publishRaw(const QByteArray& feed, const QByteArray& signature) {
    server.on("GET", QStringLiteral("/feed.json"), FakeHttpServer::Response::json(feed));
    server.on("GET", QStringLiteral("/feed.json.sig"),
              FakeHttpServer::Response{200, signature, {{"Content-Type", "text/plain"}}, false});
}

int FakeUpdateFeed::fileRequests() const {
    int count = 0;
    for (const auto& request : server.requests()) {
        count += request.path.startsWith(QStringLiteral("/files/")) ? 1 : 0;
    }
    return count;
}
