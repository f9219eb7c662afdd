#include "FakeClock.h"
#include "FakeHttpServer.h"
#include "Fixtures.h"
#include "platform/BodyDecoder.h"
#include "platform/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kCap = kMiB;

// Deflate's stream of `size` bytes of 'x' as one block with codes of its own: a literal 'x'
// (two bits), then copies of the 258 bytes before (two bits each: length 258, distance 1),
// each followed by `literals` more literals, then the rest as literals. With no literals
// between copies as dense as deflate gets, about 1000 to 1; with 63, 20 to 1.
class RepeatedX {
public:
    RepeatedX(qint64 size, int literals) : size_(size), literals_(literals) {}

    QByteArray deflated() {
        bits(1, 1);   // the final block
        bits(2, 2);   // with codes of its own
        bits(29, 5);  // 286 length and literal codes
        bits(0, 5);   // one distance code
        bits(14, 4);  // 18 code-length codes, in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3
                      // 13 2 14 1: symbol 18 (a run of zeros) one bit, 1 and 2 two bits
        for (const int length : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) {
            bits(quint32(length), 3);
        }
        // The code lengths, with the codes just given: 18 "0", 1 "10", 2 "11". Literal 'x'
        // (120) and the end (256) get two bits, length 258 (285) one, distance 1 one.
        const auto zeros = [this](int count) {
            code(0, 1);
            bits(quint32(count - 11), 7);
        };
        zeros(120);
        code(3, 2);  // 'x': 2
        zeros(135);
        code(3, 2);  // end of block: 2
        zeros(28);
        code(2, 2);  // length 258: 1
        code(2, 2);  // distance 1: 1
        // With those: 285 "0", 'x' "10", 256 "11"; the distance "0".
        qint64 left = size_;
        if (left > 0) {
            code(2, 2);
            --left;
        }
        while (left >= 258) {
            code(0, 2);
            left -= 258;
            for (int i = 0; i < literals_ && left > 0; ++i, --left) {
                code(2, 2);
            }
        }
        for (; left > 0; --left) {
            code(2, 2);
        }
        code(3, 2);
        if (used_ > 0) {
            out_.append(char(pending_));
        }
        return out_;
    }

private:
    void bits(quint32 value, int count) {
        for (int i = 0; i < count; ++i) {
            pending_ |= ((value >> i) & 1) << used_;
            if (++used_ == 8) {
                out_.append(char(pending_));
                pending_ = 0;
                used_ = 0;
            }
        }
    }
    // Huffman codes go most significant bit first.
    void code(quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits((value >> i) & 1, 1);
        }
    }

    qint64 size_;
    int literals_;
    QByteArray out_;
    quint32 pending_ = 0;
    int used_ = 0;
};

quint32 crc32OfX(qint64 size) {
    quint32 table[256];
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (qint64 i = 0; i < size; ++i) {
        crc = table[(crc ^ quint8('x')) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(QByteArray& bytes, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

// `size` bytes of 'x' in gzip's form.
QByteArray gzippedX(qint64 size, int literals) {
    QByteArray bytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    bytes += RepeatedX(size, literals).deflated();
    appendLittleEndian(bytes, crc32OfX(size));
    appendLittleEndian(bytes, quint32(size & 0xFFFFFFFF));
    return bytes;
}

// One answer served from a thread of its own with blocking writes, as fast as the connection
// takes it: only the client's reading holds it back. It stops after `offer` bytes of body or
// when the client closes the connection, and counts what the connection took. Over HTTP/2
// (without TLS, as the client is told to expect) it honours the client's flow control.
class StreamingServer {
public:
    enum class Form {
        chunked,         // no declared length (HTTP/2: none either)
        declaredLength,  // Content-Length: offer
        cutShort,        // Content-Length: offer, but half of it comes, then the end
        gzipDense,       // offer bytes once decoded, from about a thousandth of it
        gzipModest,      // offer bytes once decoded, from a twentieth of it
        gzipCutShort,    // gzipDense's length declared, but half of it comes, then the end
        gzipTruncated,   // gzipDense's first half, with that length declared: the data stops
                         // halfway through the stream, which never reaches its end
    };
    enum class Protocol { http1, http2 };

    StreamingServer(Form form, qint64 offer, Protocol protocol = Protocol::http1)
        : form_(form),
          offer_(offer),
          protocol_(protocol),
          gzip_(form == Form::gzipModest ? gzippedX(offer, 63)
                : form == Form::gzipTruncated
                    ? gzippedX(offer, 0).left(gzippedX(offer, 0).size() / 2)
                : isGzip(form) ? gzippedX(offer, 0)
                               : QByteArray()) {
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
        if (const int client = client_; client >= 0) {
            ::shutdown(client, SHUT_RDWR);
        }
        thread_.join();
        ::close(listener_);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/big").arg(port_)); }
    QNetworkRequest request() const {
        QNetworkRequest request(url());
        if (protocol_ == Protocol::http2) {
            request.setAttribute(QNetworkRequest::Http2DirectAttribute, true);
        }
        return request;
    }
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
    bool receive(int client, QByteArray& into, qsizetype size) {
        char buffer[4096];
        while (into.size() < size) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return false;
            }
            into.append(buffer, n);
        }
        return true;
    }

    static bool isGzip(Form form) {
        return form == Form::gzipDense || form == Form::gzipModest || form == Form::gzipCutShort ||
               form == Form::gzipTruncated;
    }

    // What the body holds on the wire: gzip's bytes, or as many 'x' as the form sends.
    qint64 wireSize() const {
        if (form_ == Form::gzipCutShort) {
            return gzip_.size() / 2;
        }
        if (!gzip_.isEmpty()) {
            return gzip_.size();
        }
        return form_ == Form::cutShort ? offer_ / 2 : offer_;
    }
    QByteArray wireBytes(qint64 at, qint64 size) const {
        return gzip_.isEmpty() ? QByteArray(qsizetype(size), 'x')
                               : gzip_.mid(qsizetype(at), qsizetype(size));
    }
    // The head's fields besides the status.
    QList<QPair<QByteArray, QByteArray>> fields() const {
        QList<QPair<QByteArray, QByteArray>> list{{"content-type", "application/octet-stream"}};
        if (!gzip_.isEmpty()) {
            list.append({QByteArray("content-encoding"), QByteArray("gzip")});
        }
        if (form_ != Form::chunked) {
            list.append({QByteArray("content-length"),
                         QByteArray::number(gzip_.isEmpty() ? offer_ : gzip_.size())});
        }
        return list;
    }

    void serve() {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        client_ = client;
        if (client >= 0) {
            // As servers do: no small piece waits for the client's delayed acknowledgement.
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (protocol_ == Protocol::http1) {
                serveHttp1(client);
            } else {
                serveHttp2(client);
                // The client ends the connection when it is done with it.
                char buffer[4096];
                while (::recv(client, buffer, sizeof buffer, 0) > 0) {
                }
            }
            ::close(client);
        }
        done_ = true;
    }

    void serveHttp1(int client) {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, n);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\n";
        if (form_ == Form::chunked) {
            head += "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
            const QByteArray block(64 * 1024, 'x');
            const QByteArray piece = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
            bool open = sendAll(client, head);
            for (qint64 sent = 0; open && sent < offer_; sent += block.size()) {
                open = sendAll(client, piece);
            }
            if (open) {
                sendAll(client, "0\r\n\r\n");
            }
            return;
        }
        for (const auto& [name, value] : fields()) {
            head += name + ": " + value + "\r\n";
        }
        bool open = sendAll(client, head + "\r\n");
        for (qint64 at = 0; open && at < wireSize(); at += 64 * 1024) {
            open = sendAll(client, wireBytes(at, std::min<qint64>(64 * 1024, wireSize() - at)));
        }
    }

    struct Frame {
        quint8 type = 0;
        quint8 flags = 0;
        quint32 stream = 0;
        QByteArray payload;
    };
    static QByteArray frame(quint8 type, quint8 flags, quint32 stream, const QByteArray& payload) {
        QByteArray bytes;
        const quint32 length = quint32(payload.size());
        bytes.append(char(length >> 16)).append(char(length >> 8)).append(char(length));
        bytes.append(char(type)).append(char(flags));
        bytes.append(char(stream >> 24)).append(char(stream >> 16));
        bytes.append(char(stream >> 8)).append(char(stream));
        return bytes + payload;
    }
    static quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size) {
        quint32 value = 0;
        for (int i = 0; i < size; ++i) {
            value = (value << 8) | quint8(bytes[at + i]);
        }
        return value;
    }

    // The next frame from the client, answering the ones that want an answer; false when the
    // client has gone or given up the answer.
    bool nextFrame(int client, QByteArray& input, Frame& next) {
        if (!receive(client, input, 9)) {
            return false;
        }
        const qsizetype length = qsizetype(bigEndian(input, 0, 3));
        if (!receive(client, input, 9 + length)) {
            return false;
        }
        next = {quint8(input[3]), quint8(input[4]), bigEndian(input, 5, 4) & 0x7FFFFFFF,
                input.mid(9, length)};
        input.remove(0, 9 + length);
        switch (next.type) {
            case 0x4:  // SETTINGS
                if (!(next.flags & 0x1)) {
                    for (qsizetype at = 0; at + 6 <= next.payload.size(); at += 6) {
                        const quint32 id = bigEndian(next.payload, at, 2);
                        const quint32 value = bigEndian(next.payload, at + 2, 4);
                        if (id == 0x4) {
                            streamWindow_ += qint64(value) - initialWindow_;
                            initialWindow_ = value;
                        } else if (id == 0x5) {
                            maxFrame_ = value;
                        }
                    }
                    return sendAll(client, frame(0x4, 0x1, 0, {}));
                }
                return true;
            case 0x6:  // PING
                return (next.flags & 0x1) || sendAll(client, frame(0x6, 0x1, 0, next.payload));
            case 0x8:  // WINDOW_UPDATE
                (next.stream == 0 ? connectionWindow_ : streamWindow_) +=
                    bigEndian(next.payload, 0, 4) & 0x7FFFFFFF;
                return true;
            case 0x3:  // RST_STREAM
            case 0x7:  // GOAWAY
                return false;
            default:
                return true;
        }
    }

    void serveHttp2(int client) {
        QByteArray input;
        if (!receive(client, input, 24) || !input.startsWith("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n")) {
            return;
        }
        input.remove(0, 24);
        if (!sendAll(client, frame(0x4, 0, 0, {}))) {
            return;
        }
        // The request: a HEADERS frame on stream 1, perhaps continued.
        Frame next;
        bool requested = false;
        while (!requested) {
            if (!nextFrame(client, input, next)) {
                return;
            }
            requested = (next.type == 0x1 || next.type == 0x9) && (next.flags & 0x4);
        }
        const quint32 stream = next.stream;
        // :status 200 from the static table, then each field as a literal never indexed.
        QByteArray block("\x88", 1);
        for (const auto& [name, value] : fields()) {
            block.append(char(0x10)).append(char(name.size())).append(name);
            block.append(char(value.size())).append(value);
        }
        if (!sendAll(client, frame(0x1, 0x4, stream, block))) {
            return;
        }
        qint64 at = 0;
        const qint64 total = wireSize();
        while (at < total) {
            const qint64 size = std::min<qint64>({total - at, maxFrame_, 16384});
            while (std::min(connectionWindow_, streamWindow_) < size) {
                if (!nextFrame(client, input, next)) {
                    return;
                }
            }
            if (!sendAll(client,
                         frame(0x0, at + size == total ? 0x1 : 0x0, stream, wireBytes(at, size)))) {
                return;
            }
            connectionWindow_ -= size;
            streamWindow_ -= size;
            at += size;
        }
    }

    Form form_;
    qint64 offer_;
    Protocol protocol_;
    QByteArray gzip_;
    int listener_ = -1;
    std::atomic<int> client_{-1};
    quint16 port_ = 0;
    std::atomic<qint64> sent_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
    qint64 connectionWindow_ = 65535;
    qint64 streamWindow_ = 65535;
    qint64 initialWindow_ = 65535;
    qint64 maxFrame_ = 16384;
};

}  // namespace

Q_DECLARE_METATYPE(StreamingServer::Form)
Q_DECLARE_METATYPE(StreamingServer::Protocol)

namespace {

using Form = StreamingServer::Form;
using Protocol = StreamingServer::Protocol;

// The answer to one GET with the cap, on a clock that never moves: an exchange that ends only
// at its deadline never ends here (nothing after a minute).
std::optional<HttpResponse> fetchFrom(const StreamingServer& server) {
    QNetworkAccessManager network;
    FakeClock clock;
    QObject context;
    std::optional<HttpResponse> response;
    QCoro::connect(httpFetch(network, server.request(), clock, {"GET", {}, 15, kCap}), &context,
                   [&response](HttpResponse r) { response = std::move(r); });
    if (!QTest::qWaitFor([&response] { return response.has_value(); }, 60000)) {
        return std::nullopt;
    }
    return response;
}

void addBothProtocols(const char* name, Form form, qint64 offer, HttpResponse::Outcome outcome) {
    for (const Protocol protocol : {Protocol::http1, Protocol::http2}) {
        const QLatin1String version(protocol == Protocol::http1 ? "HTTP/1.1" : "HTTP/2");
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), version)))
            << form << protocol << offer << int(outcome);
    }
}

}  // namespace

class TestHttpFetch : public QObject {
    Q_OBJECT

private slots:
    // An answer over the cap is cut off while it streams in: what the connection took stays
    // near the cap however much the server had to send. The cap is on the body as decoded, so
    // a compressed answer that unpacks past it is cut off too, however dense, at once and not
    // at the deadline.
    void anAnswerOverTheCapIsCutOffAsItArrives_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<qint64>("offer");
        QTest::addColumn<int>("outcome");
        using Outcome = HttpResponse::Outcome;
        addBothProtocols("endless answer", Form::chunked, 512 * kMiB, Outcome::tooLarge);
        addBothProtocols("declared length over the cap", Form::declaredLength, 512 * kMiB,
                         Outcome::tooLarge);
        addBothProtocols("exactly the cap", Form::declaredLength, kCap, Outcome::answered);
        addBothProtocols("gzip at 20 to 1, 4 MiB decoded", Form::gzipModest, 4 * kMiB,
                         Outcome::tooLarge);
        // Past the cap but short of the 10 MiB where Qt's own check starts by default.
        addBothProtocols("gzip at 1000 to 1, 4 MiB decoded", Form::gzipDense, 4 * kMiB,
                         Outcome::tooLarge);
        addBothProtocols("gzip at 1000 to 1, 20 MiB decoded", Form::gzipDense, 20 * kMiB,
                         Outcome::tooLarge);
        addBothProtocols("gzip at 1000 to 1, 200 MiB decoded", Form::gzipDense, 200 * kMiB,
                         Outcome::tooLarge);
        addBothProtocols("gzip, exactly the cap decoded", Form::gzipDense, kCap, Outcome::answered);
    }
    void anAnswerOverTheCapIsCutOffAsItArrives() {
        QFETCH(Form, form);
        QFETCH(Protocol, protocol);
        QFETCH(qint64, offer);
        QFETCH(int, outcome);
        StreamingServer server(form, offer, protocol);
        const std::optional<HttpResponse> response = fetchFrom(server);
        QVERIFY2(response, "the exchange did not end without its deadline");
        QCOMPARE(int(response->outcome), outcome);
        if (response->answered()) {
            QCOMPARE(response->status, 200);
            QCOMPARE(response->body, QByteArray(kCap, 'x'));
        } else {
            QVERIFY(response->body.isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.done(), 60000);
        // The cap, what the kernel's socket buffers hold and a margin.
        QVERIFY2(server.sent() < 40 * kMiB, qPrintable(QString::number(server.sent())));
    }

    // Errors Qt reports for a whole answer leave it an answer: an error status with its body,
    // and a redirect to another origin, which is not followed (Qt keeps no body of it).
    void anAnswerWithAnErrorOfItsOwnStaysAnAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("body");
        const QByteArray body = "{\"error\":1}";
        QTest::newRow("404") << 404 << QByteArray() << body;
        QTest::newRow("429") << 429 << QByteArray() << body;
        QTest::newRow("503") << 503 << QByteArray() << body;
        QTest::newRow("redirect to another origin")
            << 302 << QByteArray("http://127.0.0.2:9/x") << QByteArray();
        QTest::newRow("redirect to no web address")
            << 302 << QByteArray("ftp://127.0.0.1/x") << QByteArray();
    }
    void anAnswerWithAnErrorOfItsOwnStaysAnAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, body);
        FakeHttpServer server;
        FakeHttpServer::Response answer = FakeHttpServer::Response::json("{\"error\":1}", status);
        if (!location.isEmpty()) {
            answer.headers.append({"Location", location});
        }
        server.on("GET", "/usage", answer);
        QNetworkAccessManager network;
        FakeClock clock;
        QObject context;
        std::optional<HttpResponse> response;
        QCoro::connect(
            httpFetch(network, QNetworkRequest(server.baseUrl().resolved(QUrl("/usage"))), clock),
            &context, [&response](HttpResponse r) { response = std::move(r); });
        QTRY_VERIFY(response.has_value());
        QCOMPARE(int(response->outcome), int(HttpResponse::Outcome::answered));
        QCOMPARE(response->status, status);
        QCOMPARE(response->body, body);
    }

    // A redirect that is followed is no answer of its own: the exchange ends as one with the
    // address it leads to does, where nothing may listen.
    void aFollowedRedirectEndsAsItsTargetDoes_data() {
        QTest::addColumn<QString>("target");  // "nowhere", else a path on the same server
        QTest::newRow("nothing listens there") << "nowhere";
        QTest::newRow("an error status there") << "/missing";
        QTest::newRow("an answer there") << "/usage";
    }
    void aFollowedRedirectEndsAsItsTargetDoes() {
        QFETCH(QString, target);
        FakeHttpServer server;
        server.on("GET", "/usage", FakeHttpServer::Response::json("{\"used\":1}"));
        const QUrl there = target == "nowhere" ? FakeHttpServer::refusingUrl()
                                               : server.baseUrl().resolved(QUrl(target));
        server.on("GET", "/moved",
                  FakeHttpServer::Response{302, {}, {{"Location", there.toEncoded()}}});
        QNetworkAccessManager network;
        FakeClock clock;
        QObject context;
        const auto fetch = [&](const QUrl& url) {
            QNetworkRequest request(url);
            // Lets the redirect lead to another port of this machine.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::NoLessSafeRedirectPolicy);
            std::optional<HttpResponse> response;
            QCoro::connect(httpFetch(network, request, clock), &context,
                           [&response](HttpResponse r) { response = std::move(r); });
            return QTest::qWaitFor([&response] { return response.has_value(); }) ? response
                                                                                 : std::nullopt;
        };
        const std::optional<HttpResponse> direct = fetch(there);
        const std::optional<HttpResponse> redirected =
            fetch(server.baseUrl().resolved(QUrl(QStringLiteral("/moved"))));
        QVERIFY(direct && redirected);
        QCOMPARE(int(redirected->outcome), int(direct->outcome));
        QCOMPARE(redirected->errorText, direct->errorText);
        QCOMPARE(redirected->status, direct->status);
        QCOMPARE(redirected->body, direct->body);
    }

    // An answer that ends before the length it declared is no answer: what came is not what
    // was sent.
    // Compressed or not: a gzip stream that stops before its end is as cut as one that stops
    // before its declared length.
    void anAnswerCutShortIsNoAnswer_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<Protocol>("protocol");
        QTest::addColumn<qint64>("offer");
        QTest::addColumn<int>("outcome");
        using Outcome = HttpResponse::Outcome;
        addBothProtocols("plain", Form::cutShort, 64 * 1024, Outcome::transportError);
        addBothProtocols("gzip, before its declared length", Form::gzipCutShort, kCap,
                         Outcome::transportError);
        addBothProtocols("gzip, its stream stopping halfway", Form::gzipTruncated, kCap,
                         Outcome::transportError);
    }
    void anAnswerCutShortIsNoAnswer() {
        QFETCH(Form, form);
        QFETCH(Protocol, protocol);
        QFETCH(qint64, offer);
        QFETCH(int, outcome);
        StreamingServer server(form, offer, protocol);
        const std::optional<HttpResponse> response = fetchFrom(server);
        QVERIFY2(response, "the exchange did not end without its deadline");
        QCOMPARE(int(response->outcome), outcome);
        QVERIFY(response->body.isEmpty());
        QVERIFY(!response->errorText.isEmpty());
    }

    // What a body unpacks to is taken no further than the limit, even from one piece of input
    // that holds far more; a stream that ends is whole, and anything but another gzip member
    // after its end makes the body undecodable.
    void aBodyIsDecodedNoFurtherThanItsLimit_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("body");  // when still going
        QTest::addColumn<bool>("whole");
        using State = BodyDecoder::State;
        const QByteArray capOfX(kCap, 'x');
        const QByteArray gzipped = gzippedX(kCap, 0);
        QTest::newRow("gzip at 1000 to 1, 200 MiB decoded")
            << QByteArray("gzip") << gzippedX(200 * kMiB, 0) << int(State::overLimit)
            << QByteArray() << false;
        QTest::newRow("gzip, exactly the limit")
            << QByteArray("gzip") << gzipped << int(State::going) << capOfX << true;
        QTest::newRow("gzip, two members")
            << QByteArray("x-gzip") << gzippedX(100, 0) + gzippedX(50, 0) << int(State::going)
            << QByteArray(150, 'x') << true;
        QTest::newRow("gzip, its end missing")
            << QByteArray("gzip") << gzipped.left(gzipped.size() - 4) << int(State::going) << capOfX
            << false;
        QTest::newRow("gzip, garbage after its end")
            << QByteArray("gzip") << gzipped + "garbage" << int(State::undecodable) << QByteArray()
            << false;
        QTest::newRow("deflate in zlib's form")
            << QByteArray(" Deflate ") << qCompress(QByteArray("{\"a\":1}")).mid(4)
            << int(State::going) << QByteArray("{\"a\":1}") << true;
        // An answer as a server sent it under "deflate" without zlib's header.
        const QByteArray bare = fixture("claude/oauth-usage.json.deflate");
        QTest::newRow("deflate without zlib's header")
            << QByteArray("deflate") << bare << int(State::going)
            << fixture("claude/oauth-usage.json") << true;
        QTest::newRow("deflate without zlib's header, garbage after its end")
            << QByteArray("deflate") << bare + "garbage" << int(State::undecodable) << QByteArray()
            << false;
        QTest::newRow("deflate, neither form")
            << QByteArray("deflate") << QByteArray("\xff\xff\xff\xff", 4) << int(State::undecodable)
            << QByteArray() << false;
        QTest::newRow("an encoding not asked for")
            << QByteArray("br") << QByteArray("\x0b\x02\x80{}\x03", 6) << int(State::undecodable)
            << QByteArray() << false;
        QTest::newRow("plain, exactly the limit")
            << QByteArray("identity") << capOfX << int(State::going) << capOfX << true;
        QTest::newRow("plain, past the limit")
            << QByteArray() << capOfX + 'x' << int(State::overLimit) << QByteArray() << false;
    }
    void aBodyIsDecodedNoFurtherThanItsLimit() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, input);
        QFETCH(int, state);
        QFETCH(QByteArray, body);
        QFETCH(bool, whole);
        BodyDecoder decoder(encoding, kCap);
        QByteArray decoded;
        QCOMPARE(int(decoder.feed(input, decoded)), state);
        QVERIFY2(decoded.size() <= kCap + 1, qPrintable(QString::number(decoded.size())));
        if (state == int(BodyDecoder::State::going)) {
            QCOMPARE(decoded, body);
        }
        QCOMPARE(decoder.whole(), whole);

        // The same input as it may come off a connection, a byte at a time (each piece passed
        // on at once), decodes the same way: the limit holds over all pieces.
        BodyDecoder piecewise(encoding, kCap);
        QByteArray joined;
        BodyDecoder::State last = BodyDecoder::State::going;
        for (qsizetype at = 0; at < input.size() && last == BodyDecoder::State::going; ++at) {
            QByteArray piece;
            last = piecewise.feed(QByteArrayView(input).sliced(at, 1), piece);
            QVERIFY(piece.size() <= kCap + 1);
            joined += piece;
        }
        QCOMPARE(int(last), state);
        if (state == int(BodyDecoder::State::going)) {
            QCOMPARE(joined, body);
        }
        QCOMPARE(piecewise.whole(), whole);
    }
};

QTEST_GUILESS_MAIN(TestHttpFetch)
#include "tst_httpfetch.moc"
