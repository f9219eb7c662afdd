#include "platform/linux/DesktopSignals.h"
#include "platform/linux/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Whether some process holds the lock a copy without a session bus takes.
bool lockHeld() {
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/meterwick.lock";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool nameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(SingleInstance::kBusName);
}

// The application itself, started with its own home folder.
void startApp(QProcess& app, const QString& home, bool withBus) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        env.remove(name);
    }
    if (!withBus) {
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/meterwick-test");
    }
    // The browser engine's and Qt's own allocations outlive the process on purpose.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(MW_APP), {});
}

// The application's settings as they stand in its file (empty while there is none).
QJsonObject settings(const QString& home) {
    QFile file(home + "/.config/meterwick/com.dalvorne.quorbit.json");
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The names of the process's children.
QStringList childrenOf(qint64 pid) {
    QStringList names;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid …; the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (close > 0 && rest.size() > 1 && rest[1].toLongLong() == pid) {
            names.append(
                QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1)));
        }
    }
    return names;
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // A user with no website sign-in: no browser engine runs, and the console stays quiet
    // (no debug lines of ours, no engine start-up report).
    void aQuietLightStart() {
        QTemporaryDir home;
        QProcess app;
        startApp(app, home.path(), true);
        QVERIFY(app.waitForStarted());
        // The usage history is stored once a refresh has merged the answers of every reader.
        QTRY_VERIFY_WITH_TIMEOUT(settings(home.path()).contains(QStringLiteral("usageHistory")),
                                 60000);
        const QStringList children = childrenOf(app.processId());
        QCOMPARE(app.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(app.processId()), SIGTERM), 0);
        QVERIFY(app.waitForFinished(60000));
        const QString console = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(!children.contains("QtWebEngineProc"), qPrintable(children.join(", ")));
        for (const char* noise :
             {"meterwick.schedule", "Init Parameters", "WebEngineContext used"}) {
            QVERIFY2(!console.contains(QLatin1String(noise)), qPrintable(console));
        }
    }

    // Autostart and a manual start: the second copy asks the first to open its panel and leaves
    // before it touches any file, so it cannot overwrite the first one's settings. The first then
    // leaves cleanly on SIGTERM, as at log-out.
    void aSecondStartLeavesTheFirstAlone_data() {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no session bus") << false;
    }
    void aSecondStartLeavesTheFirstAlone() {
        QFETCH(bool, withBus);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        DesktopSignals desktop(QDBusConnection::sessionBus());
        int panelRequests = 0;
        connect(&desktop, &DesktopSignals::openPanelRequested, this, [&] { ++panelRequests; });

        QTemporaryDir firstHome;
        QTemporaryDir secondHome;
        QProcess first;
        startApp(first, firstHome.path(), withBus);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(withBus ? nameOwned() : lockHeld(), 60000);

        QProcess second;
        startApp(second, secondHome.path(), withBus);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QDir(secondHome.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        if (withBus) {
            QTRY_COMPARE(panelRequests, 1);
        }
        QCOMPARE(first.state(), QProcess::Running);

        QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(QFile::exists(firstHome.path() + "/.config/meterwick/com.dalvorne.quorbit.json"));
        QVERIFY(withBus ? !nameOwned() : !lockHeld());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
