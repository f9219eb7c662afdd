#include "FakeHttpServer.h"
#include "FakeRelauncher.h"
#include "FakeUpdateFeed.h"
#include "FakeWorkspace.h"
#include "Fixtures.h"
#include "SelfSignedCertificate.h"
#include "TestEnvironment.h"
#include "model/ServiceAddresses.h"
#include "platform/Consent.h"
#include "platform/Environment.h"
#include "services/UpdateFetch.h"
#include "services/Updater.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QByteArray kOldBuild = "old build of the application";
const QByteArray kNewBuild = QByteArray("new build ").repeated(400);
constexpr qint64 kOurBuild = 100;

// One start of the application against a fake feed, optionally running from an AppImage.
struct World {
    explicit World(bool fromAppImage = true) {
        t.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        t.defaults->setString(ServiceAddresses::settingKey(ServiceAddresses::Service::updateFeed),
                              feed.feedUrl().toString());
        if (fromAppImage) {
            appImage = installFolder.filePath(QStringLiteral("Meterwick.AppImage"));
            QFile file(appImage);
            file.open(QIODevice::WriteOnly);
            file.write(kOldBuild);
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                QFile::ReadGroup | QFile::ExeGroup);
        }
        feed.serveFile(QStringLiteral("new.AppImage"), kNewBuild);
    }

    Updater::Setup setup() const {
        return {feed.signer.publicKeyBase64(), QStringLiteral("1.0"), kOurBuild, appImage};
    }
    void publishNewBuild(qint64 build = kOurBuild + 1) {
        feed.publish(
            {feed.item(QStringLiteral("1.1"), build, QStringLiteral("new.AppImage"), kNewBuild)});
    }
    std::unique_ptr<Updater> start() { return start(setup()); }
    std::unique_ptr<Updater> start(const Updater::Setup& s) {
        return std::make_unique<Updater>(*t.env, workspace, relauncher, s);
    }

    QByteArray installed() const {
        QFile file(appImage);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Everything in the install folder besides the application itself.
    QStringList leftovers() const {
        QStringList names =
            QDir(installFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Meterwick.AppImage"));
        return names;
    }

    TestEnvironment t;
    FakeUpdateFeed feed;
    FakeWorkspace workspace;
    FakeRelauncher relauncher;
    QTemporaryDir installFolder;
    QString appImage;
};

bool idle(const Updater& updater) {
    return updater.canCheck();
}

// A server that announces a long answer and then sends one byte whenever the test says.
class TrickleServer {
public:
    TrickleServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            client_ = server_.nextPendingConnection();
            client_->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/update").arg(server_.serverPort()));
    }
    bool connected() const { return client_ != nullptr; }
    void sendByte() { client_->write("x"); }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
};

// A server that reads each request whole, sends `answer` as it is (a head may declare a length
// other than what follows it) and closes the connection, as a dropped line or a proxy giving up
// does.
class ClosingServer {
public:
    explicit ClosingServer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, request] {
                    *request += client->readAll();
                    if (request->contains("\r\n\r\n")) {
                        client->write(answer_);
                        client->disconnectFromHost();
                    }
                });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/update").arg(server_.serverPort()));
    }

    // A 200 answer that declares `declared` bytes of body and brings `body`.
    static QByteArray answer(const QByteArray& encoding, qint64 declared, const QByteArray& body) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(declared);
        if (!encoding.isEmpty()) {
            head += "\r\nContent-Encoding: " + encoding;
        }
        return head + "\r\n\r\n" + body;
    }
    // A redirect to `location` (none: a redirect that names no address).
    static QByteArray redirect(const QByteArray& location) {
        const QByteArray to = location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n";
        return "HTTP/1.1 302 Found\r\n" + to + "Content-Length: 0\r\n\r\n";
    }

private:
    QTcpServer server_;
    const QByteArray answer_;
};

const QString kCutShort = QStringLiteral("The update server's answer was cut short.");
const QString kNotReached = QStringLiteral("The update server could not be reached (");

}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT

private slots:
    void unconfiguredBuildChecksNothing_data() {
        QTest::addColumn<bool>("feedAddress");
        QTest::addColumn<QString>("key");
        QTest::newRow("no feed address") << false << QString();
        QTest::newRow("no key") << true << QString("");
        QTest::newRow("key not base64 of 32 bytes") << true << QString("c2hvcnQ=");
        QTest::newRow("all-zero key") << true << QString(QByteArray(32, '\0').toBase64());
        QTest::newRow("small-order key")
            << true << QString("JuiVj8KyJ7BFw/SJ8u+Y8NXfrAXTxjM5sTgCiG1T/AU=");
    }
    void unconfiguredBuildChecksNothing() {
        QFETCH(bool, feedAddress);
        QFETCH(QString, key);
        World w;
        if (!feedAddress) {
            w.t.defaults->remove(
                ServiceAddresses::settingKey(ServiceAddresses::Service::updateFeed));
        }
        w.t.defaults->setBoolean(Updater::kAutoCheckKey, false);
        Updater::Setup setup = w.setup();
        if (feedAddress) {
            setup.publicKey = key;
        }
        auto updater = w.start(setup);
        updater->checkForUpdates();
        updater->installOrCheck();
        w.t.clock.advance(Updater::kCheckInterval * 2);

        // A check asks for the feed as it starts, and its request stays under way until the
        // feed's answer is in, which comes only after the feed has seen it.
        QCOMPARE(w.t.requestsUnderWay(), 0);
        QVERIFY(!updater->isConfigured());
        QVERIFY(!updater->canCheck());
        QCOMPARE(updater->checkState(), Updater::CheckState::none);
        QVERIFY(w.feed.server.requests().isEmpty());
        // The switch still shows and changes the stored setting.
        QVERIFY(!updater->autoCheck());
        updater->setAutoCheck(true);
        QCOMPARE(w.t.defaults->boolean(Updater::kAutoCheckKey), std::optional<bool>(true));
    }

    // Bad feeds, bad keys and bad downloads: nothing is offered or installed, the visible
    // check says why, and no downloaded file is left beside the application.
    // Before the welcome is finished or skipped nothing reads the feed on its own; the check
    // held back at start runs once the welcome is through.
    void backgroundChecksWaitForTheWelcome() {
        World w;
        w.t.defaults->remove(Consent::kWelcomeDoneKey);
        w.publishNewBuild();
        auto updater = w.start();
        QVERIFY(idle(*updater));
        w.t.clock.advance(Updater::kCheckInterval * 2);
        QVERIFY(idle(*updater));
        updater->consentGiven();
        QVERIFY(idle(*updater));

        w.t.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        updater->consentGiven();
        QVERIFY(!idle(*updater));
        QTRY_VERIFY(idle(*updater));
        QCOMPARE(w.feed.feedRequests(), 1);
    }

    void refusals_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("failed");  // else "You're up to date."
        QTest::newRow("feed signature over other bytes") << "badFeedSignature" << true;
        QTest::newRow("feed signed with another key") << "otherKey" << true;
        QTest::newRow("feed unsigned") << "unsigned" << true;
        QTest::newRow("feed not JSON") << "notJson" << true;
        QTest::newRow("feed over 1 MiB") << "oversizedFeed" << true;
        QTest::newRow("item without a signature") << "missingField" << true;
        QTest::newRow("older build (replayed feed)") << "downgrade" << false;
        QTest::newRow("equal build") << "equalBuild" << false;
        QTest::newRow("short download") << "shortDownload" << true;
        QTest::newRow("download longer than its length") << "longDownload" << true;
        QTest::newRow("download signed over other bytes") << "badFileSignature" << true;
        QTest::newRow("server hangs") << "hang" << true;
    }
    void refusals() {
        QFETCH(QString, refusal);
        QFETCH(bool, failed);
        World w;
        FakeUpdateFeed& feed = w.feed;
        const QString file = QStringLiteral("new.AppImage");
        QJsonObject item = feed.item(QStringLiteral("1.1"), kOurBuild + 1, file, kNewBuild);
        const auto signedFeed = [&](const QJsonObject& one) {
            return QJsonDocument(QJsonObject{{"items", QJsonArray{one}}}).toJson();
        };
        if (refusal == "badFeedSignature") {
            feed.publishRaw(signedFeed(item), feed.signer.signBase64("other bytes").toLatin1());
        } else if (refusal == "otherKey") {
            const TestSigner stranger;
            feed.publishRaw(signedFeed(item), stranger.signBase64(signedFeed(item)).toLatin1());
        } else if (refusal == "unsigned") {
            feed.publishRaw(signedFeed(item), {});
        } else if (refusal == "notJson") {
            const QByteArray text = "<rss>not a feed</rss>";
            feed.publishRaw(text, feed.signer.signBase64(text).toLatin1());
        } else if (refusal == "oversizedFeed") {
            const QByteArray big = signedFeed(item) + QByteArray(1024 * 1024, ' ');
            feed.publishRaw(big, feed.signer.signBase64(big).toLatin1());
        } else if (refusal == "missingField") {
            item.remove(QStringLiteral("signature"));
            feed.publish({item});
        } else if (refusal == "downgrade" || refusal == "equalBuild") {
            feed.publish(
                {feed.item(QStringLiteral("0.9"),
                           refusal == "downgrade" ? kOurBuild - 1 : kOurBuild, file, kNewBuild)});
        } else if (refusal == "shortDownload") {
            feed.serveFile(file, kNewBuild.chopped(10));
            feed.publish({item});
        } else if (refusal == "longDownload") {
            feed.serveFile(file, kNewBuild + QByteArray(10, 'x'));
            feed.publish({item});
        } else if (refusal == "badFileSignature") {
            item[QStringLiteral("signature")] = feed.signer.signBase64("other bytes");
            feed.publish({item});
        } else if (refusal == "hang") {
            feed.server.on("GET", QStringLiteral("/feed.json"), FakeHttpServer::Response::never());
        }

        auto updater = w.start();
        updater->checkForUpdates();
        if (refusal == "hang") {
            QTRY_COMPARE(feed.feedRequests(), 1);
            w.t.clock.advance(60);
        }
        QTRY_VERIFY(idle(*updater));

        QCOMPARE(updater->checkState(),
                 failed ? Updater::CheckState::failed : Updater::CheckState::upToDate);
        QCOMPARE(updater->checkMessage().isEmpty(), !failed);
        QCOMPARE(updater->availableVersion(), QString());
        QVERIFY(!updater->readyToInstall());
        QCOMPARE(w.leftovers(), QStringList());
        updater->applicationWillQuit();
        QCOMPARE(w.installed(), kOldBuild);
        QVERIFY(w.relauncher.requests.isEmpty());
    }

    // A check or download ends when its updater or the network it talks through goes away in
    // the middle: the half-downloaded file is removed, and an updater that stays reports the
    // failure and is free to check again.
    void endsWhenItsUpdaterOrNetworkGoes_data() {
        QTest::addColumn<bool>("downloading");  // else reading the feed
        QTest::addColumn<bool>("updaterGoes");
        QTest::addColumn<bool>("networkGoes");
        QTest::newRow("updater goes while reading the feed") << false << true << false;
        QTest::newRow("updater goes while downloading") << true << true << false;
        QTest::newRow("updater, then network, while reading") << false << true << true;
        QTest::newRow("updater, then network, while downloading") << true << true << true;
        QTest::newRow("network goes while reading the feed") << false << false << true;
        QTest::newRow("network goes while downloading") << true << false << true;
    }
    void endsWhenItsUpdaterOrNetworkGoes() {
        QFETCH(bool, downloading);
        QFETCH(bool, updaterGoes);
        QFETCH(bool, networkGoes);
        World w;
        if (downloading) {
            w.publishNewBuild();
            w.feed.server.on("GET", QStringLiteral("/files/new.AppImage"),
                             FakeHttpServer::Response::never());
        } else {
            w.feed.server.on("GET", QStringLiteral("/feed.json"),
                             FakeHttpServer::Response::never());
        }
        auto network = std::make_unique<QNetworkAccessManager>();
        Environment env{
            w.t.clock, *w.t.defaults, *w.t.groupDefaults, *network, w.t.home(), {}, false, {}};
        auto updater = std::make_unique<Updater>(env, w.workspace, w.relauncher, w.setup());
        updater->checkForUpdates();
        if (downloading) {
            QTRY_COMPARE(w.feed.fileRequests(), 1);
            QCOMPARE(w.leftovers().size(), 1);
        } else {
            QTRY_COMPARE(w.feed.feedRequests(), 1);
        }

        // Both in one turn of the event loop, as at exit.
        if (updaterGoes) {
            updater.reset();
        }
        if (networkGoes) {
            network.reset();
        }
        QTRY_COMPARE(w.leftovers(), QStringList());
        if (updater) {
            QTRY_VERIFY(idle(*updater));
            QCOMPARE(updater->checkState(), Updater::CheckState::failed);
            QVERIFY(!updater->checkMessage().isEmpty());
            QVERIFY(!updater->readyToInstall());
        }
    }

    // Without a file of our own to replace nothing is downloaded: the update is announced and
    // the visible check sends the user to the release's page.
    void elsewhereTheDownloadPageIsOpened() {
        World w(false);
        w.publishNewBuild();
        auto updater = w.start();
        QTRY_COMPARE(updater->availableVersion(), QString("1.1"));
        QTRY_VERIFY(idle(*updater));
        QVERIFY(!updater->readyToInstall());

        updater->installOrCheck();
        QCOMPARE(updater->checkState(), Updater::CheckState::checking);
        QTRY_COMPARE(updater->checkState(), Updater::CheckState::available);
        QVERIFY(!updater->installsInPlace());
        updater->openDownloadPage();
        QCOMPARE(w.workspace.opened, QList<QUrl>{QUrl("https://meterwick.example/releases/1.1")});
        QCOMPARE(updater->checkState(), Updater::CheckState::none);
        QCOMPARE(w.feed.fileRequests(), 0);
    }

    // Downloaded and verified at start; a later "no update" keeps it waiting; quitting puts
    // it in place as an executable file.
    void verifiedUpdateReplacesTheFileOnQuit() {
        World w;
        w.publishNewBuild();
        auto updater = w.start();
        QTRY_VERIFY(updater->readyToInstall());
        QCOMPARE(updater->availableVersion(), QString("1.1"));
        QCOMPARE(w.installed(), kOldBuild);

        w.feed.publish({});
        w.t.clock.advance(Updater::kCheckInterval);
        QTRY_COMPARE(w.feed.feedRequests(), 2);
        QTRY_VERIFY(idle(*updater));
        QVERIFY(updater->readyToInstall());
        QCOMPARE(updater->availableVersion(), QString("1.1"));

        updater->applicationWillQuit();
        QCOMPARE(w.installed(), kNewBuild);
        QVERIFY(QFileInfo(w.appImage).permissions() & QFile::ExeOwner);
        QCOMPARE(w.leftovers(), QStringList());
        QVERIFY(w.relauncher.requests.isEmpty());
    }

    void installOrCheck_data() {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("update waiting: installs and relaunches") << true;
        QTest::newRow("nothing waiting: visible check") << false;
    }
    void installOrCheck() {
        QFETCH(bool, waiting);
        World w;
        w.t.defaults->setBoolean(Updater::kAutoCheckKey, waiting);  // downloads follow it
        w.publishNewBuild();
        auto updater = w.start();
        QTRY_VERIFY(idle(*updater));
        QCOMPARE(updater->readyToInstall(), waiting);
        const int feedReads = w.feed.feedRequests();

        updater->installOrCheck();
        if (waiting) {
            QCOMPARE(w.feed.feedRequests(), feedReads);
            QCOMPARE(w.installed(), kNewBuild);
            QCOMPARE(w.relauncher.requests.size(), 1);
            QCOMPARE(w.relauncher.requests[0].program, w.appImage);
        } else {
            QCOMPARE(updater->checkState(), Updater::CheckState::checking);
            QTRY_COMPARE(updater->checkState(), Updater::CheckState::available);
            QCOMPARE(w.feed.fileRequests(), 0);
            // "Install and Relaunch" downloads, verifies, installs and relaunches.
            updater->installFromCheck();
            QTRY_COMPARE(w.relauncher.requests.size(), 1);
            QCOMPARE(w.installed(), kNewBuild);
        }
        QCOMPARE(w.leftovers(), QStringList());
    }

    // The downloaded file vanished before it could be put in place: the old application
    // stays, nothing is relaunched, and the update no longer counts as waiting.
    void failedRenameKeepsTheOldApplication_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("on quit") << false;
        QTest::newRow("install now") << true;
    }
    void failedRenameKeepsTheOldApplication() {
        QFETCH(bool, atOnce);
        World w;
        w.publishNewBuild();
        auto updater = w.start();
        QTRY_VERIFY(updater->readyToInstall());
        const QStringList downloaded = w.leftovers();
        QCOMPARE(downloaded.size(), 1);
        QVERIFY(QFile::remove(w.installFolder.filePath(downloaded[0])));

        if (atOnce) {
            updater->installNow();
            QCOMPARE(updater->checkState(), Updater::CheckState::failed);
        } else {
            updater->applicationWillQuit();
        }
        QCOMPARE(w.installed(), kOldBuild);
        QVERIFY(!updater->readyToInstall());
        QVERIFY(w.relauncher.requests.isEmpty());
    }

    void downloadsFollowChecksFromTheNextStart_data() {
        QTest::addColumn<bool>("checksAtStart");
        QTest::newRow("checks were on") << true;
        QTest::newRow("checks were off") << false;
    }
    void downloadsFollowChecksFromTheNextStart() {
        QFETCH(bool, checksAtStart);
        World w;
        w.t.defaults->setBoolean(Updater::kAutoCheckKey, checksAtStart);
        w.publishNewBuild();
        {
            auto updater = w.start();
            QCOMPARE(updater->autoDownload(), checksAtStart);
            updater->setAutoCheck(!checksAtStart);
            QCOMPARE(updater->autoDownload(), checksAtStart);
            QTRY_VERIFY(idle(*updater));
            QCOMPARE(updater->readyToInstall(), checksAtStart);
            QCOMPARE(w.feed.fileRequests(), checksAtStart ? 1 : 0);
        }
        w.t.reopenDefaults();
        auto next = w.start();
        QCOMPARE(next->autoCheck(), !checksAtStart);
        QCOMPARE(next->autoDownload(), !checksAtStart);
        QCOMPARE(w.t.defaults->boolean(Updater::kAutoDownloadKey),
                 std::optional<bool>(!checksAtStart));
        // Its check at start ends before the world it talks to goes away.
        QTRY_VERIFY(idle(*next));
    }

    // A server that keeps a download alive with a byte now and then never lets it end by
    // itself: the deadline on the whole download does.
    void aTrickleEndsAtTheDeadline() {
        TestEnvironment t;
        TrickleServer server;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QObject context;
        std::optional<UpdateFetch::Result> result;
        constexpr double deadline = 60;
        QCoro::connect(UpdateFetch::run(t.network, t.clock, server.url(), sink, 100000, deadline,
                                        std::make_shared<UpdateFetch::Handle>()),
                       &context, [&result](UpdateFetch::Result r) { result = r; });
        QTRY_VERIFY(server.connected());
        const double step = UpdateFetch::kIdleSeconds / 3;
        for (int byte = 1; byte * step < deadline; ++byte) {
            server.sendByte();
            QTRY_COMPARE(sink.size(), qint64(byte));
            t.clock.advance(step);
        }
        QVERIFY(!result);
        t.clock.advance(step);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->outcome, UpdateFetch::Result::Outcome::timedOut);
    }

    // Compressed answers are decoded as every request's are, and one whose stream stops before
    // its end, or whose connection closes before the length it declared came, was cut short: it
    // never counts as the file, whatever its status said.
    void aCompressedAnswerIsDecodedAndACutOneFails_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<qint64>("declared");  // its Content-Length
        QTest::addColumn<bool>("complete");
        const QByteArray plain = fixture("claude/oauth-usage.json");
        const QByteArray gzipped = fixture("claude/oauth-usage.json.gz");
        const QByteArray bare = fixture("claude/oauth-usage.json.deflate");
        const auto half = [](const QByteArray& whole) {
            return whole.left(whole.size() / 2);
        };
        QTest::newRow("gzip") << QByteArray("gzip") << gzipped << gzipped.size() << true;
        QTest::newRow("gzip, its first half")
            << QByteArray("gzip") << half(gzipped) << half(gzipped).size() << false;
        QTest::newRow("gzip, the connection closes halfway")
            << QByteArray("gzip") << half(gzipped) << gzipped.size() << false;
        QTest::newRow("deflate without zlib's header")
            << QByteArray("deflate") << bare << bare.size() << true;
        QTest::newRow("deflate without zlib's header, its first half")
            << QByteArray("deflate") << half(bare) << half(bare).size() << false;
        QTest::newRow("deflate without zlib's header, the connection closes halfway")
            << QByteArray("deflate") << half(bare) << bare.size() << false;
        QTest::newRow("plain, the connection closes halfway")
            << QByteArray() << half(plain) << plain.size() << false;
    }
    void aCompressedAnswerIsDecodedAndACutOneFails() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, sent);
        QFETCH(qint64, declared);
        QFETCH(bool, complete);
        TestEnvironment t;
        ClosingServer server(ClosingServer::answer(encoding, declared, sent));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QObject context;
        std::optional<UpdateFetch::Result> result;
        QCoro::connect(UpdateFetch::run(t.network, t.clock, server.url(), sink, 100000,
                                        UpdateFetch::kSmallFileSeconds,
                                        std::make_shared<UpdateFetch::Handle>()),
                       &context, [&result](UpdateFetch::Result r) { result = r; });
        QTRY_VERIFY(result.has_value());
        if (complete) {
            QCOMPARE(result->outcome, UpdateFetch::Result::Outcome::complete);
            QCOMPARE(sink.data(), fixture("claude/oauth-usage.json"));
        } else {
            QCOMPARE(result->outcome, UpdateFetch::Result::Outcome::failed);
            QCOMPARE(result->error, kCutShort);
        }
    }

    // What "Check for Updates…" says when the feed's or the update file's answer breaks: one
    // that came but stopped short was cut; only where no answer came was the server not
    // reached. Behind a redirect the words follow the address it leads to, and a redirect is never
    // called an error: one that isn't followed says why.
    void aBrokenAnswerIsNamedForWhatHappened_data() {
        QTest::addColumn<bool>("downloading");  // the update file's answer breaks, else the feed's
        // How the address leads to the server: "direct"; "302", a redirect to it; "https 302",
        // the same from https, a less safe way; "untrusted https", a certificate nobody vouches
        // for.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QByteArray>("answer");  // sent before the connection closes
        QTest::addColumn<QString>("said");       // how the check's message starts
        const QByteArray cut =
            ClosingServer::answer({}, kNewBuild.size(), kNewBuild.left(kNewBuild.size() / 2));
        const QByteArray unavailable = "HTTP/1.1 503 Service Unavailable\r\n\r\n";
        const QString errorAnswer =
            QStringLiteral("The update server answered with an error (HTTP 503).");
        QTest::newRow("the feed, the connection closes halfway")
            << false << "direct" << true << cut << kCutShort;
        QTest::newRow("the update file, the connection closes halfway")
            << true << "direct" << true << cut << kCutShort;
        QTest::newRow("the feed, the connection closes before an answer")
            << false << "direct" << true << QByteArray() << kNotReached;
        QTest::newRow("the update file, nothing listens")
            << true << "direct" << false << QByteArray() << kNotReached;
        QTest::newRow("the feed, an error status")
            << false << "direct" << true << unavailable << errorAnswer;
        const auto both = [](const char* name, const char* route, bool listening,
                             const QByteArray& answer, const QString& said) {
            for (const bool downloading : {false, true}) {
                QTest::addRow("%s, %s", downloading ? "the update file" : "the feed", name)
                    << downloading << route << listening << answer << said;
            }
        };
        both("a redirect to where nothing listens", "302", false, {}, kNotReached);
        both("a redirect to a server that closes before an answer", "302", true, {}, kNotReached);
        both("a redirect to an error status", "302", true, unavailable, errorAnswer);
        both("a redirect to an answer cut short", "302", true, cut, kCutShort);
        both("a redirect to itself, again and again", "direct", true,
             ClosingServer::redirect("/update"),
             QStringLiteral("The update server redirected Meterwick too many times."));
        both("a redirect to no address", "direct", true, ClosingServer::redirect({}),
             QStringLiteral(
                 "The update server answered with a redirect Meterwick can't follow (HTTP 302)."));
        both("a redirect from https to http", "https 302", true, {},
             QStringLiteral("The update server sent Meterwick to a less safe address, which it "
                            "won't follow."));
        both("a certificate nobody vouches for", "untrusted https", true, {},
             QStringLiteral("The update server could not be reached securely ("));
    }
    void aBrokenAnswerIsNamedForWhatHappened() {
        QFETCH(bool, downloading);
        QFETCH(QString, route);
        QFETCH(bool, listening);
        QFETCH(QByteArray, answer);
        QFETCH(QString, said);
        World w;
        ClosingServer server(answer);
        const QUrl target = listening ? server.url() : FakeHttpServer::refusingUrl();
        ClosingServer redirect(ClosingServer::redirect(target.toEncoded()));
        std::optional<FakeHttpServer> secure;
        QUrl address = route == "302" ? redirect.url() : target;
        if (route.contains("https")) {
            secure.emplace(selfSignedServerConfiguration({QStringLiteral("127.0.0.1")}));
            secure->on("GET", "/update",
                       FakeHttpServer::Response{302, {}, {{"Location", target.toEncoded()}}});
            address = secure->baseUrl().resolved(QUrl(QStringLiteral("/update")));
        }
        if (route == "https 302") {
            // Trusted here, so that what stops the download is the redirect.
            QObject::connect(&w.t.env->network, &QNetworkAccessManager::sslErrors,
                             [](QNetworkReply* reply) { reply->ignoreSslErrors(); });
        }
        if (downloading) {
            QJsonObject item = w.feed.item(QStringLiteral("1.1"), kOurBuild + 1,
                                           QStringLiteral("new.AppImage"), kNewBuild);
            item[QStringLiteral("url")] = address.toString();
            w.feed.publish({item});
        } else {
            w.t.defaults->setString(
                ServiceAddresses::settingKey(ServiceAddresses::Service::updateFeed),
                address.toString());
        }

        auto updater = w.start();
        updater->checkForUpdates();
        QTRY_VERIFY(idle(*updater));
        QCOMPARE(updater->checkState(), Updater::CheckState::failed);
        QVERIFY2(updater->checkMessage().startsWith(said), qPrintable(updater->checkMessage()));
        QVERIFY(!updater->readyToInstall());
        QCOMPARE(w.leftovers(), QStringList());
    }

    void checksEverySixHoursWhileAutomatic() {
        World w;
        auto updater = w.start();
        QTRY_VERIFY(idle(*updater));
        QCOMPARE(w.feed.feedRequests(), 1);  // one check right after start

        // A check starts as its time comes, on the clock: it would be running now.
        w.t.clock.advance(Updater::kCheckInterval - 1);
        QVERIFY(idle(*updater));
        QCOMPARE(w.feed.feedRequests(), 1);
        w.t.clock.advance(1);
        QTRY_COMPARE(w.feed.feedRequests(), 2);
        QTRY_VERIFY(idle(*updater));

        updater->setAutoCheck(false);
        w.t.clock.advance(Updater::kCheckInterval);
        QVERIFY(idle(*updater));
        QCOMPARE(w.feed.feedRequests(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
