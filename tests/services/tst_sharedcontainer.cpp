/*
 * Checks the three ways usage records leave the application for its widgets: a JSON file in a
 * shared folder, a reload signal on the session bus and a copy in a cloud database. An empty
 * folder, a bus name nobody opened or a missing database leaves that output unused, so a test can
 * look at one at a time. Files are read back from disk, signals are caught on a second connection,
 * and cloud copies are looked up in a fake service. An upload's result is empty on success and
 * holds the error text otherwise.
 */
#include "CloudWorld.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "platform/DateCoding.h"
#include "platform/RestCloudDatabase.h"
#include "services/SharedContainer.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

namespace {

// The bus finds onReload by its text signature, so it has to be a declared slot. The class sits in
// a .cpp file, which is why the .moc is included at the end.
class ReloadListener : public QObject {
    Q_OBJECT
public:
    int heard = 0;
public slots:
    void onReload() { ++heard; }
};

// A missing or unreadable file gives empty bytes, which parse to an empty array, so a file that
// was never written fails the size checks.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LimitBar bar(double percent) {
    return LimitBar{"five_hour", "Current session", percent, std::nullopt, std::nullopt};
}

// A container whose cloud copy goes to a fake service on 127.0.0.1.
struct ContainerWorld : CloudWorld {
    // Only the database is live here. It belongs to the base, which is built before this member
    // and destroyed after it, so the pointer holds for the container's whole life.
    SharedContainer container{QString(), QDBusConnection(QStringLiteral("none")), &database};
};

}  // namespace

class TestSharedContainer : public QObject {
    Q_OBJECT

private slots:
    void writesUsageFileReplacingTheOldOne() {
        TestEnvironment world;
        const QString folder = world.env->appGroupFolder;
        QVERIFY(!folder.isEmpty());
        SharedContainer container(folder, QDBusConnection(QStringLiteral("none")));
        const QDateTime updated = DateCoding::fromReferenceSeconds(800000000);

        // The first record fills source and plan, the second leaves both empty. The two key lists
        // below show that an empty optional is left out rather than written as null.
        container.writeUsage({{"claude", "Claude Code", {bar(12.5)}, "Claude Code", updated, "Max"},
                              {"codex", "Codex", {bar(3)}, std::nullopt, updated, std::nullopt}});
        const QJsonArray first = QJsonDocument::fromJson(readFile(folder + "/usage.json")).array();
        QCOMPARE(first.size(), 2);
        const QJsonObject claude = first[0].toObject();
        // QJsonObject returns its keys sorted, so this list is alphabetical whatever order they
        // were written in.
        QCOMPARE(claude.keys(),
                 (QStringList{"id", "limits", "name", "plan", "source", "updatedAt"}));
        QCOMPARE(claude.value("updatedAt").toDouble(), 800000000.0);
        QCOMPARE(claude.value("plan").toString(), "Max");
        QCOMPARE(first[1].toObject().keys(), (QStringList{"id", "limits", "name", "updatedAt"}));

        // A record without a JSON form is left out; the others still reach the widgets.
        container.writeUsage({{"claude",
                               "Claude Code",
                               {bar(std::numeric_limits<double>::infinity())},
                               {},
                               updated,
                               {}},
                              {"codex", "Codex", {bar(4)}, {}, updated, {}}});
        const QJsonArray second = QJsonDocument::fromJson(readFile(folder + "/usage.json")).array();
        // One entry, not three: a write replaces the whole array, and infinity drops claude from
        // this one.
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].toObject().value("id").toString(), "codex");

        // An empty list still writes, so records from the last call do not linger in the file.
        container.writeUsage({});
        QCOMPARE(readFile(folder + "/usage.json"), QByteArray("[]"));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"usage.json"});
    }

    void noFolderWritesNothing() {
        TestEnvironment world;
        SharedContainer container(QString(), QDBusConnection(QStringLiteral("none")));
        container.writeUsage({{"codex", "Codex", {bar(4)}, {}, world.clock.now(), {}}});
        // The environment does have a folder, but the container was given none and must not find
        // this one by itself.
        QVERIFY(!QFile::exists(world.env->appGroupFolder + "/usage.json"));
    }

    void reloadIsASignalOnTheSessionBus() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The test needs a running session bus and fails here without one.
        QVERIFY(bus.isConnected());
        ReloadListener listener;
        // The empty service name accepts the signal from whichever connection sends it. Path,
        // interface and member have to match what reloadWidgets sends.
        QVERIFY(bus.connect(QString(), "/com/dalvorne/quorbit", "com.dalvorne.quorbit",
                            "widgetsReload", &listener, SLOT(onReload())));
        // A second connection under its own name, so the signal leaves on one and arrives on
        // another, as between two processes.
        QDBusConnection sender =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));
        SharedContainer container(QString(), sender);
        container.reloadWidgets();
        container.reloadWidgets();
        // Delivery needs the event loop, so this waits. Two calls must arrive as two signals, not
        // merged into one.
        QTRY_COMPARE(listener.heard, 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
    }

    void cloudCopyIsOff() {
        SharedContainer container(QString(), QDBusConnection(QStringLiteral("none")));
        QVERIFY(!container.cloudConfigured());

        ContainerWorld world;
        // A database alone is not enough: without a service address it counts as not configured,
        // just like no database at all.
        world.env.defaults->remove(RestCloudDatabase::kAddressKey);
        QVERIFY(!world.container.cloudConfigured());
    }

    // Each tool has one record that every upload replaces; nothing is sent for an empty list.
    void cloudCopyReplacesOneRecordPerTool() {
        ContainerWorld world;
        QVERIFY(world.container.cloudConfigured());
        QCOMPARE(runTask(world.container.upload({})), std::nullopt);
        QVERIFY(world.service.server.requests().isEmpty());

        const QDateTime updated = DateCoding::fromReferenceSeconds(788918400);
        const SyncedUsage first{"codex", "Codex", {bar(3)}, std::nullopt, updated, std::nullopt};
        const SyncedUsage second{"codex", "Codex", {bar(40)}, "chatgpt.com", updated, "Plus"};
        const SyncedUsage broken{
            "claude", "Claude Code", {bar(std::numeric_limits<double>::quiet_NaN())},
            {},       updated,       {}};
        QCOMPARE(runTask(world.container.upload({first})), std::nullopt);
        // Both records travel in one request, so two uploads with three records make the two
        // modify requests counted at the end.
        QCOMPARE(runTask(world.container.upload({second, broken})), std::nullopt);

        // Three records were sent but two are kept: codex went up twice under the same record
        // name, claude once.
        QCOMPARE(world.service.recordCount(CloudDatabase::Scope::privateData), 2);
        QCOMPARE(world.service.recordCount(CloudDatabase::Scope::publicData), 0);
        const auto codex = world.service.record(CloudDatabase::Scope::privateData, "usage-codex");
        QCOMPARE(codex->type, QStringLiteral("Usage"));
        // This is the second record's JSON, so the later upload won: 40 percent and a plan in
        // place of 3 percent and none.
        QCOMPARE(codex->bytes("payload"),
                 QJsonDocument(*second.toJson()).toJson(QJsonDocument::Compact));
        QCOMPARE(codex->date("updatedAt"), updated);
        // Numbers with no JSON form: the record still goes up, without its payload.
        const auto claude = world.service.record(CloudDatabase::Scope::privateData, "usage-claude");
        QCOMPARE(claude->bytes("payload"), std::nullopt);
        QCOMPARE(claude->date("updatedAt"), updated);
        QCOMPARE(world.service.requests("records/modify").size(), 2);
    }

    // Before the welcome is finished or skipped no copy goes to the cloud: the store sees no
    // cloud copy at all, and an upload asked for anyway sends nothing.
    void noCloudCopyBeforeTheWelcome() {
        ContainerWorld world;
        world.env.defaults->remove(Consent::kWelcomeDoneKey);
        QVERIFY(!world.container.cloudConfigured());
        const SyncedUsage codex{"codex", "Codex", {bar(3)}, {}, world.env.clock.now(), {}};
        // A value is wanted here, since an empty result would mean the upload succeeded.
        QVERIFY(runTask(world.container.upload({codex})));
        QVERIFY(world.service.server.requests().isEmpty());

        world.env.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        // The same container turns on once the setting is stored, so the answer must not be kept
        // from construction.
        QVERIFY(world.container.cloudConfigured());
        QCOMPARE(runTask(world.container.upload({codex})), std::nullopt);
        QCOMPARE(world.service.recordCount(CloudDatabase::Scope::privateData), 1);
    }

    void failedCloudCopyTellsWhy_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<FakeHttpServer::Response>("answer");  // status 0: the service's own
        QTest::addColumn<QString>("error");
        QTest::newRow("no account token") << false << FakeHttpServer::Response{0, {}, {}, false}
                                          << "no cloud account token is stored";
        // The code in the body decides the text; the 503 status does not show in it.
        QTest::newRow("service's error code")
            << true
            << FakeHttpServer::Response::json(
                   R"({"serverErrorCode":"QUOTA_EXCEEDED","reason":"quota exceeded"})", 503)
            << "the cloud storage is full";
        // The body is not JSON and carries no code, so the status is all the message can name.
        QTest::newRow("HTTP status only")
            << true << FakeHttpServer::Response::html("<h1>oops</h1>", 500) << "HTTP 500";
    }
    void failedCloudCopyTellsWhy() {
        QFETCH(bool, signedIn);
        QFETCH(FakeHttpServer::Response, answer);
        QFETCH(QString, error);
        ContainerWorld world;
        if (!signedIn) {
            world.secrets.items.clear();
        }
        if (answer.status != 0) {
            world.service.answerAll = answer;
        }
        const SyncedUsage codex{"codex", "Codex", {bar(3)}, {}, world.env.clock.now(), {}};
        QCOMPARE(runTask(world.container.upload({codex})), error);
        QCOMPARE(world.service.recordCount(CloudDatabase::Scope::privateData), 0);
    }
};

QTEST_GUILESS_MAIN(TestSharedContainer)
#include "tst_sharedcontainer.moc"
