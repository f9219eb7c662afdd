/*
 * Carries each local connection from accept() through readFrom() to either answer() or drop().
 * What is known about a connection sits in two dynamic properties on its socket and in waiting_,
 * and settle() is the step that takes it out of waiting, once. Both endings go through settle(),
 * so a late time-out, a disconnect or a close() finds an answered connection already settled and
 * leaves its reply alone.
 */
#include "signin/LoopbackHttpServer.h"

#include "platform/Clock.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const char* const kBuffer = "meterwickRequest";
const char* const kAnswered = "meterwickAnswered";

bool isUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. Decoding happens on conversion to QString, so hasError() means something only after
    // `text` is built.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen(quint16 port) {
    // QTcpServer refuses to listen twice, so a repeated call starts from a closed server.
    close();
    return server_->listen(QHostAddress::LocalHost, port);
}

void LoopbackHttpServer::close() {
    server_->close();
    // accept() makes sockets direct children of this object, which is how they are found here.
    // Answered ones pass through drop() untouched, so a reply still being sent survives a close()
    // made from its own `then`.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        drop(socket);
    }
}

bool LoopbackHttpServer::settle(QTcpSocket* socket) {
    if (socket->property(kAnswered).toBool()) {
        return false;
    }
    socket->setProperty(kAnswered, true);
    socket->setProperty(kBuffer, QVariant());
    waiting_.removeOne(socket);
    return true;
}

void LoopbackHttpServer::drop(QTcpSocket* socket) {
    // Settling comes before abort(), which can emit disconnected at once and enter settle() again.
    if (settle(socket)) {
        socket->abort();
        socket->deleteLater();
    }
}

bool LoopbackHttpServer::isListening() const {
    return server_->isListening();
}

quint16 LoopbackHttpServer::port() const {
    return server_->serverPort();
}

QString LoopbackHttpServer::errorString() const {
    return server_->errorString();
}

bool LoopbackHttpServer::portInUse() const {
    return server_->serverError() == QAbstractSocket::AddressInUseError;
}

QByteArray LoopbackHttpServer::notFound() {
    return QByteArrayLiteral(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

QByteArray LoopbackHttpServer::htmlPage(const QByteArray& page) {
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n") +
           "Content-Length: " + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" +
           page;
}

void LoopbackHttpServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        // The newcomer may be the browser; whoever has waited longest has had its chance.
        if (waiting_.size() >= kMaxConnections) {
            // With 64 waiting, the 65th pushes out the first, so the list never grows past the
            // limit.
            drop(waiting_.first());
        }
        waiting_.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            settle(socket);
            socket->deleteLater();
        });
        // Counted from acceptance and not restarted by incoming data, so a sender that trickles
        // bytes is dropped too.
        clock_.callAfter(kConnectionTimeout, socket, [this, socket] { drop(socket); });
        // Bytes that came before readyRead was connected would otherwise wait for a signal that
        // may not come.
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket) {
    if (socket->property(kAnswered).toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property(kBuffer).toByteArray();
    // Reads at most one byte past the limit: with 16000 bytes held, up to 385 more. That extra
    // byte tells a head that is too long from one that just fills 16384.
    buffer += socket->read(kMaxRequestBytes + 1 - buffer.size());
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The blank line counts towards the limit: an `end` of 16380 still passes, 16381 doesn't.
    if (end < 0 || end + 4 > kMaxRequestBytes) {
        if (buffer.size() > kMaxRequestBytes || end >= 0) {
            answer(socket, notFound());
        } else {
            socket->setProperty(kBuffer, buffer);
        }
        return;
    }
    const QByteArray head = buffer.left(end);
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray line = lineEnd < 0 ? head : head.left(lineEnd);
    const QList<QByteArray> pieces = line.split(' ');
    QList<QByteArray> words;
    for (const QByteArray& piece : pieces) {
        if (!piece.isEmpty()) {
            words.append(piece);
        }
    }
    if (!isUtf8(head) || words.size() < 2 || !words[1].startsWith('/') || !handler_) {
        answer(socket, notFound());
        return;
    }
    Reply reply = handler_(Request{words[0], words[1]});
    answer(socket, reply.bytes);
    // Runs after answer() has settled the socket, so a `then` that closes the server doesn't cut
    // off this reply.
    if (reply.then) {
        reply.then();
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const QByteArray& bytes) {
    settle(socket);
    socket->write(bytes);
    // Unlike abort(), this lets the written bytes go out before the connection closes.
    socket->disconnectFromHost();
}
