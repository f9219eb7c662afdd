#include "FakeHttpServer.h"
#include "Fixtures.h"
#include "WaitingClaudeCode.h"
#include "app/AppLife.h"
#include "app/AppServices.h"
#include "platform/Environment.h"
#include "platform/OwnStart.h"
#include "readers/ReadStop.h"
#include "ui/settings/SettingsTransfer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

bool write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QJsonObject settings(const QString& home) {
    QFile file(home + "/.config/meterwick/com.dalvorne.quorbit.json");
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// Whether a descriptor of this process is open on `path`.
bool openHere(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList descriptors =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(descriptors.cbegin(), descriptors.cend(),
                       [&target](const QFileInfo& fd) { return fd.symLinkTarget() == target; });
}

}  // namespace

// A whole life of the application in this process, as main() runs it, with Claude Code's login
// and a usage server that accepts the request and never answers.
class TestAppLife : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home_.filePath("state")));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            qunsetenv(name);
        }
    }

    // The import writes the settings and ends this life while the usage request still waits;
    // the life ends in order and hands the restart over, so the new copy starts every time, as
    // this one was started: Qt's own options, which Qt takes out of its arguments, and an
    // argument that isn't UTF-8 text included.
    void anImportRestartsWhileARequestWaits() {
        const char* startedAs[] = {"meterwick", "-platform", "offscreen", "caf\xe9", nullptr};
        OwnStart::capture(4, const_cast<char**>(startedAs));
        FakeHttpServer server;
        QVERIFY(plantWaitingClaudeCode(home_.path(), server));
        const QString backup = home_.filePath("backup.meterwick-settings");
        QVERIFY(write(backup,
                      "<plist><dict><key>app</key><string>Meterwick</string>"
                      "<key>menuBarStyle</key><string>Rings only</string></dict></plist>"));

        std::unique_ptr<SettingsTransfer> transfer;
        QTimer waiting;
        std::optional<RelaunchRequest> started;
        const bool relaunched = ProcessRelauncher::afterLife(
            [&] {
                return AppLife::run([&](Environment& env, AppServices& services) {
                    transfer =
                        std::make_unique<SettingsTransfer>(env.defaults, &services.relauncher());
                    // As on the General page, once the usage request is under way.
                    connect(&waiting, &QTimer::timeout, this, [&] {
                        if (!server.requests(kClaudeUsagePath).isEmpty()) {
                            waiting.stop();
                            SettingsTransfer::answerNextFileDialog(backup);
                            transfer->importSettings();
                        }
                    });
                    waiting.start(20);
                });
            },
            [&](const RelaunchRequest& request) {
                started = request;
                return true;
            });
        transfer.reset();

        QVERIFY(relaunched);
        QVERIFY(started);
        QCOMPARE(started->program, QFile::encodeName(QCoreApplication::applicationFilePath()));
        QCOMPARE(started->arguments,
                 QList<QByteArray>({"-platform", "offscreen", QByteArray("caf\xe9")}));
        QCOMPARE(server.requests(kClaudeUsagePath).size(), 1);
        QCOMPARE(settings(home_.path()).value("menuBarStyle").toString(),
                 QStringLiteral("Rings only"));
        QCOMPARE(QDir(home_.filePath("state/meterwick/crashes")).entryList(QDir::Files),
                 QStringList());
    }

    // A quit that comes while the first count still reads a log ends that read: the life ends
    // at once, with no read left running, instead of once the whole log has been read. This
    // log would take hours to read, so the life ending at all shows that its read was stopped;
    // should it not end, a watchdog stops the reads and the life after a minute and the test
    // fails.
    void aQuitEndsTheReadOfALogUnderWay() {
        // An earlier life in this process stopped every read for good.
        ReadStop::allowReads();
        FakeHttpServer server;
        QVERIFY(plantWaitingClaudeCode(home_.path(), server));
        // Answered, so the first refresh merges and hands the count of the logs to the pool.
        server.on("GET", kClaudeUsagePath,
                  FakeHttpServer::Response::json(fixture("claude/oauth-usage.json")));
        const QString log = home_.filePath(".claude/projects/project/session.jsonl");
        QVERIFY(write(log, {}));
        QVERIFY(QFile::resize(log, qint64(8) << 40));  // 8 TiB, nearly all of it a hole

        std::mutex mutex;
        std::condition_variable lifeEnded;
        bool ended = false;
        bool stoppedByWatchdog = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!lifeEnded.wait_for(lock, std::chrono::minutes(1), [&] { return ended; })) {
                stoppedByWatchdog = true;
                ReadStop::stopEveryRead();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                    Qt::QueuedConnection);
            }
        });
        QTimer reading;
        bool quitAsked = false;
        AppLife::run([&](Environment&, AppServices&) {
            // As the tray menu's Quit does, once the log is being read.
            connect(&reading, &QTimer::timeout, this, [&] {
                if (openHere(log)) {
                    reading.stop();
                    quitAsked = true;
                    QCoreApplication::quit();
                }
            });
            reading.start(20);
        });
        const bool stillRead = openHere(log);
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        lifeEnded.notify_all();
        watchdog.join();
        ReadStop::allowReads();

        QVERIFY2(quitAsked, "the log was never read");
        QVERIFY2(!stoppedByWatchdog, "the life waited for the whole log to be read");
        QVERIFY(!stillRead);
    }

private:
    QTemporaryDir home_;
};

QTEST_MAIN(TestAppLife)
#include "tst_applife.moc"
