/*
 * Runs the built application as a child process against a local server that holds its requests
 * open, tells it to quit by SIGTERM or through its tray menu, and checks that it ends normally.
 * Both ways share one path: plant the login in a temporary home, start a tray host, launch the
 * application, and wait until both kinds of request have reached the server. Only then is the quit
 * sent, as an earlier one could find nothing pending.
 */
#include "FakeHttpServer.h"
#include "WaitingClaudeCode.h"
#include "ui/menubar/StatusItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The items the tray host knows.
QStringList registeredItems() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    // An error reply whose only argument is text passes this check, but casts to an empty
    // QDBusVariant below and so also gives an empty list.
    if (reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toStringList();
}

}  // namespace

// The application itself quitting while its requests wait on a server that accepted them and
// never answers: the usage request of Claude Code's login and the icon downloads.
class TestQuitWhileWaiting : public QObject {
    Q_OBJECT

private slots:
    void quitWhileRequestsWait_data() {
        QTest::addColumn<bool>("fromTrayMenu");
        QTest::newRow("SIGTERM, as at log-out") << false;
        QTest::newRow("Quit Meterwick in the tray menu") << true;
    }
    void quitWhileRequestsWait() {
        QFETCH(bool, fromTrayMenu);
        FakeHttpServer server;
        QTemporaryDir home;
        QVERIFY(plantWaitingClaudeCode(home.path(), server));

        // A tray host, so that the item and its menu are there.
        QProcess tray;
        tray.setProcessChannelMode(QProcess::ForwardedChannels);
        tray.start(QStringLiteral(MW_FAKE_WATCHER), {});
        QVERIFY(tray.waitForStarted());
        // A started process may not own its bus name yet, and the application should find the tray
        // host when it launches.
        QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(kWatcher));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        // Inherited values would take precedence over HOME and lead the application out of the
        // temporary folder.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            env.remove(name);
        }
        // Under AddressSanitizer, a leak report at exit would change the exit code that is
        // compared with 0 below.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(MW_APP), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!server.requests(kClaudeUsagePath).isEmpty(), 60000);
        QTRY_VERIFY(!server.requests(kIconPath).isEmpty());

        if (fromTrayMenu) {
            // Process 4242, for example, gives org.kde.StatusNotifierItem-4242-1.
            const QString item =
                QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(app.processId());
            QTRY_VERIFY_WITH_TIMEOUT(registeredItems().join(' ').contains(item), 30000);
            QDBusMessage click = QDBusMessage::createMethodCall(
                item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                QStringLiteral("Event"));
            click << int(StatusItem::quitRow) << QStringLiteral("clicked")
                  << QVariant::fromValue(QDBusVariant(QString())) << 0u;
            // Sent without waiting for a reply, since the application may be gone before it
            // answers.
            QVERIFY(QDBusConnection::sessionBus().send(click));
        } else {
            QCOMPARE(::kill(pid_t(app.processId()), SIGTERM), 0);
        }
        QVERIFY(app.waitForFinished(60000));
        const QByteArray console = app.readAllStandardError();
        // A process killed by an unhandled SIGTERM reports CrashExit, so this also proves that the
        // signal was handled.
        QVERIFY2(app.exitStatus() == QProcess::NormalExit, console.constData());
        QVERIFY2(app.exitCode() == 0, console.constData());
        // A folder that was never created lists as empty too.
        QCOMPARE(QDir(home.filePath("state/meterwick/crashes")).entryList(QDir::Files),
                 QStringList());
        // The aborted requests leave nothing to say on the console.
        QVERIFY2(!console.contains("QIODevice"), console.constData());

        tray.kill();
        tray.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestQuitWhileWaiting)
#include "tst_quitwhilewaiting.moc"
