#include "FakeClock.h"
#include "LoopbackClient.h"
#include "signin/GoogleRedirectListener.h"
#include "signin/LoopbackListener.h"

#include <QNetworkInterface>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QByteArray kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

QByteArray page(const QByteArray& headline, const QByteArray& text) {
    const QByteArray body =
        "<html><body style=\"font-family:-apple-system;text-align:center;padding-top:30vh\">\n"
        "<h2>" +
        headline + "</h2>\n<p>" + text + "</p></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

const QByteArray kSignedIn =
    page("You're signed in", "You can close this tab and go back to Meterwick.");
const QByteArray kNotFinished =
    page("Sign-in didn't finish", "Go back to Meterwick and try again.");

const QString kState = QStringLiteral("st4te");

// An address of this computer other than loopback, if it has one.
std::optional<QHostAddress> networkAddress() {
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
            return address;
        }
    }
    return std::nullopt;
}

struct Recorder {
    QList<LoopbackListener::Result> results;
    LoopbackListener::Completion completion() {
        return [this](LoopbackListener::Result result) {
            results.append(result);
        };
    }
};

}  // namespace

class TestLoopbackListener : public QObject {
    Q_OBJECT

private slots:
    void requests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("code");   // when delivered with a code
        QTest::addColumn<QString>("error");  // when delivered without one

        const auto get = [](const QByteArray& target) {
            return "GET " + target + " HTTP/1.1\r\nHost: localhost:1455\r\n\r\n";
        };
        QTest::newRow("code and state")
            << get("/cb?code=c1&state=st4te") << kSignedIn << true << "c1"
            << "";
        QTest::newRow("repeated code: first wins")
            << get("/cb?code=c1&code=c2&state=st4te") << kSignedIn << true << "c1"
            << "";
        QTest::newRow("percent-decoded, plus kept")
            << get("/cb?state=st4te&code=a%2Fb+c") << kSignedIn << true << "a/b+c"
            << "";
        QTest::newRow("root") << get("/") << kNotFound << false << ""
                              << "";
        QTest::newRow("site icon") << get("/favicon.ico") << kNotFound << false << ""
                                   << "";
        QTest::newRow("trailing slash")
            << get("/cb/?code=c&state=st4te") << kNotFound << false << ""
            << "";
        QTest::newRow("longer path") << get("/cb/x?code=c&state=st4te") << kNotFound << false << ""
                                     << "";
        QTest::newRow("other case") << get("/CB?code=c&state=st4te") << kNotFound << false << ""
                                    << "";
        QTest::newRow("POST") << QByteArray("POST /cb?code=c&state=st4te HTTP/1.1\r\n\r\n")
                              << kNotFound << false << ""
                              << "";
        QTest::newRow("lower-case get")
            << QByteArray("get /cb?code=c&state=st4te HTTP/1.1\r\n\r\n") << kNotFound << false << ""
            << "";
        QTest::newRow("absolute target")
            << QByteArray("GET http://evil/cb?code=c&state=st4te HTTP/1.1\r\n\r\n") << kNotFound
            << false << ""
            << "";
        QTest::newRow("no target") << QByteArray("GET\r\n\r\n") << kNotFound << false << ""
                                   << "";
        QTest::newRow("not utf-8")
            << QByteArray("GET /cb?code=\xff\xfe&state=st4te HTTP/1.1\r\n\r\n") << kNotFound
            << false << ""
            << "";
        QTest::newRow("oversized") << get("/cb?code=c&state=st4te&pad=" + QByteArray(17000, 'x'))
                                   << kNotFound << false << ""
                                   << "";
        QTest::newRow("error with description")
            << get("/cb?error=access_denied&error_description=Access%20denied&state=st4te")
            << kNotFinished << true << ""
            << "Access denied";
        QTest::newRow("error only")
            << get("/cb?error=access_denied&state=st4te") << kNotFinished << true << ""
            << "access_denied";
        QTest::newRow("only state") << get("/cb?state=st4te") << kNotFinished << true << ""
                                    << "Sign-in was cancelled.";
        QTest::newRow("code without state") << get("/cb?code=c") << kNotFinished << true << ""
                                            << "Sign-in didn't match. Try again.";
        QTest::newRow("code with another state")
            << get("/cb?code=c&state=other") << kNotFinished << true << ""
            << "Sign-in didn't match. Try again.";
        QTest::newRow("error text with another state")
            << get("/cb?error=x&error_description=Call%20555&state=other") << kNotFinished << true
            << ""
            << "Sign-in didn't match. Try again.";
        QTest::newRow("markup is not echoed")
            << get("/cb?state=st4te&error_description=%3Cb%3Ehi%3C%2Fb%3E") << kNotFinished << true
            << ""
            << "<b>hi</b>";
    }
    void requests() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(bool, delivered);
        QFETCH(QString, code);
        QFETCH(QString, error);

        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        const quint16 port = listener.port();
        QCOMPARE(exchange(port, request), reply);
        QCOMPARE(recorder.results.size(), delivered ? 1 : 0);
        if (!delivered) {
            // A miss leaves the sign-in waiting.
            QVERIFY(listener.isWaiting());
            QCOMPARE(exchange(port, "GET /cb?code=later&state=st4te HTTP/1.1\r\n\r\n"), kSignedIn);
            QCOMPARE(recorder.results.size(), 1);
            QCOMPARE(recorder.results[0].code, QString("later"));
            return;
        }
        const LoopbackListener::Result result = recorder.results[0];
        QCOMPARE(result.code.value_or(QString()), code);
        if (!result.ok()) {
            QCOMPARE(result.error.message, error);
        }
        // One-shot: the port is closed once a result is out.
        QVERIFY(!listener.isWaiting());
        QCOMPARE(exchange(port, request), QByteArray("<refused>"));
    }

    void timesOutAfterTenMinutes() {
        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        clock.advance(599.9);
        QVERIFY(recorder.results.isEmpty());
        clock.advance(0.1);
        QCOMPARE(recorder.results.size(), 1);
        QCOMPARE(recorder.results[0].error.message,
                 QStringLiteral("Sign-in timed out. Try again."));
        QVERIFY(!listener.isWaiting());
    }

    void aDeliveryBeforeTheTimeOutEndsIt() {
        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        clock.advance(599);
        QCOMPARE(get(listener.port(), "/cb?code=c&state=st4te"), kSignedIn);
        clock.advance(10);
        QCOMPARE(recorder.results.size(), 1);
        QVERIFY(recorder.results[0].ok());
    }

    void aSecondStartReplacesTheFirst() {
        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder first;
        Recorder second;
        QVERIFY(!listener.start(QStringLiteral("one"), 600, first.completion()));
        clock.advance(300);
        QVERIFY(!listener.start(QStringLiteral("two"), 600, second.completion()));
        clock.advance(300);  // the first start's time-out: nothing
        QVERIFY(listener.isWaiting());
        // The replaced sign-in's state no longer matches.
        QCOMPARE(get(listener.port(), "/cb?code=c&state=one"), kNotFinished);
        QCOMPARE(second.results.size(), 1);
        QCOMPARE(second.results[0].error.message,
                 QStringLiteral("Sign-in didn't match. Try again."));

        QVERIFY(!listener.start(QStringLiteral("three"), 600, second.completion()));
        clock.advance(599);
        QCOMPARE(second.results.size(), 1);
        clock.advance(1);
        QCOMPARE(second.results.size(), 2);
        QVERIFY(first.results.isEmpty());
    }

    // Programs on this computer that connect and then send nothing, or never finish their
    // request, can't keep the browser's redirect out: it gets through while they hang on, and
    // each of them loses its place after a short deadline.
    void slowClientsCannotBlockThePort_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("one silent client") << 1 << QByteArray();
        QTest::newRow("sixteen silent clients") << 16 << QByteArray();
        QTest::newRow("sixteen unfinished request lines") << 16 << QByteArray("GET /cb?code=c&st");
        QTest::newRow("sixteen heads without their end")
            << 16 << QByteArray("GET /cb?code=c&state=st4te HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTest::newRow("a hundred silent clients") << 100 << QByteArray();
    }
    void slowClientsCannotBlockThePort() {
        QFETCH(int, count);
        QFETCH(QByteArray, sent);
        const int held = std::min(count, LoopbackHttpServer::kMaxConnections);
        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        const auto open = [&slow] {
            return std::count_if(slow.begin(), slow.end(), [](const auto& socket) {
                return socket->state() == QAbstractSocket::ConnectedState;
            });
        };
        // Connects them all and waits until the listener has taken each (one deadline apiece).
        // A client counts as connected as soon as the kernel queues it, before the listener
        // takes it, so its open socket alone says nothing.
        const auto connectSlowClients = [&] {
            slow.clear();
            const quint64 before = clock.scheduled();
            for (int i = 0; i < count; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                QTcpSocket* raw = socket.get();
                QObject::connect(raw, &QTcpSocket::connected, raw, [raw, sent] {
                    if (!sent.isEmpty()) {
                        raw->write(sent);
                    }
                });
                raw->connectToHost(QStringLiteral("127.0.0.1"), listener.port());
                slow.push_back(std::move(socket));
            }
            // A bound, not a measure: a hundred connections take a while on a busy machine.
            return QTest::qWaitFor(
                [&] { return clock.scheduled() - before == quint64(count) && open() == held; },
                30000);
        };

        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        QVERIFY(connectSlowClients());
        QCOMPARE(get(listener.port(), "/cb?code=c&state=st4te"), kSignedIn);
        QCOMPARE(recorder.results.size(), 1);

        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        QVERIFY(connectSlowClients());
        // A waiting connection is dropped only by its deadline on the clock, and none falls due
        // yet (a client would hear of a drop only later).
        const int waiting = clock.pending();
        clock.advance(LoopbackHttpServer::kConnectionTimeout - 0.5);
        QCOMPARE(clock.pending(), waiting);
        QCOMPARE(open(), held);
        clock.advance(0.5);
        QTRY_COMPARE(open(), 0);
        QVERIFY(listener.isWaiting());
        QCOMPARE(recorder.results.size(), 1);
    }

    // Only this computer's own programs reach a sign-in listener: a connection through any
    // other local address, or IPv6's loopback, is not taken.
    void listensOnTheIpv4LoopbackOnly_data() {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<QString>("through");
        for (const char* listener : {"claude", "chatgpt", "google"}) {
            QTest::addRow("%s through this computer's network address", listener)
                << listener << "network";
            QTest::addRow("%s through the IPv6 loopback", listener) << listener << "::1";
        }
    }
    void listensOnTheIpv4LoopbackOnly() {
        QFETCH(QString, listener);
        QFETCH(QString, through);
        QHostAddress address(through);
        if (through == "network") {
            const std::optional<QHostAddress> found = networkAddress();
            if (!found) {
                QSKIP("This computer has no address but loopback to connect through.");
            }
            address = *found;
        }
        FakeClock clock;
        std::unique_ptr<LoopbackListener> browserSignIn;
        std::unique_ptr<GoogleRedirectListener> google;
        quint16 port = 0;
        if (listener == "google") {
            google = std::make_unique<GoogleRedirectListener>(clock, 0);
            QVERIFY(!google->start(kState, 600, [](auto) {}));
            port = google->port();
        } else {
            browserSignIn = std::make_unique<LoopbackListener>(
                clock, 0,
                listener == "claude" ? QStringLiteral("/callback")
                                     : QStringLiteral("/auth/callback"));
            QVERIFY(!browserSignIn->start(kState, 600, [](LoopbackListener::Result) {}));
            port = browserSignIn->port();
        }
        QTcpSocket socket;
        socket.connectToHost(address, port);
        QVERIFY2(!socket.waitForConnected(2000), qPrintable(address.toString()));
        // The listener itself is up, on 127.0.0.1.
        QCOMPARE(get(port, "/elsewhere"), kNotFound);
    }

    void aPortInUseFailsTheStart() {
        FakeClock clock;
        LoopbackListener holder(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        QVERIFY(!holder.start(kState, 600, recorder.completion()));
        LoopbackListener second(clock, holder.port(), QStringLiteral("/cb"));
        const std::optional<QString> refused = second.start(kState, 600, recorder.completion());
        QVERIFY(refused);
        QVERIFY(!refused->isEmpty());
        QVERIFY(!second.isWaiting());
    }
};

QTEST_GUILESS_MAIN(TestLoopbackListener)
#include "tst_loopbacklistener.moc"
