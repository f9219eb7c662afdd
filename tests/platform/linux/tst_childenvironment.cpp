#include "FakeClock.h"
#include "TestRun.h"
#include "platform/ChildProcess.h"
#include "platform/ProcessRelauncher.h"
#include "platform/linux/QtProcessRunner.h"
#include "platform/linux/XdgWorkspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace {

// Made in main, before anything else runs: the folder of the stand-in program (first on PATH,
// so xdg-open is found there) and the environment the test started with.
std::unique_ptr<QTemporaryDir> bin;
QProcessEnvironment starting;

using Start = std::function<void(const QString& program)>;

// What a child started through each way of the application's sees: the stand-in writes the
// environment it was started with, as the kernel handed it over, not as its shell changed it.
QProcessEnvironment environmentSeen(const Start& start) {
    const QString program = bin->filePath(QStringLiteral("xdg-open"));
    const QString seen = program + QStringLiteral(".seen");
    QFile::remove(seen);
    start(program);
    if (!QTest::qWaitFor([&] { return QFile::exists(seen); }, 20000)) {
        return {};
    }
    QFile file(seen);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
    environment.clear();
    for (const QByteArray& entry : file.readAll().split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0) {
            environment.insert(QString::fromLocal8Bit(entry.left(equals)),
                               QString::fromLocal8Bit(entry.mid(equals + 1)));
        }
    }
    return environment;
}

QStringList differences(const QProcessEnvironment& seen, const QProcessEnvironment& expected) {
    QStringList lines;
    for (const QString& key : seen.keys()) {
        if (!expected.contains(key)) {
            lines << QStringLiteral("+%1=%2").arg(key, seen.value(key));
        } else if (expected.value(key) != seen.value(key)) {
            lines << QStringLiteral("~%1=%2").arg(key, seen.value(key));
        }
    }
    for (const QString& key : expected.keys()) {
        if (!seen.contains(key)) {
            lines << QStringLiteral("-%1").arg(key);
        }
    }
    return lines;
}

}  // namespace

// The browser engine changes the application's own environment once it runs; the programs the
// application starts afterwards get the one it was started with, however they are started.
class TestChildEnvironment : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QFile script(bin->filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\ncat /proc/$$/environ > \"$0.seen.part\" && "
            "mv \"$0.seen.part\" \"$0.seen\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // The engine runs: a page loaded to its end.
        QWebEnginePage page;
        bool loaded = false;
        connect(&page, &QWebEnginePage::loadFinished, this, [&loaded] { loaded = true; });
        page.setHtml(QStringLiteral("<p>x</p>"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded, 60000);
        // What children must not inherit: the engine's own setting is there now.
        QVERIFY2(qEnvironmentVariableIsSet("force_s3tc_enable"),
                 "the engine no longer changes our environment: this test shows nothing");
    }
    void cleanupTestCase() { bin.reset(); }

    void childrenGetTheStartingEnvironment_data() {
        QTest::addColumn<Start>("start");
        QTest::newRow("the browser through xdg-open") << Start([](const QString&) {
            XdgWorkspace().openUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        });
        QTest::newRow("a sign-in page through xdg-open") << Start([](const QString&) {
            XdgWorkspace().openUrlAndWatch(QUrl(QStringLiteral("http://127.0.0.1:9/")), [] {});
        });
        QTest::newRow("an application (Antigravity)")
            << Start([](const QString& program) { XdgWorkspace().launch(program, false); });
        QTest::newRow("a helper program") << Start([](const QString& program) {
            FakeClock clock;
            QtProcessRunner runner(clock);
            runTask(runner.run(program, {}, 30));
        });
        QTest::newRow("the application itself, after an update")
            << Start([](const QString& program) {
                   ProcessRelauncher::start(RelaunchRequest{QFile::encodeName(program), {}});
               });
    }
    void childrenGetTheStartingEnvironment() {
        QFETCH(Start, start);
        QProcessEnvironment expected = starting;
        // Our activation token was ours alone.
        expected.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        const QProcessEnvironment seen = environmentSeen(start);
        QVERIFY2(!seen.isEmpty(), "the child did not run");
        const QStringList changed = differences(seen, expected);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
    }
};

int main(int argc, char** argv) {
    bin = std::make_unique<QTemporaryDir>();
    qputenv("PATH", QFile::encodeName(bin->path()) + ':' + qgetenv("PATH"));
    qputenv("DESKTOP_STARTUP_ID", "meterwick-started-by-the-test");
    starting = QProcessEnvironment::systemEnvironment();
    ChildProcess::captureStartingEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestChildEnvironment test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_childenvironment.moc"
