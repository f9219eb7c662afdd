#include "FakeClock.h"
#include "FakeHttpServer.h"
#include "platform/HttpFetch.h"
#include "platform/ReplyEnd.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

#include <qcoro/qcorotask.h>

namespace {

// A caller as a reader is one: it asks, and when the answer fails it asks once more.
QCoro::Task<> askTwice(QNetworkAccessManager& network, Clock& clock, QUrl url,
                       QStringList& outcomes) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HttpResponse response = co_await httpFetch(network, QNetworkRequest(url), clock);
        outcomes.append(response.answered() ? QStringLiteral("answered") : response.errorText);
    }
}

}  // namespace

// The end of the application with requests still waiting on a server that never answers.
class TestReplyEnd : public QObject {
    Q_OBJECT

private slots:
    // Each wait ends, and its caller goes on to its own end, before endEveryWait returns, with
    // the managers and everything the callers use still there; so does a second try made
    // meanwhile, and a request made after the end does not wait either.
    void theEndEndsEveryWait() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QIODevice")));
        FakeHttpServer server;
        server.on("GET", QStringLiteral("/usage"), FakeHttpServer::Response::never());
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/usage")));
        FakeClock clock;
        QNetworkAccessManager network;
        // Another manager, as the icon downloads keep their own.
        QNetworkAccessManager icons;
        QStringList first;
        QStringList second;
        QCoro::Task<> asking = askTwice(network, clock, url, first);
        QCoro::Task<> askingIcons = askTwice(icons, clock, url, second);
        QTRY_COMPARE(server.requests(QStringLiteral("/usage")).size(), 2);
        QCOMPARE(ReplyEnd::waitCount(), 2);

        ReplyEnd::endEveryWait();
        const QStringList cancelled{QStringLiteral("Operation canceled"),
                                    QStringLiteral("Operation canceled")};
        QCOMPARE(first, cancelled);
        QCOMPARE(second, cancelled);
        QVERIFY(asking.isReady());
        QVERIFY(askingIcons.isReady());
        QCOMPARE(ReplyEnd::waitCount(), 0);

        QStringList late;
        QCoro::Task<> askingLate = askTwice(network, clock, url, late);
        QTRY_COMPARE(late, cancelled);
        QCOMPARE(ReplyEnd::waitCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestReplyEnd)
#include "tst_replyend.moc"
