#include "CloudWorld.h"
#include "PlantedFile.h"
#include "TestRun.h"
#include "platform/RestCloudDatabase.h"
#include "services/CrashReporter.h"
#include "services/DailyDiagnostics.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

using Scope = CloudDatabase::Scope;

Q_DECLARE_METATYPE(Planted)

namespace {

const ReportFields kFields{"1.2", "45", "Test OS 1", "Test Board"};

// One crash as the capture writes it: the main binary mapped at 0x55d0c0000000 from a folder
// that holds the user's name, two frames inside it and one outside every module.
const QByteArray kCrashFile =
    "meterwick-crash 1\n"
    "version 1.2\nbuild 45\nos Test OS 1\ndevice Test Board\n"
    "signal 11\ncode 1\n"
    "stack\n"
    "frame 0x55d0c0001234\nframe 0x55d0c0002000\nframe 0x10\n"
    "maps\n"
    "55d0c0000000-55d0c0001000 r--p 00000000 08:01 123 /home/alice/bin/meterwick\n"
    "55d0c0001000-55d0c0005000 r-xp 00001000 08:01 123 /home/alice/bin/meterwick\n"
    "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n";

const QString kCrashText =
    "Version 1.2 (45) · Test OS 1 · Test Board\n"
    "Exception code: 1\n"
    "Signal: 11\n"
    "Crashed thread:\n"
    "  0  meterwick + 4660\n"
    "  1  meterwick + 8192\n"
    "  2  ? + 16";

// A launch: diagnostics and the crash reporter over a fake cloud service, the user signed in
// and past the welcome.
struct World : CloudWorld {
    DailyDiagnostics diagnostics{*env.defaults, env.clock, &database, kFields};
    QString folder = env.home() + "/crashes";

    World() {
        env.defaults->setBoolean("onboardingDone", true);
        QDir().mkpath(folder);
    }
    void addFile(const QString& name, const QByteArray& contents) const {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // Starts a launch's reporter and waits for its sends.
    void launch() {
        CrashReporter reporter(*env.defaults, diagnostics, folder);
        runTask(reporter.sendPastReports());
    }
    QStringList sentTexts() const {
        QStringList texts;
        for (const auto& request : service.requests("records/modify")) {
            const QJsonObject record = QJsonDocument::fromJson(request.body)
                                           .object()["operations"][0]
                                           .toObject()["record"]
                                           .toObject();
            const CloudRecord issue = RestCloudDatabase::decodeRecord(record);
            if (issue.text("tool") == QStringLiteral("crash")) {
                texts.append(issue.text("message").value_or(QString()));
            }
        }
        return texts;
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
};

}  // namespace

class TestCrashReporter : public QObject {
    Q_OBJECT

private slots:
    // The real handler in a crashing process: the next launch sends the crash once, its text
    // naming our binary by file name only and never the exception's message.
    void crashesAreSentOnceByLaterLaunches_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("null write") << "null" << SIGSEGV << "";
        QTest::newRow("abort") << "abort" << SIGABRT << "";
        QTest::newRow("uncaught exception")
            << "throw" << SIGABRT << "Reason: Uncaught exception std::runtime_error";
    }
    void crashesAreSentOnceByLaterLaunches() {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(QString, reason);
        World world;
        QProcess helper;
        helper.start(MW_CRASH_HELPER, {world.folder, mode});
        QVERIFY(helper.waitForFinished(30000));
        QVERIFY(helper.exitStatus() == QProcess::CrashExit || helper.exitCode() != 0);
        QCOMPARE(world.files().size(), 1);

        world.launch();
        const QStringList sent = world.sentTexts();
        QCOMPARE(sent.size(), 1);
        const QString text = sent.first();
        QVERIFY2(text.startsWith("Version 1.2 (45) · Test OS 1 · Test Board\n"), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nSignal: %1\n").arg(signal)), qPrintable(text));
        QVERIFY2(text.contains("\nCrashed thread:\n  0  "), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression("\n  \\d+  crash_helper \\+ \\d+")),
                 qPrintable(text));
        QVERIFY2(!text.contains('/') && !text.contains("private text"), qPrintable(text));
        if (!reason.isEmpty()) {
            QVERIFY2(text.contains(reason + "\n"), qPrintable(text));
        }
        QVERIFY(world.files().isEmpty());

        world.launch();
        QCOMPARE(world.sentTexts().size(), 1);
        QCOMPARE(world.env.defaults->stringList("sentCrashes")->size(), 1);
    }

    // A cut-off file gives what it holds; one that is not a report is skipped.
    void damagedFilesGiveShorterTexts_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");  // "<none>": nothing sent
        QTest::newRow("whole") << kCrashFile << kCrashText;
        QTest::newRow("cut in the frames")
            << kCrashFile.left(kCrashFile.indexOf("frame 0x55d0c0002000"))
            << "Version 1.2 (45) · Test OS 1 · Test Board\nException code: 1\nSignal: 11\n"
               "Crashed thread:\n  0  ? + 94355062788660";
        QTest::newRow("cut in the header")
            << QByteArray("meterwick-crash 1\nversion 1.2\nbui") << "Version 1.2 () ·  · ";
        QTest::newRow("garbled numbers")
            << QByteArray("meterwick-crash 1\nsignal x11\ncode \nframe 0xzz\nstack\nmaps\n-\n")
            << "Version  () ·  · \nCrashed thread:";
        QTest::newRow("not a report") << QByteArray(
                                             "\x7f"
                                             "ELF\x02\x01",
                                             6)
                                      << "<none>";
        QTest::newRow("empty") << QByteArray() << "<none>";
    }
    void damagedFilesGiveShorterTexts() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        World world;
        world.addFile("crash-1-1.txt", file);
        world.launch();
        QCOMPARE(world.sentTexts(), text == "<none>" ? QStringList() : QStringList{text});
    }

    // The folder lies in the home folder, where anything may be put among the reports: what
    // is no report file is never opened (a pipe would hold the reading thread for good), and
    // the reports beside it still go.
    void onlyReportFilesAreRead_data() {
        QTest::addColumn<Planted>("kind");
        QTest::newRow("a link to a named pipe") << Planted::linkToPipe;
        QTest::newRow("a link to /dev/zero") << Planted::linkToZero;
    }
    void onlyReportFilesAreRead() {
        QFETCH(Planted, kind);
        World world;
        world.addFile("crash-1-1.txt", kCrashFile);
        PlantedFile planted(kind, world.folder + "/crash-2-2.txt", kCrashFile, 0);
        CrashReporter reporter(*world.env.defaults, world.diagnostics, world.folder);
        QObject context;
        bool ended = false;
        QCoro::connect(reporter.sendPastReports(), &context, [&ended] { ended = true; });
        QVERIFY2(planted.waitWithoutOpening([&ended] { return ended; }),
                 "a pipe or a device was opened");
        QCOMPARE(world.sentTexts(), QStringList{kCrashText});
    }

    // Sharing off or the welcome unseen: nothing goes out and nothing is recorded, so a later
    // launch that may share still sends the crash.
    void sendsOnlyWhenSharing() {
        World world;
        world.addFile("crash-1-1.txt", kCrashFile);
        world.env.defaults->setBoolean("shareDiagnostics", false);
        world.launch();
        world.env.defaults->setBoolean("shareDiagnostics", true);
        world.env.defaults->setBoolean("onboardingDone", false);
        world.launch();
        QVERIFY(world.service.server.requests().isEmpty());
        QVERIFY(!world.env.defaults->contains("sentCrashes"));
        QCOMPARE(world.files().size(), 1);

        world.env.defaults->setBoolean("onboardingDone", true);
        world.launch();
        QCOMPARE(world.sentTexts(), QStringList{kCrashText});
    }

    // A crash handed over again while its first send is still under way is not sent again.
    void aCrashInFlightIsNotSentTwice() {
        World world;
        world.addFile("crash-1-1.txt", kCrashFile);
        world.service.answerAll = FakeHttpServer::Response::never();
        CrashReporter reporter(*world.env.defaults, world.diagnostics, world.folder);
        QObject context;
        bool firstEnded = false;
        bool secondEnded = false;
        QCoro::connect(reporter.sendPastReports(), &context, [&] { firstEnded = true; });
        QTRY_COMPARE(world.service.server.requests().size(), 1);
        // Handed over again: this round has nothing to send, so it ends without waiting for the
        // hung send (a second send of the crash would hang as well).
        QCoro::connect(reporter.sendPastReports(), &context, [&] { secondEnded = true; });
        QTRY_VERIFY(secondEnded);
        QVERIFY(!firstEnded);
        QCOMPARE(world.service.server.requests().size(), 1);

        // The hung send times out and fails: nothing is recorded, the file stays.
        world.env.clock.advance(RestCloudDatabase::kTimeoutSeconds);
        QTRY_VERIFY(firstEnded);
        QVERIFY(!world.env.defaults->contains("sentCrashes"));
        QCOMPARE(world.files().size(), 1);
    }

    void keepsAtMost200SentKeys() {
        World world;
        QStringList keys;
        for (int i = 0; i < CrashReporter::kMaxSentKeys; ++i) {
            keys.append(QStringLiteral("key-%1").arg(i));
        }
        world.env.defaults->setStringList("sentCrashes", keys);
        world.addFile("crash-1-1.txt", kCrashFile);
        world.launch();
        const QStringList stored = world.env.defaults->stringList("sentCrashes").value();
        QCOMPARE(stored.size(), CrashReporter::kMaxSentKeys);
        QVERIFY(stored.contains(QString::fromLatin1(
            QCryptographicHash::hash(kCrashText.toUtf8(), QCryptographicHash::Sha256).toHex())));
    }

    void keepsAtMost50Files() {
        World world;
        world.env.defaults->setBoolean("shareDiagnostics", false);
        for (int i = 0; i < 55; ++i) {
            world.addFile(QStringLiteral("crash-%1-1.txt").arg(i), kCrashFile);
        }
        world.launch();
        QCOMPARE(world.files().size(), CrashReporter::kMaxFiles);
    }
};

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crashreporter.moc"
