/*
 * Checks how a running language server is found and when the application counts as installed. The
 * search goes from a process listing, through the listening ports of a listed process, to base
 * addresses and a token; if that gives nothing, JSON files below the home folder are the second
 * source. Parsers are tested on plain text, the file search with a liveness check passed in by the
 * test, and the whole path through GeminiProvider::findDaemon with a fake runner answering for the
 * external programs. Tests that touch files work below the home folder of their own
 * TestEnvironment.
 */
#include "FakeProcessRunner.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "readers/antigravity/AntigravityInstallation.h"
#include "readers/antigravity/DaemonFiles.h"
#include "readers/antigravity/GeminiProvider.h"
#include "readers/antigravity/ProcessScan.h"
#include "signin/NotConnectedAntigravityGoogle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <unistd.h>

using Processes = QList<LanguageServerProcess>;
using Ports = QList<qint64>;

namespace {

QString recordedOutput(const QString& name) {
    return QString::fromUtf8(fixture(QStringLiteral("antigravity/") + name));
}

QUrl url(const QString& text) {
    return QUrl(text);
}

// Writes a daemon file below HOME and dates it `minutesAgo` before a fixed moment.
void writeDaemonFile(TestEnvironment& test, const QString& relativePath, const QByteArray& contents,
                     int minutesAgo) {
    const QString path = test.writeHomeFile(relativePath, contents);
    QFile file(path);
    // ReadWrite because setFileTime needs an open file, while WriteOnly alone would empty the
    // contents just written. A QVERIFY that fails here leaves this helper only, not the calling
    // test.
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // A larger number means an older file: 30 gives 11:30 UTC, 0 gives 12:00. Since the base is
    // fixed, equal numbers give exactly equal dates, which the tie test relies on.
    QVERIFY(file.setFileTime(base.addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
}

// The id and port go in without quotes and so become JSON numbers. The token is not escaped, so it
// must not hold quotes or backslashes. The "other" member shows that unknown members are
// tolerated.
QByteArray daemonJson(qint64 pid, qint64 port, const QString& token) {
    return QStringLiteral(R"({"pid": %1, "httpPort": %2, "csrfToken": "%3", "other": true})")
        .arg(pid)
        .arg(port)
        .arg(token)
        .toUtf8();
}

// Both folders end in a slash because file names are appended to them directly.
const QString kFolder = QStringLiteral(".gemini/antigravity/daemon/");
const QString kIdeFolder = QStringLiteral(".gemini/antigravity-ide/daemon/");

}  // namespace

class TestAntigravityDiscovery : public QObject {
    Q_OBJECT

private slots:
    void processListingFindsEachServerWithItsToken() {
        // The joined "--csrf_token=…", the flag as last word and tab-separated words are passed
        // over; the flag given twice takes the first value.
        QCOMPARE(languageServerProcesses(recordedOutput(QStringLiteral("ps.txt"))),
                 (Processes{{"812", "1b2c-first"}, {"901", "77aa-second-server"}}));
    }

    void processLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Processes>("expected");
        QTest::newRow("leading spaces before the id")
            << "  812 /opt/x/language_server --csrf_token abc" << Processes{{"812", "abc"}};
        QTest::newRow("several spaces between words")
            << "812   /opt/language_server    --csrf_token     abc   --x"
            << Processes{{"812", "abc"}};
        QTest::newRow("names are case-sensitive")
            << "812 /opt/LANGUAGE_SERVER --csrf_token abc" << Processes{};
        QTest::newRow("flag missing") << "812 /opt/language_server --token abc" << Processes{};
        // The id later becomes an argument of lsof, where a word like "-p1,2" would read as an
        // option, so such a line must give no process.
        QTest::newRow("first word not an id")
            << "-p1,2 language_server --csrf_token abc" << Processes{};
        // Words end at spaces only, so a trailing "\r" belongs to the token just as a tab does not
        // separate two words.
        QTest::newRow("carriage return stays in the token")
            << "812 language_server --csrf_token abc\r" << Processes{{"812", "abc\r"}};
    }
    void processLine() {
        QFETCH(QString, line);
        QFETCH(Processes, expected);
        QCOMPARE(languageServerProcesses(line), expected);
    }

    void socketListingGivesEveryPortInOrder() {
        // IPv4, every address and IPv6 alike; lines without a numeric port are skipped, a sign
        // is accepted.
        QCOMPARE(listeningPorts(recordedOutput(QStringLiteral("lsof.txt"))),
                 (Ports{42101, 42102, 42103, 42104}));
        // The "p1" line carries no address and is skipped. A port listed twice comes out twice;
        // duplicates are not merged at this stage.
        QCOMPARE(listeningPorts(QStringLiteral("p1\nn*:80\nn*:80\n")), (Ports{80, 80}));
        QCOMPARE(listeningPorts(QString()), Ports{});
    }

    void eachPortGivesAPlainAndATlsAddress() {
        QCOMPARE(baseUrlsForPorts({42101, 42102}),
                 (QList<QUrl>{url("http://127.0.0.1:42101"), url("https://127.0.0.1:42101"),
                              url("http://127.0.0.1:42102"), url("https://127.0.0.1:42102")}));
        // Ports that don't fit an address are dropped, not cut to size. 65536 is one past the
        // highest port, and QUrl reads -1 as "no port", which would otherwise give an address with
        // the scheme's default port.
        QCOMPARE(baseUrlsForPorts({-1, 65536, 99999999999}), QList<QUrl>{});
        // Compared as text as well, to pin down that no slash follows the port.
        QCOMPARE(baseUrlsForPorts({42101}).first().toString(),
                 QStringLiteral("http://127.0.0.1:42101"));
    }

    void scanTakesTheFirstProcessThatListens() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        runner.on(QStringLiteral("ps"), recordedOutput(QStringLiteral("ps.txt")));
        // The answer depends on the process id among the arguments, so the first server found by
        // ps has no port and the second has one.
        runner.on(QStringLiteral("lsof"),
                  [](const QStringList& arguments) -> std::optional<QString> {
                      if (arguments.contains(QStringLiteral("812"))) {
                          return QStringLiteral("p812\n");  // no listening port
                      }
                      // Only the line starting with "n" holds an address; the "p" and "f" lines
                      // must not be taken for ports.
                      return QStringLiteral("p901\nf7\nn127.0.0.1:5000\n");
                  });
        GeminiProvider provider(*test.env, runner, google);

        const auto found = runTask(provider.findDaemon());
        QVERIFY(found);
        QCOMPARE(found->baseUrls,
                 (QList<QUrl>{url("http://127.0.0.1:5000"), url("https://127.0.0.1:5000")}));
        // The token has to come from the process that owns the port. Taking the first token of the
        // listing would give 812's token with 901's port.
        QCOMPARE(found->csrfToken, QStringLiteral("77aa-second-server"));

        // One ps, then one lsof for 812 and one for 901: the processes are asked one after another
        // until one listens.
        QCOMPARE(runner.calls().size(), 3);
        QCOMPARE(runner.calls().at(0).arguments, (QStringList{"-axo", "pid=,args="}));
        // "-a" makes lsof combine the conditions. Without it lsof lists what matches either one,
        // so ports of other programs would be taken for the server's. "-nP" keeps addresses and
        // ports numeric, which the port parser needs.
        QCOMPARE(runner.calls().at(1).arguments,
                 (QStringList{"-nP", "-a", "-p", "812", "-iTCP", "-sTCP:LISTEN", "-Fn"}));
        // Index 3 is the id that follows "-p" in the argument list above.
        QCOMPARE(runner.calls().at(2).arguments.at(3), QStringLiteral("901"));
        // Both programs run with a time-out.
        for (const auto& call : runner.calls()) {
            QCOMPARE(call.timeoutSeconds, GeminiProvider::kToolTimeoutSeconds);
        }
    }

    void scanWinsOverDaemonFiles() {
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        runner.on(QStringLiteral("ps"), QStringLiteral("7 language_server --csrf_token t\n"));
        runner.on(QStringLiteral("lsof"), QStringLiteral("n*:6000\n"));
        // A file that would be accepted by itself, as its process is this running test and its
        // date is the newest, so only the precedence of the scan can keep "file" out.
        writeDaemonFile(test, kFolder + "ls_a.json", daemonJson(getpid(), 7000, "file"), 0);
        GeminiProvider provider(*test.env, runner, google);

        const auto found = runTask(provider.findDaemon());
        QVERIFY(found);
        QCOMPARE(found->csrfToken, QStringLiteral("t"));
    }

    // An empty optional means that the program gets no answer in the fake runner, which stands for
    // a program that can't be run. A text without a usable line is the other way to fail.
    void failedScanFallsBackToDaemonFiles_data() {
        QTest::addColumn<std::optional<QString>>("processList");
        QTest::addColumn<std::optional<QString>>("socketList");
        QTest::newRow("ps can't run") << std::optional<QString>() << std::optional<QString>();
        // The socket list does hold a port here, but with no server process in the listing it must
        // not be used.
        QTest::newRow("no server process")
            << std::optional<QString>("1 init\n") << std::optional<QString>("n*:1\n");
        QTest::newRow("lsof can't run")
            << std::optional<QString>("7 language_server --csrf_token t\n")
            << std::optional<QString>();
        QTest::newRow("no listening port")
            << std::optional<QString>("7 language_server --csrf_token t\n")
            << std::optional<QString>("p7\n");
    }
    void failedScanFallsBackToDaemonFiles() {
        QFETCH(std::optional<QString>, processList);
        QFETCH(std::optional<QString>, socketList);
        TestEnvironment test;
        FakeProcessRunner runner;
        NotConnectedAntigravityGoogle google;
        if (processList) {
            runner.on(QStringLiteral("ps"), processList);
        }
        if (socketList) {
            runner.on(QStringLiteral("lsof"), socketList);
        }
        GeminiProvider provider(*test.env, runner, google);
        // Without any daemon file the failed scan must give nothing. The same provider is asked
        // again below, so this first miss must not be remembered.
        QVERIFY(!runTask(provider.findDaemon()));

        // The real probe: this test process is alive.
        writeDaemonFile(test, kIdeFolder + "ls_me.json", daemonJson(getpid(), 7000, "file"), 0);
        const auto found = runTask(provider.findDaemon());
        QVERIFY(found);
        // A daemon file gives the plain address only, whereas a port found by the scan gives a
        // plain and a TLS one.
        QCOMPARE(found->baseUrls, QList<QUrl>{url("http://127.0.0.1:7000")});
        QCOMPARE(found->csrfToken, QStringLiteral("file"));
    }

    // Ranking by date alone would pick process 10 (1 minute old), which is dead. Next come 30 (5
    // minutes) and 20 (30 minutes), so "newer" wins although it lies in the second folder.
    void daemonFilesNewestLiveOneWins() {
        TestEnvironment test;
        const auto alive = [](qint64 pid) {
            return pid == 20 || pid == 30;
        };
        // The newest names a dead process; across both folders the next newest live one wins.
        writeDaemonFile(test, kFolder + "ls_dead.json", daemonJson(10, 1111, "dead"), 1);
        writeDaemonFile(test, kFolder + "ls_older.json", daemonJson(20, 2222, "older"), 30);
        writeDaemonFile(test, kIdeFolder + "ls_newer.json", daemonJson(30, 3333, "newer"), 5);
        const auto found = findDaemonInFiles(daemonDirectories(test.home()), alive);
        QVERIFY(found);
        QCOMPARE(found->baseUrls, QList<QUrl>{url("http://127.0.0.1:3333")});
        QCOMPARE(found->csrfToken, QStringLiteral("newer"));

        // With process 30's file gone, the search must go on past the dead one to the file that is
        // 30 minutes old.
        QFile::remove(test.home() + "/" + kIdeFolder + "ls_newer.json");
        QCOMPARE(findDaemonInFiles(daemonDirectories(test.home()), alive)->csrfToken,
                 QStringLiteral("older"));
    }

    void daemonFilesOfEqualDateKeepFolderOrder() {
        TestEnvironment test;
        // The file of the IDE folder is written first, so a winner chosen by order of writing
        // would show up as "ide".
        writeDaemonFile(test, kIdeFolder + "ls_ide.json", daemonJson(30, 3333, "ide"), 5);
        writeDaemonFile(test, kFolder + "ls_main.json", daemonJson(20, 2222, "main"), 5);
        const auto found =
            findDaemonInFiles(daemonDirectories(test.home()), [](qint64) { return true; });
        QCOMPARE(found->csrfToken, QStringLiteral("main"));
    }

    // Each file is the newest in its folder and competes with an older good one. "used" tells
    // whether it wins with token "t" or is passed over for "fallback".
    void daemonFileNamesAndContents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("used");
        const QByteArray good = daemonJson(20, 2222, "t");
        QTest::newRow("ls_ prefix, json") << "ls_1a2b.json" << good << true;
        // The name has to begin with "ls_", so a leading dot is enough to rule it out.
        QTest::newRow("hidden entry") << ".ls_x.json" << good << false;
        QTest::newRow("only the prefix") << "ls_.json" << good << true;
        QTest::newRow("capital extension") << "ls_x.JSON" << good << false;
        QTest::newRow("capital prefix") << "LS_x.json" << good << false;
        QTest::newRow("no prefix") << "daemon.json" << good << false;
        QTest::newRow("other extension") << "ls_x.json.bak" << good << false;
        QTest::newRow("not JSON") << "ls_x.json" << QByteArray("pid=20") << false;
        QTest::newRow("JSON list") << "ls_x.json" << QByteArray("[20, 2222, \"t\"]") << false;
        QTest::newRow("token missing")
            << "ls_x.json" << QByteArray(R"({"pid": 20, "httpPort": 2222})") << false;
        QTest::newRow("port as text")
            << "ls_x.json" << QByteArray(R"({"pid": 20, "httpPort": "2222", "csrfToken": "t"})")
            << false;
        // 4294967316 is 2^32 + 20. Cut to 32 bits it would become 20 and name a different process,
        // so it must be refused as a whole.
        QTest::newRow("pid beyond 32 bits")
            << "ls_x.json" << daemonJson(4294967316, 2222, "t") << false;
        // Rounding down would turn 20.5 into the acceptable id 20, so a number with a fraction
        // counts as no id.
        QTest::newRow("fractional pid")
            << "ls_x.json" << QByteArray(R"({"pid": 20.5, "httpPort": 2222, "csrfToken": "t"})")
            << false;
        // 70000 is a proper JSON number but lies above 65535, so no address can be built and the
        // file is useless despite its valid members.
        QTest::newRow("port without a valid address")
            << "ls_x.json" << daemonJson(20, 70000, "t") << false;
    }
    void daemonFileNamesAndContents() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, used);
        TestEnvironment test;
        // An hour older than the file under test, so it wins only if that one is refused. It also
        // keeps the search from coming back empty, which lets the last check compare tokens in
        // either case.
        writeDaemonFile(test, kFolder + "ls_fallback.json", daemonJson(20, 1000, "fallback"), 60);
        writeDaemonFile(test, kFolder + name, contents, 0);
        // A sub-folder of the daemon folder is never searched.
        writeDaemonFile(test, kFolder + "ls_sub/ls_deep.json", daemonJson(20, 9, "deep"), 0);
        // Every process counts as alive here, so that name and contents alone decide.
        const auto found =
            findDaemonInFiles(daemonDirectories(test.home()), [](qint64) { return true; });
        QVERIFY(found);
        QCOMPARE(found->csrfToken, used ? QStringLiteral("t") : QStringLiteral("fallback"));
    }

    // The newest daemon file is not one: a FIFO or a device would block the pool thread for good,
    // a huge file fill the memory. Each is passed over for the older real one.
    void daemonFilesThatAreNotFilesArePassedOver_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("larger than 64 KiB") << "large";
    }
    void daemonFilesThatAreNotFilesArePassedOver() {
        QFETCH(QString, kind);
        TestEnvironment test;
        // Written first, which also creates the folder that the FIFO and the link are placed in.
        writeDaemonFile(test, kFolder + "ls_fallback.json", daemonJson(20, 1000, "fallback"), 60);
        const QString path = test.home() + "/" + kFolder + "ls_new.json";
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            // The first argument is the target and the second the link's own name. The name fits
            // the pattern and reading through the link would never reach an end.
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            // Spaces after the object leave it valid JSON, so size is the only ground for refusal:
            // 65536 spaces plus the object is just over 64 KiB.
            writeDaemonFile(test, kFolder + "ls_new.json",
                            daemonJson(20, 2222, "t") + QByteArray(64 * 1024, ' '), 0);
        }
        const auto found =
            findDaemonInFiles(daemonDirectories(test.home()), [](qint64) { return true; });
        QVERIFY(found);
        QCOMPARE(found->csrfToken, QStringLiteral("fallback"));
    }

    void noDaemonFolderFindsNothing() {
        TestEnvironment test;
        QVERIFY(!findDaemonInFiles(daemonDirectories(test.home()), [](qint64) { return true; }));
        // A folder that doesn't exist gives an empty list and is not an error.
        QCOMPARE(listDaemonFiles(test.home() + "/missing"), QList<QFileInfo>{});
    }

    void signalZeroProbe() {
        QVERIFY(processIsAlive(getpid()));
        // 0 and negative ids name process groups, never one server.
        QVERIFY(!processIsAlive(0));
        QVERIFY(!processIsAlive(-1));
        QVERIFY(!processIsAlive(-getpid()));

        QProcess finished;
        finished.start(QStringLiteral("true"), QStringList());
        QVERIFY(finished.waitForStarted());
        // Read before the wait for the end, because QProcess reports 0 afterwards, and 0 would
        // pass the last check for the wrong reason.
        const qint64 pid = finished.processId();
        // Needed before the probe: the wait also collects the exit status, and an ended child that
        // nobody has collected still answers signal 0.
        QVERIFY(finished.waitForFinished());
        QVERIFY(!processIsAlive(pid));
    }

    void installation_data() {
        QTest::addColumn<QStringList>("present");  // below HOME; "dir/" makes a folder
        QTest::addColumn<std::optional<QStringList>>("locations");
        QTest::addColumn<bool>("freshInstall");
        QTest::addColumn<bool>("installed");
        // Left empty, so that a row using it writes no setting at all and the built-in locations
        // apply.
        const std::optional<QStringList> defaults;
        QTest::newRow("nothing") << QStringList{} << defaults << false << false;
        QTest::newRow("only unrelated .gemini")
            << QStringList{".gemini/settings.json"} << defaults << false << false;
        QTest::newRow("antigravity folder")
            << QStringList{".gemini/antigravity/"} << defaults << false << true;
        // Existence is what counts; the entry need not be a folder.
        QTest::newRow("antigravity-ide as a plain file")
            << QStringList{".gemini/antigravity-ide"} << defaults << false << true;
        QTest::newRow("fresh install hides it")
            << QStringList{".gemini/antigravity/", ".gemini/antigravity-ide/"} << defaults << true
            << false;
        // The default folder is present, yet a configured list is used instead of the defaults,
        // not in addition to them.
        QTest::newRow("configured list replaces the defaults")
            << QStringList{".gemini/antigravity/"} << std::optional(QStringList{"apps/antigravity"})
            << false << false;
        QTest::newRow("configured relative location")
            << QStringList{"apps/antigravity/"}
            << std::optional(QStringList{"", "apps/antigravity"}) << false << true;
    }
    void installation() {
        QFETCH(QStringList, present);
        QFETCH(std::optional<QStringList>, locations);
        QFETCH(bool, freshInstall);
        QFETCH(bool, installed);
        TestEnvironment test;
        for (const QString& path : present) {
            // The trailing slash decides between a folder and a small file.
            if (path.endsWith('/')) {
                QVERIFY(QDir().mkpath(test.home() + "/" + path));
            } else {
                test.writeHomeFile(path, "x");
            }
        }
        // The key is written only when the row has a list, since an unset key and an empty list
        // are different cases.
        if (locations) {
            test.defaults->setStringList(kAntigravityInstallLocationsKey, *locations);
        }
        test.env->simulateFreshInstall = freshInstall;
        QCOMPARE(isAntigravityInstalled(*test.env), installed);
    }

    void configuredAbsoluteLocation() {
        TestEnvironment test;
        // Lies beside HOME, not below it. If the absolute path were joined to HOME like a relative
        // one, it would name a folder that isn't there and the check would fail.
        const QString elsewhere = test.home() + "/../opt/antigravity";
        QVERIFY(QDir().mkpath(elsewhere));
        test.defaults->setStringList(kAntigravityInstallLocationsKey, {elsewhere});
        QVERIFY(isAntigravityInstalled(*test.env));
    }
};

QTEST_GUILESS_MAIN(TestAntigravityDiscovery)
#include "tst_antigravity_discovery.moc"
