#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Clock;
class QTcpServer;
class QTcpSocket;

// The socket side of a sign-in's redirect listener: a tiny HTTP/1.1 server on 127.0.0.1 only
// that reads one request head per connection, hands its request line to a handler and writes
// the handler's reply, then closes the connection. It knows nothing of OAuth.
//
// What reaches the handler: a head that ended with a blank line within kMaxRequestBytes, is
// valid UTF-8 and has a request line with a method and an origin-form target ("/…"). Anything
// else is answered 404 without the handler.
//
// Nobody on this computer can block the port: a browser sends its request at once, so a
// connection that has not sent its head within kConnectionTimeout seconds (on the injected
// clock) is dropped, and once kMaxConnections wait, a new connection pushes out the one that
// has waited longest. Main thread only.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxRequestBytes = 16 * 1024;
    static constexpr double kConnectionTimeout = 2;
    static constexpr int kMaxConnections = 64;

    struct Request {
        QByteArray method;
        QByteArray target;
    };
    struct Reply {
        QByteArray bytes;
        // Runs once the reply has been handed to the connection.
        std::function<void()> then;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Clock& clock, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // Listens on 127.0.0.1:`port` (0: any free port). False when the port can't be had; the
    // reason is errorString(), and portInUse() tells whether another program holds it.
    bool listen(quint16 port);
    // Stops accepting and drops the connections that have not been answered yet.
    void close();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;
    bool portInUse() const;

    // "HTTP/1.1 404 Not Found" with no body.
    static QByteArray notFound();
    // "HTTP/1.1 200 OK" with an HTML page.
    static QByteArray htmlPage(const QByteArray& page);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& bytes);
    // Marks the connection as no longer waiting for its request; false when it already was.
    bool settle(QTcpSocket* socket);
    // Closes a connection that has not been answered.
    void drop(QTcpSocket* socket);

    Clock& clock_;
    QTcpServer* server_;
    Handler handler_;
    // Connections whose request has not been answered yet, oldest first.
    QList<QTcpSocket*> waiting_;
};
