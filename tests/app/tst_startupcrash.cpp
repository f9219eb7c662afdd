#include "platform/BuildSettings.h"
#include "platform/linux/CrashCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

// The application itself, made to fail while it starts: a crash before any window or service
// exists must still leave a report for the next start to send.
class TestStartupCrash : public QObject {
    Q_OBJECT

private slots:
    void crashWhileStartingLeavesAReport() {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            env.remove(name);
        }
        // Qt gives up on a display it cannot open with a fatal error, before the application
        // object exists.
        env.insert("QT_QPA_PLATFORM", "no-such-platform");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(MW_APP), {});
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);

        const QDir crashes(home.filePath("state/meterwick/crashes"));
        const QStringList files = crashes.entryList({"crash-*.txt"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(crashes.filePath(files.constFirst()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto report = CrashCapture::parse(file.readAll());
        QVERIFY(report);
        QCOMPARE(report->signal, std::optional<long>(SIGABRT));
        QCOMPARE(report->build.build, QByteArray::number(BuildSettings::buildNumber));
        QVERIFY(report->hasStack);
        QVERIFY(!report->frames.isEmpty());
        // A report names this process's modules and addresses: the user's alone.
        QCOMPARE(modeOf(crashes.path()), mode_t(0700));
        QCOMPARE(modeOf(home.filePath("state/meterwick")), mode_t(0700));
        QCOMPARE(modeOf(file.fileName()), mode_t(0600));
    }
};

QTEST_GUILESS_MAIN(TestStartupCrash)
#include "tst_startupcrash.moc"
