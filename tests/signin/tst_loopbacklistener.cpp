#include "FakeClock.h"
#include "LoopbackClient.h"
#include "signin/LoopbackListener.h"

#include <QTest>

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

    void unfinishedAndFloodingConnectionsAreDropped() {
        FakeClock clock;
        LoopbackListener listener(clock, 0, QStringLiteral("/cb"));
        Recorder recorder;
        QVERIFY(!listener.start(kState, 600, recorder.completion()));
        QList<QTcpSocket*> idle;
        for (int i = 0; i < 20; ++i) {
            auto* socket = new QTcpSocket(this);
            socket->connectToHost(QStringLiteral("127.0.0.1"), listener.port());
            QVERIFY(socket->waitForConnected(2000));
            socket->write("GET /cb?code=c&state=st4te");  // never finished
            idle.append(socket);
        }
        const auto open = [&idle] {
            return std::count_if(idle.begin(), idle.end(), [](QTcpSocket* socket) {
                return socket->state() == QAbstractSocket::ConnectedState;
            });
        };
        (void)QTest::qWaitFor([&] { return open() <= 16; }, 2000);
        QCOMPARE(open(), 16);
        clock.advance(10);
        (void)QTest::qWaitFor([&] { return open() == 0; }, 2000);
        QCOMPARE(open(), 0);
        QVERIFY(recorder.results.isEmpty());
        QCOMPARE(get(listener.port(), "/cb?code=c&state=st4te"), kSignedIn);
        QCOMPARE(recorder.results.size(), 1);
        qDeleteAll(idle);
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
