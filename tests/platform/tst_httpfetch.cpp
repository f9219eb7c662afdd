#include "FakeClock.h"
#include "platform/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kCap = kMiB;

// One answer served from a thread of its own with blocking writes, as fast as the connection
// takes it: only the client's reading holds it back. It stops after `offer` bytes of body or
// when the client closes the connection, and counts what the connection took.
class StreamingServer {
public:
    enum class Form { chunked, declaredLength };

    StreamingServer(Form form, qint64 offer) : form_(form), offer_(offer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            qFatal("no loopback listener");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~StreamingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(port_)); }
    bool done() const { return done_; }
    qint64 sent() const { return sent_; }

private:
    bool sendAll(int client, const QByteArray& bytes) {
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n =
                ::send(client, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            at += n;
            sent_ += n;
        }
        return true;
    }

    void serve() {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            done_ = true;
            return;
        }
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, n);
        }
        const QByteArray block(64 * 1024, 'x');
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        head += form_ == Form::chunked
                    ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                    : "Content-Length: " + QByteArray::number(offer_) + "\r\n\r\n";
        const QByteArray piece =
            form_ == Form::chunked ? QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n"
                                   : block;
        bool open = sendAll(client, head);
        for (qint64 body = 0; open && body < offer_; body += block.size()) {
            open = sendAll(client, piece);
        }
        if (open && form_ == Form::chunked) {
            sendAll(client, "0\r\n\r\n");
        }
        ::close(client);
        done_ = true;
    }

    Form form_;
    qint64 offer_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<qint64> sent_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

Q_DECLARE_METATYPE(StreamingServer::Form)

class TestHttpFetch : public QObject {
    Q_OBJECT

private slots:
    // An answer over the cap is cut off while it streams in: what the connection took stays
    // near the cap however much the server had to send.
    void anAnswerOverTheCapIsCutOffAsItArrives_data() {
        QTest::addColumn<StreamingServer::Form>("form");
        QTest::addColumn<qint64>("offer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("endless chunked answer")
            << StreamingServer::Form::chunked << 512 * kMiB << int(HttpResponse::Outcome::tooLarge);
        QTest::newRow("declared length over the cap")
            << StreamingServer::Form::declaredLength << 512 * kMiB
            << int(HttpResponse::Outcome::tooLarge);
        QTest::newRow("exactly the cap") << StreamingServer::Form::declaredLength << kCap
                                         << int(HttpResponse::Outcome::answered);
    }
    void anAnswerOverTheCapIsCutOffAsItArrives() {
        QFETCH(StreamingServer::Form, form);
        QFETCH(qint64, offer);
        QFETCH(int, outcome);
        StreamingServer server(form, offer);
        QNetworkAccessManager network;
        FakeClock clock;
        QObject context;
        std::optional<HttpResponse> response;
        QCoro::connect(
            httpFetch(network, QNetworkRequest(server.url()), clock, {"GET", {}, 15, kCap}),
            &context, [&response](HttpResponse r) { response = std::move(r); });
        QTRY_VERIFY_WITH_TIMEOUT(response.has_value(), 60000);
        QCOMPARE(int(response->outcome), outcome);
        if (response->answered()) {
            QCOMPARE(response->body, QByteArray(kCap, 'x'));
        } else {
            QVERIFY(response->body.isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.done(), 60000);
        // The cap, what the kernel's socket buffers hold and a margin.
        QVERIFY2(server.sent() < 40 * kMiB, qPrintable(QString::number(server.sent())));
    }
};

QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_httpfetch.moc"
