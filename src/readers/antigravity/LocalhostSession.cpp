#include "readers/antigravity/LocalhostSession.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace {

// Keeps nothing: the language server's answers must leave no state behind.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

}  // namespace

LocalhostSession::LocalhostSession(QObject* parent) : QNetworkAccessManager(parent) {
    setCookieJar(new NoCookieJar(this));
    setCache(nullptr);
    // The server is on this machine: like the system's own loopback rule, never via a proxy.
    setProxy(QNetworkProxy::NoProxy);
    connect(this, &QNetworkAccessManager::sslErrors, this,
            [](QNetworkReply* reply, const QList<QSslError>&) {
                // The reply's url() follows redirects, so the host checked is the one that
                // presented the certificate.
                if (trustLoopback(reply->url())) {
                    reply->ignoreSslErrors();
                }
            });
}

bool LocalhostSession::trustLoopback(const QUrl& url) {
    return url.host() == QStringLiteral("127.0.0.1");
}
