#include "TestEnvironment.h"
#include "platform/DateCoding.h"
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

class ReloadListener : public QObject {
    Q_OBJECT
public:
    int heard = 0;
public slots:
    void onReload() { ++heard; }
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LimitBar bar(double percent) {
    return LimitBar{"five_hour", "Current session", percent, std::nullopt, std::nullopt};
}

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

        container.writeUsage({{"claude", "Claude Code", {bar(12.5)}, "Claude Code", updated, "Max"},
                              {"codex", "Codex", {bar(3)}, std::nullopt, updated, std::nullopt}});
        const QJsonArray first = QJsonDocument::fromJson(readFile(folder + "/usage.json")).array();
        QCOMPARE(first.size(), 2);
        const QJsonObject claude = first[0].toObject();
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
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].toObject().value("id").toString(), "codex");

        container.writeUsage({});
        QCOMPARE(readFile(folder + "/usage.json"), QByteArray("[]"));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"usage.json"});
    }

    void noFolderWritesNothing() {
        TestEnvironment world;
        SharedContainer container(QString(), QDBusConnection(QStringLiteral("none")));
        container.writeUsage({{"codex", "Codex", {bar(4)}, {}, world.clock.now(), {}}});
        QVERIFY(!QFile::exists(world.env->appGroupFolder + "/usage.json"));
    }

    void reloadIsASignalOnTheSessionBus() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        ReloadListener listener;
        QVERIFY(bus.connect(QString(), "/com/dalvorne/quorbit", "com.dalvorne.quorbit",
                            "widgetsReload", &listener, SLOT(onReload())));
        QDBusConnection sender =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("sender"));
        SharedContainer container(QString(), sender);
        container.reloadWidgets();
        container.reloadWidgets();
        QTRY_COMPARE(listener.heard, 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("sender"));
    }

    void cloudCopyIsOff() {
        SharedContainer container(QString(), QDBusConnection(QStringLiteral("none")));
        QVERIFY(!container.cloudConfigured());
    }
};

QTEST_GUILESS_MAIN(TestSharedContainer)
#include "tst_sharedcontainer.moc"
