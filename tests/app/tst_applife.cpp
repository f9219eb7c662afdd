#include "FakeHttpServer.h"
#include "WaitingClaudeCode.h"
#include "app/AppLife.h"
#include "app/AppServices.h"
#include "platform/Environment.h"
#include "platform/OwnStart.h"
#include "ui/settings/SettingsTransfer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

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

private:
    QTemporaryDir home_;
};

QTEST_MAIN(TestAppLife)
#include "tst_applife.moc"
