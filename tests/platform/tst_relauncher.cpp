#include "platform/OwnStart.h"
#include "platform/ProcessRelauncher.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Made by the bytes of its path: a name that isn't UTF-8 can't pass through a QString.
bool writeScript(const QByteArray& path, const QByteArray& contents) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    return ::close(fd) == 0 && written;
}

}  // namespace

class TestRelauncher : public QObject {
    Q_OBJECT

private slots:
    // What main() does once the event loop has ended: start the requested program, or report
    // that it could not, so the installed application is left for the user to start.
    void runsWhatWasRequested_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("started");
        QTest::newRow("program") << "script" << true;
        QTest::newRow("program missing") << "missing" << false;
        QTest::newRow("nothing requested") << QString() << false;
    }
    void runsWhatWasRequested() {
        QFETCH(QString, request);
        QFETCH(bool, started);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("started"));
        const QString script = dir.filePath(QStringLiteral("app"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ProcessRelauncher relauncher;
        if (request == "script") {
            relauncher.request(script, {QStringLiteral("again"), marker});
        } else if (request == "missing") {
            relauncher.request(dir.filePath(QStringLiteral("gone")), {});
        }
        QCOMPARE(relauncher.runPending(), started);
        QVERIFY(!relauncher.pending());
        if (started) {
            const auto written = [&marker] {
                QFile file(marker);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            QTRY_COMPARE(written(), QByteArray("again\n"));
        }
    }

    // The new instance is started only once the old one's life is over and everything it
    // built is gone; a life that asked for nothing starts nothing.
    void startsOnlyAfterTheLifeIsOver_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("relaunch asked") << true;
        QTest::newRow("plain quit") << false;
    }
    void startsOnlyAfterTheLifeIsOver() {
        QFETCH(bool, asked);
        QStringList events;
        struct Service {
            QStringList& events;
            ~Service() { events.append(QStringLiteral("torn down")); }
        };
        const bool started = ProcessRelauncher::afterLife(
            [&events, asked]() -> std::optional<RelaunchRequest> {
                Service service{events};
                ProcessRelauncher relauncher;
                if (asked) {
                    relauncher.request(QStringLiteral("/opt/app"), {});
                }
                events.append(QStringLiteral("loop ended"));
                return relauncher.take();
            },
            [&events](const RelaunchRequest& request) {
                events.append(QStringLiteral("started ") + request.program);
                return true;
            });
        QCOMPARE(started, asked);
        QStringList expected{"loop ended", "torn down"};
        if (asked) {
            expected.append("started /opt/app");
        }
        QCOMPARE(events, expected);
    }

    // The program is started by the bytes of its path and gets its arguments as they are,
    // whether or not they are UTF-8 text: a restart must start the very program that runs, as
    // it was started.
    void startsTheProgramByItsBytes_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::newRow("in a folder whose name isn't UTF-8")
            << QByteArray("lat\xe9n") << QByteArrayList{"again"};
        QTest::newRow("arguments as given")
            << QByteArray("app")
            << QByteArrayList{"-platform", "xcb", "two words", "caf\xe9", "", "$HOME"};
        QTest::newRow("no arguments") << QByteArray("app") << QByteArrayList{};
    }
    void startsTheProgramByItsBytes() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArrayList, arguments);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("started"));
        qputenv("MW_MARKER", QFile::encodeName(marker));
        const QByteArray parent = QFile::encodeName(dir.path()) + '/' + folder;
        QCOMPARE(::mkdir(parent.constData(), 0700), 0);
        const QByteArray program = parent + "/app";
        // QTemporaryDir can't remove what it can't name.
        const auto removal = qScopeGuard([&] {
            ::unlink(program.constData());
            ::rmdir(parent.constData());
        });
        QVERIFY(writeScript(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$MW_MARKER\"\n"));

        QVERIFY(ProcessRelauncher::start(RelaunchRequest{program, arguments}));
        QByteArray expected = program + '\n';
        for (const QByteArray& argument : arguments) {
            expected += argument + '\n';
        }
        const auto written = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(written(), expected);
    }

    // The restart after an import starts the program that runs, or the AppImage it runs from
    // (whose mount is gone once it quits), with the arguments main() received: Qt's own options
    // too, which Qt takes out of the arguments it hands on.
    void restartsAsItWasStarted_data() {
        QTest::addColumn<QByteArray>("appImage");  // empty: not run from one
        QTest::newRow("the executable") << QByteArray();
        QTest::newRow("an AppImage whose path isn't UTF-8")
            << QByteArray("/home/a/lat\xe9n/Meterwick.AppImage");
    }
    void restartsAsItWasStarted() {
        QFETCH(QByteArray, appImage);
        const char* startedAs[] = {"./meterwick", "-platform", "xcb", "caf\xe9", nullptr};
        OwnStart::capture(4, const_cast<char**>(startedAs));
        if (!appImage.isEmpty()) {
            qputenv("APPIMAGE", appImage);
        }
        ProcessRelauncher relauncher;
        relauncher.requestRestart();
        qunsetenv("APPIMAGE");
        const std::optional<RelaunchRequest> request = relauncher.take();
        QVERIFY(request);
        QCOMPARE(request->program, appImage.isEmpty()
                                       ? QFile::encodeName(QCoreApplication::applicationFilePath())
                                       : appImage);
        QCOMPARE(request->arguments, QByteArrayList({"-platform", "xcb", "caf\xe9"}));
    }
};

QTEST_GUILESS_MAIN(TestRelauncher)
#include "tst_relauncher.moc"
