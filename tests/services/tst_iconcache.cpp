/*
 * Tests a cache that downloads one icon for each of five tools, keeps them as PNG files and copies
 * them to a shared folder. A local HTTP server plays the icon service, and each case looks at the
 * images in memory, the files in both folders and the requests received. A second cache over the
 * same folders stands for the next launch of the program. Downloads finish through the event loop,
 * so a case has to wait for the pending count to reach zero before it checks results.
 */
#include "FakeHttpServer.h"
#include "TestEnvironment.h"
#include "services/IconCache.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Encodes an image in memory. A plain colour compresses to very little; noise hardly compresses,
// which is how a case gets a large file from modest dimensions.
QByteArray png(int width, int height, bool noise = false) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    if (noise) {
        // The fixed seed gives the same pixels, and so the same file size, on every run.
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                image.setPixel(x, y, random.generate());
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The type always says PNG, even when a case passes other bytes, so a refusal has to come from the
// status or the content.
FakeHttpServer::Response image(const QByteArray& bytes, int status = 200) {
    return {status, bytes, {{"Content-Type", "image/png"}}, false};
}

// Sorted so that lists can be compared directly; a folder that doesn't exist gives an empty list.
QStringList files(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

// Kept in alphabetical order, because it is compared with the sorted result of files().
const QStringList kAllFiles{"claude.png", "codex.png", "cursor.png", "gemini.png", "grok.png"};

// The cache and shared folders in a private world, with the favicon service on 127.0.0.1.
struct Launch {
    // Keeps a reference to the world, which must outlive this object. Constructing it also points
    // the world's settings at this server, replacing any address set before.
    explicit Launch(FakeHttpServer& server, TestEnvironment& world) : world_(world) {
        world.defaults->setString("serviceAddress.faviconService", server.baseUrl().toString());
    }
    QString cache() const { return world_.home() + "/.cache/meterwick/icons"; }
    QString group() const { return world_.home() + "/group"; }
    QString shared() const { return group() + "/icons"; }

    // Starts a cache as a launch would and waits for its downloads.
    std::unique_ptr<IconCache> start() {
        // The cache works with the world's settings and clock, so the returned object must not
        // outlive the world.
        auto cache =
            std::make_unique<IconCache>(*world_.defaults, world_.clock, this->cache(), group());
        // The wait runs the event loop for up to ten real seconds. Its result is ignored: if
        // downloads are still open, the caller's own checks fail.
        cache->start();
        (void)QTest::qWaitFor([&cache] { return cache->pending() == 0; }, 10000);
        return cache;
    }

private:
    TestEnvironment& world_;
};

}  // namespace

// Each test has its own world and server, so files and requests from one case are never seen by
// another.
class TestIconCache : public QObject {
    Q_OBJECT

private slots:
    // First launch fetches every icon and shares it; the second asks for nothing.
    void launches() {
        TestEnvironment world;
        FakeHttpServer server;
        server.on("GET", "/s2/favicons", image(png(128, 128)));
        Launch launch(server, world);

        auto first = launch.start();
        QCOMPARE(first->images().size(), 5);
        QCOMPARE(files(launch.cache()), kAllFiles);
        QCOMPARE(files(launch.shared()), kAllFiles);
        QStringList domains;
        for (const auto& request : server.requests()) {
            const QUrlQuery query(request.query);
            QCOMPARE(query.queryItemValue("sz"), QStringLiteral("128"));
            domains.append(query.queryItemValue("domain"));
            // The service must get no cookie with any request.
            QVERIFY(request.header("cookie").isEmpty());
        }
        // The five requests may arrive in any order.
        domains.sort();
        QCOMPARE(domains, (QStringList{"chatgpt.com", "claude.ai", "cursor.com",
                                       "gemini.google.com", "grok.com"}));

        // Forgets the first launch's requests, so that whatever is counted below comes from the
        // second.
        server.clearRequests();
        auto second = launch.start();
        QCOMPARE(second->images().size(), 5);
        QVERIFY(server.requests().isEmpty());
    }

    // A launch that may not download yet shows the cached icons and asks for nothing; the
    // downloads start when told, for the missing icons only, and only once.
    void loadingTheCacheContactsNothing() {
        TestEnvironment world;
        FakeHttpServer server;
        server.on("GET", "/s2/favicons", image(png(128, 128)));
        Launch launch(server, world);
        // Opening a file for writing doesn't create its folder.
        QDir().mkpath(launch.cache());
        QFile cached(launch.cache() + "/claude.png");
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write(png(64, 64));
        // Closing writes out the buffered bytes, so the cache reads a whole image.
        cached.close();

        IconCache cache(*world.defaults, world.clock, launch.cache(), launch.group());
        cache.loadCached();
        QCOMPARE(cache.images().keys(), QList<QString>{"claude"});
        QCOMPARE(cache.pending(), 0);
        // Lets anything queued run first; without this a request about to be sent would go
        // unnoticed by the next check.
        QCoreApplication::processEvents();
        QVERIFY(server.requests().isEmpty());

        cache.fetchMissing();
        // Five icons less the cached one.
        QCOMPARE(cache.pending(), 4);
        QTRY_COMPARE(cache.images().size(), 5);
        QCOMPARE(server.requests().size(), 4);
        // Every icon is now present, so a second call starts nothing.
        cache.fetchMissing();
        QCOMPARE(cache.pending(), 0);
    }

    void offlineTriesAgainNextLaunch() {
        TestEnvironment world;
        // A local port where nothing is expected to listen, so the connections fail without
        // leaving the machine.
        world.defaults->setString("serviceAddress.faviconService", "http://127.0.0.1:9");
        auto offline = std::make_unique<IconCache>(
            *world.defaults, world.clock, world.home() + "/icons", world.home() + "/group");
        offline->start();
        QTRY_COMPARE_WITH_TIMEOUT(offline->pending(), 0, 10000);
        QVERIFY(offline->images().isEmpty());
        // A failed download leaves no file behind that the next launch could take for an icon.
        QVERIFY(files(world.home() + "/icons").isEmpty());

        FakeHttpServer server;
        server.on("GET", "/s2/favicons", image(png(64, 64)));
        // Used only to switch the service address to the running server; its folders play no part
        // here.
        Launch launch(server, world);
        // The same two folders as the failed launch, so its leftovers, if there were any, would be
        // found.
        auto online = std::make_unique<IconCache>(*world.defaults, world.clock,
                                                  world.home() + "/icons", world.home() + "/group");
        online->start();
        QTRY_COMPARE(online->images().size(), 5);
    }

    // Answers that store and publish nothing.
    void refusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // Too small to use, although the answer is otherwise valid; 64 px is accepted in other
        // cases.
        QTest::newRow("16 px") << 200 << png(16, 16);
        // A good image doesn't make up for an error status.
        QTest::newRow("404 with an image") << 404 << png(128, 128);
        QTest::newRow("HTML page") << 200 << QByteArray("<html><body>Not found</body></html>");
        // One pixel over the limit in width alone; the height is only 40.
        QTest::newRow("wider than 1024 px") << 200 << png(1025, 40);
        // 800 by 800 pixels at four bytes each is 2,560,000 bytes before compression, and noise
        // keeps the file above 1,048,576. Both sides stay under 1024 px, so only the size can
        // cause the refusal.
        QTest::newRow("over 1 MiB") << 200 << png(800, 800, true);
        // The start of the file is a proper PNG header, so the fault shows only when the pixels
        // are decoded.
        QTest::newRow("truncated") << 200 << png(128, 128, true).left(3000);
    }
    void refusals() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Makes sure the row really tests the size limit: if the image compressed better, it would
        // be an acceptable icon.
        if (QTest::currentDataTag() == QByteArray("over 1 MiB")) {
            QVERIFY(body.size() > IconCache::kMaxBytes);
        }
        TestEnvironment world;
        FakeHttpServer server;
        server.on("GET", "/s2/favicons", image(body, status));
        Launch launch(server, world);
        auto cache = launch.start();
        // One request per icon: a refused answer is not asked for again within the same launch.
        QCOMPARE(server.requests().size(), 5);
        QVERIFY(cache->images().isEmpty());
        QVERIFY(files(launch.cache()).isEmpty());
        QVERIFY(files(launch.shared()).isEmpty());
    }

    // A corrupt cache file is fetched again; the copy already shared stays as it is.
    void corruptCacheFile() {
        TestEnvironment world;
        FakeHttpServer server;
        const QByteArray fresh = png(128, 128);
        server.on("GET", "/s2/favicons", image(fresh));
        Launch launch(server, world);
        launch.start();
        // A valid image that differs from the served one, so an overwritten shared copy would be
        // noticed.
        const QByteArray sharedBefore = png(40, 40);
        for (const QString& path :
             {launch.cache() + "/codex.png", launch.shared() + "/codex.png"}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The cached file gets bytes that aren't an image, and the shared file gets the marker
            // image.
            file.write(path.startsWith(launch.shared()) ? sharedBefore : QByteArray("garbage"));
        }
        server.clearRequests();

        auto cache = launch.start();
        // Only codex is downloaded; the other four are read from the cache folder.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(cache->images().size(), 5);
        QFile cached(launch.cache() + "/codex.png");
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), fresh);
        QFile shared(launch.shared() + "/codex.png");
        QVERIFY(shared.open(QIODevice::ReadOnly));
        QCOMPARE(shared.readAll(), sharedBefore);
    }

    // A service that never finishes its answer is given up at the deadline; the next launch
    // asks again.
    void aHangingServiceIsGivenUp() {
        TestEnvironment world;
        FakeHttpServer server;
        server.on("GET", "/s2/favicons", FakeHttpServer::Response::never());
        Launch launch(server, world);
        // Built directly, because Launch::start() would wait ten real seconds for answers that
        // never come.
        IconCache cache(*world.defaults, world.clock, launch.cache(), launch.group());
        cache.start();
        // All requests must have arrived before the clock moves, so the deadline is measured with
        // every download under way.
        QTRY_COMPARE(server.requests().size(), 5);
        QCOMPARE(cache.pending(), 5);
        // One second short of the deadline, all five are still waited for. The clock is moved by
        // hand, so no real time passes.
        world.clock.advance(IconCache::kDeadlineSeconds - 1);
        QCOMPARE(cache.pending(), 5);
        world.clock.advance(1);
        QTRY_COMPARE(cache.pending(), 0);
        QVERIFY(cache.images().isEmpty());
    }

    // Links planted in either folder are never written through: the cache's is replaced by
    // the icon, the shared one counts as the widgets' copy and stays.
    void plantedLinksAreNotFollowed() {
        TestEnvironment world;
        FakeHttpServer server;
        const QByteArray icon = png(128, 128);
        server.on("GET", "/s2/favicons", image(icon));
        Launch launch(server, world);
        const QString victim = world.home() + "/victim";
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        // The content must be on disk before the cache runs, or the later comparison would prove
        // nothing.
        file.close();
        QVERIFY(QDir().mkpath(launch.cache()));
        QVERIFY(QDir().mkpath(launch.shared()));
        // The target holds plain text, so the cache finds no usable icon here and downloads one.
        QVERIFY(QFile::link(victim, launch.cache() + "/claude.png"));
        QVERIFY(QFile::link(victim, launch.shared() + "/claude.png"));

        auto cache = launch.start();
        QCOMPARE(cache->images().size(), 5);
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("precious"));
        // isSymLink looks at the entry itself, so this shows that a regular file took the link's
        // place.
        QVERIFY(!QFileInfo(launch.cache() + "/claude.png").isSymLink());
        QFile cached(launch.cache() + "/claude.png");
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), icon);
        QVERIFY(QFileInfo(launch.shared() + "/claude.png").isSymLink());
    }

    // Icons kept where earlier versions put them move to the cache folder once, and are not
    // fetched again.
    void iconsMoveToTheCacheFolderOnce() {
        TestEnvironment world;
        QCOMPARE(IconCache::iconsDirectory(),
                 qEnvironmentVariable("XDG_CACHE_HOME") + "/meterwick/icons");
        const QString former = IconCache::formerIconsDirectory();
        QCOMPARE(former, qEnvironmentVariable("XDG_DATA_HOME") + "/meterwick/icons");
        QVERIFY(QDir().mkpath(former));
        const QByteArray icon = png(64, 64);
        for (const QString& name : kAllFiles) {
            QFile file(former + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(icon);
        }
        // The cache folder already has its own codex icon: it stays.
        const QByteArray newer = png(96, 96);
        QVERIFY(QDir().mkpath(IconCache::iconsDirectory()));
        // Has a different size from the old icons, so the bytes show which of the two codex files
        // survived.
        QFile own(IconCache::iconsDirectory() + "/codex.png");
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write(newer);
        own.close();

        IconCache::moveIcons(former, IconCache::iconsDirectory());
        // The whole old folder goes, including its codex icon, which was not moved because the new
        // folder had one.
        QVERIFY(!QFileInfo::exists(former));
        QCOMPARE(files(IconCache::iconsDirectory()), kAllFiles);
        QFile claude(IconCache::iconsDirectory() + "/claude.png");
        QVERIFY(claude.open(QIODevice::ReadOnly));
        QCOMPARE(claude.readAll(), icon);
        QFile codex(IconCache::iconsDirectory() + "/codex.png");
        QVERIFY(codex.open(QIODevice::ReadOnly));
        QCOMPARE(codex.readAll(), newer);

        FakeHttpServer server;
        // Sets the service address to a server with no icons to give, so a full set can only come
        // from disk.
        Launch launch(server, world);
        IconCache cache(*world.defaults, world.clock, IconCache::iconsDirectory(), QString());
        cache.start();
        // Checked right after start() with no wait: cached icons are loaded before it returns.
        QCOMPARE(cache.images().size(), 5);
        QCOMPARE(cache.pending(), 0);
    }

    // The service answers from another of its hosts: up to three hops are followed.
    void redirects_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("stored");
        QTest::newRow("one hop to another host") << 1 << true;
        QTest::newRow("three hops") << 3 << true;
        // One redirect more than allowed, so nothing is stored even though an icon waits at the
        // end.
        QTest::newRow("four hops") << 4 << false;
    }
    void redirects() {
        QFETCH(int, hops);
        QFETCH(bool, stored);
        TestEnvironment world;
        FakeHttpServer server;
        FakeHttpServer other;
        // The icon exists only on the second server, so every chain has to change host to reach
        // it.
        other.on("GET", "/icon", image(png(64, 64)));
        // Hops alternate between the two hosts' names for this machine.
        for (int hop = hops; hop >= 1; --hop) {
            // Three hops give /s2/favicons to /hop2, /hop2 to /hop1, and /hop1 to the icon on the
            // other server. With one hop the first path leads straight there. The addresses
            // without a host stay on the first server.
            const QString next = hop == 1
                                     ? QStringLiteral("http://localhost:%1/icon").arg(other.port())
                                     : QStringLiteral("/hop%1").arg(hop - 1);
            const QString path =
                hop == hops ? QStringLiteral("/s2/favicons") : QStringLiteral("/hop%1").arg(hop);
            server.on("GET", path,
                      FakeHttpServer::Response{302, {}, {{"Location", next.toUtf8()}}, false});
        }
        Launch launch(server, world);
        auto cache = launch.start();
        // All five icons go through the same chain, so either all arrive or none does.
        QCOMPARE(cache->images().size(), stored ? 5 : 0);
        QCOMPARE(files(launch.cache()).size(), stored ? 5 : 0);
    }
};

// Unlike the guiless variant, this creates a GUI application when the program is built with Qt's
// GUI module.
QTEST_MAIN(TestIconCache)
#include "tst_iconcache.moc"
