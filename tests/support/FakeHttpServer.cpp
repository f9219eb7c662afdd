/*
 * Runs a small HTTP or HTTPS server on a free loopback port inside the test's own event loop. Each
 * accepted socket feeds readFrom, which collects bytes in buffers_ until one request is complete,
 * records it, emits requestReceived and hands it to answer. The reply comes from the handler
 * stored under the method and path, and the socket is then closed. Handlers have to be registered
 * with on before the request arrives, since the lookup happens at answer time.
 */
#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A status not listed still goes out with its own number, only with the neutral phrase: 418 gives
// "418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// The method is upper-cased and the path kept as it is, so "get" and "GET" share a route while
// "/a" and "/A" don't.
QByteArray routeKey(const QByteArray& method, const QString& path) {
    return method.toUpper() + ' ' + path.toUtf8();
}

}  // namespace

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] { acceptPending(); });
}

FakeHttpServer::FakeHttpServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), tls_(true) {
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    server_ = server;
    server_->listen(QHostAddress::LocalHost, 0);
    // A TLS connection is queued only once its handshake is done, after newConnection.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptPending(); });
}

void FakeHttpServer::acceptPending() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The buffer goes with its socket. Buffers are keyed by pointer, so a later socket at the
        // same address would otherwise start with old bytes.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        // A TLS client may have sent its request before readyRead was connected above. No further
        // signal need come for those bytes, so they are read here.
        if (tls_ && socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const {
    return server_->serverPort();
}

QUrl FakeHttpServer::baseUrl() const {
    return QUrl(
        (tls_ ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
            .arg(port()));
}

QUrl FakeHttpServer::refusingUrl() {
    QTcpServer probe;
    // The probe takes a free port and gives it up when it goes out of scope on return, which
    // leaves the URL without a listener.
    probe.listen(QHostAddress::LocalHost, 0);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, Response response) {
    on(method, path, [response](const Request&) { return response; });
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, Handler handler) {
    handlers_.insert(routeKey(method, path), std::move(handler));
}

QList<FakeHttpServer::Request> FakeHttpServer::requests(const QString& path) const {
    QList<Request> matching;
    for (const Request& request : requests_) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

void FakeHttpServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Data may arrive in pieces, so each call starts again from the whole buffer. With "POST /a
    // HTTP/1.1" and "Content-Length: 5" the headers end at byte 35, the body starts at 39, and
    // nothing is answered until 44 bytes are there.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    // Path and query stay percent-encoded, so a route with a space has to be registered as
    // "/a%20b".
    const QUrl target(QString::fromUtf8(requestLine.value(1)));
    request.path = target.path(QUrl::FullyEncoded);
    request.query = target.query(QUrl::FullyEncoded);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    // Without the header this is 0, and the request is complete at the blank line.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    // Emptied before the request is passed on, so that later bytes on this socket can't bring the
    // same request up again.
    buffer.clear();
    requests_.append(request);
    emit requestReceived(request);
    answer(socket, request);
}

void FakeHttpServer::answer(QTcpSocket* socket, const Request& request) {
    const auto handler = handlers_.constFind(routeKey(request.method, request.path));
    const Response response = handler != handlers_.constEnd()
                                  ? (*handler)(request)
                                  : Response::json(R"({"error":"not found"})", 404);
    // The request has been recorded and announced by now; only the reply is withheld.
    if (response.hang) {
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    // Closes only after the bytes just written have been sent.
    socket->disconnectFromHost();
}
