/*
 * Runs real programs through QtProcessRunner and checks that a run gives either the complete
 * output as text or an empty optional. Time comes from a FakeClock, so the time-out of 5 passes
 * only when a test advances the clock. Most cases are rows of one data table; the file without
 * execute permission and the hanging program need files of their own.
 */
#include "FakeClock.h"
#include "TestRun.h"
#include "platform/linux/QtProcessRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <signal.h>

class TestQtProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void outputOfAFinishedProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // An empty optional means there is no usable output, which differs from a program that
        // printed nothing.
        QTest::addColumn<std::optional<QString>>("output");
        QTest::newRow("found on PATH, arguments passed as they are")
            << "printf" << QStringList{"%s|%s", "a b", "$HOME"}
            << std::optional<QString>("a b|$HOME");
        QTest::newRow("standard error dropped, exit status ignored")
            << "/bin/sh" << QStringList{"-c", "echo out; echo err >&2; exit 3"}
            << std::optional<QString>("out\n");
        // printf turns the octal escapes into the bytes C3 A9, the UTF-8 form of é.
        QTest::newRow("UTF-8") << "printf" << QStringList{"caf\\303\\251"}
                               << std::optional<QString>(QString::fromUtf8("caf\xC3\xA9"));
        // Octal 351 is the byte E9, which opens a three-byte sequence in UTF-8; the space after it
        // makes that invalid.
        QTest::newRow("not UTF-8")
            << "printf" << QStringList{"caf\\351 x"} << std::optional<QString>();
        // C3 needs one more byte. The error shows only at the end of the output, so decoding must
        // also check for an unfinished character.
        QTest::newRow("cut off UTF-8 at the end")
            << "printf" << QStringList{"caf\\303"} << std::optional<QString>();
        QTest::newRow("no such program")
            << "meterwick-no-such-program" << QStringList{} << std::optional<QString>();
        QTest::newRow("no such path")
            << "/nonexistent/ps" << QStringList{} << std::optional<QString>();
    }
    void outputOfAFinishedProgram() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, output);
        FakeClock clock;
        QtProcessRunner runner(clock);
        QCOMPARE(runTask(runner.run(program, arguments, 5)), output);
    }

    // The content is a valid script, but QFile creates it without execute permission, so it can't
    // be started.
    void fileThatIsNotAProgram() {
        QTemporaryDir dir;
        const QString path = dir.filePath("ps");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        FakeClock clock;
        QtProcessRunner runner(clock);
        QCOMPARE(runTask(runner.run(path, {}, 5)), std::optional<QString>());
    }

    void hangingProgramIsEndedAtTheTimeOut() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        FakeClock clock;
        QtProcessRunner runner(clock);

        // exec replaces the shell with sleep under the same process ID, so the ID in the file is
        // that of the process to be ended.
        auto task = runner.run(
            "/bin/sh",
            {"-c", QStringLiteral("echo partial; echo $$ > %1; exec sleep 60").arg(pidFile)}, 5);
        // The redirection creates the file before echo fills it, so wait for content, not for
        // existence.
        QTRY_VERIFY(QFile(pidFile).size() > 0);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t pid = file.readAll().trimmed().toInt();
        QVERIFY(pid > 0);

        // Signal 0 sends nothing and only asks whether the process exists. It must at 4.9 and must
        // not once 5.0 is reached.
        clock.advance(4.9);
        QCOMPARE(::kill(pid, 0), 0);
        clock.advance(0.1);
        // What it printed before the time-out is dropped.
        QCOMPARE(runTask(std::move(task)), std::optional<QString>());
        // Ended and reaped: no process, not even a zombie, is left.
        QCOMPARE(::kill(pid, 0), -1);
        QCOMPARE(errno, ESRCH);
    }
};

QTEST_GUILESS_MAIN(TestQtProcessRunner)
#include "tst_qtprocessrunner.moc"
