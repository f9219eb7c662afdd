#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for reader tests. Answers are looked up by method and
// path (without query); every request is recorded. Each connection is closed after one answer.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;  // without the query
        QString query;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        bool hang = false;  // never answer (the connection stays open)

        static Response json(const QByteArray& body, int status = 200) {
            return Response{status, body, {{"Content-Type", "application/json"}}, false};
        }
        static Response html(const QByteArray& body, int status = 200) {
            return Response{status, body, {{"Content-Type", "text/html; charset=utf-8"}}, false};
        }
        static Response never() { return Response{0, {}, {}, true}; }
    };
    using Handler = std::function<Response(const Request&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    // The same server speaking TLS with `tls` (its certificate and key).
    explicit FakeHttpServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" ("https://…" for a TLS server)
    QUrl baseUrl() const;
    // "http://127.0.0.1:<port>" where nothing listens: a connection there is refused.
    static QUrl refusingUrl();

    // The answer for `method path`; replaces an earlier one for the same pair.
    void on(const QByteArray& method, const QString& path, Response response);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Requests without an answer get 404.

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requests(const QString& path) const;
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const FakeHttpServer::Request& request);

private:
    void acceptPending();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer* server_;
    bool tls_ = false;
    QMap<QByteArray, Handler> handlers_;
    QList<Request> requests_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};
