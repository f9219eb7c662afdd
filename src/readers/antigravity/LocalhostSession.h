#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

// The network session for the Antigravity language server, and only for it: no cookies, no
// cache, no proxy, and one exception to certificate checking. The server answers TLS on
// 127.0.0.1 with a self-signed certificate, so certificate errors are ignored for a reply whose
// host is exactly "127.0.0.1"; for any other host (also "localhost") they fail the request as
// usual. Main thread.
class LocalhostSession final : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit LocalhostSession(QObject* parent = nullptr);

    // Whether certificate errors of a reply for `url` are accepted.
    static bool trustLoopback(const QUrl& url);
};
