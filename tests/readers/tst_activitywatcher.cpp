/*
 * Tests ActivityWatcher by handing it a fake clock and a fake folder watcher, so that its delays
 * can be stepped through without waiting. A test reports activity on the fake watcher, advances
 * the clock and looks at when, or whether, the callback ran. The last test takes a real folder
 * watcher and writes a file, while the clock stays fake. Where a test keeps a raw pointer to the
 * fake it handed over, that pointer is good only while the fake is still owned.
 */
#include "FakeClock.h"
#include "FakeFolderWatcher.h"
#include "readers/ActivityWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<double> doubles(std::initializer_list<double> values) {
    return QList<double>(values);
}

}  // namespace

class TestActivityWatcher : public QObject {
    Q_OBJECT

private slots:
    // The temporary folder lasts for the whole run and some tests delete .claude or add .codex, so
    // the home folder is rebuilt before each test and each data row.
    void init() {
        QVERIFY(dir_.isValid());
        home_ = dir_.path() + QStringLiteral("/home");
        QDir(home_).removeRecursively();
        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.claude/projects")));
    }

    // Event times are when the system reports a change; changes are gathered for 2 s first.
    void callsBackWhenActivitySettles_data() {
        QTest::addColumn<QList<double>>("events");
        QTest::addColumn<QList<double>>("calls");
        QTest::newRow("one change") << doubles({0}) << doubles({7});
        QTest::newRow("changes within the latency are one batch")
            << doubles({0, 0.5, 1.9}) << doubles({7});
        // Batches close at 2, 6, 10 and 14 s; each one moves the call to 5 s after itself, so only
        // 14 + 5 = 19 is left.
        QTest::newRow("batches under 5 s apart postpone the call")
            << doubles({0, 4, 8, 12}) << doubles({19});
        // Batches close every 3 s from 2 s on. The one at 17 s is 15 s after the first, so it
        // calls at once; the next burst runs from 20 to 32 s, only 12 s, and calls at 32 + 5 = 37.
        QTest::newRow("a batch 15 s into a burst calls at once")
            << doubles({0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30}) << doubles({17, 37});
        QTest::newRow("quiet in between") << doubles({0, 10}) << doubles({7, 17});
    }
    void callsBackWhenActivitySettles() {
        QFETCH(QList<double>, events);
        QFETCH(QList<double>, calls);
        FakeClock clock;
        const QDateTime start = clock.now();
        auto* folders = new FakeFolderWatcher;
        QList<double> seen;
        ActivityWatcher watcher(
            clock, home_, [&] { seen.append(start.msecsTo(clock.now()) / 1000.0); },
            std::unique_ptr<FolderWatcher>(folders));
        QObject context;
        for (const double at : events) {
            clock.callAfter(at, &context, [folders] { folders->activity(); });
        }
        // Runs well past the last expected call at 37 s, so a surplus call would show up in seen.
        clock.advance(120);
        QCOMPARE(seen, calls);
    }

    void watchesOnlyTheFoldersThatExist() {
        QVERIFY(QDir(home_ + QStringLiteral("/.claude")).removeRecursively());
        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.codex/sessions")));
        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.config/claude/projects")));  // not watched
        FakeClock clock;
        auto* folders = new FakeFolderWatcher;
        ActivityWatcher watcher(
            clock, home_, [] {}, std::unique_ptr<FolderWatcher>(folders));
        QCOMPARE(folders->watched, QStringList{home_ + QStringLiteral("/.codex/sessions")});
        QCOMPARE(watcher.watchedFolders(), folders->watched);
        QCOMPARE(ActivityWatcher::candidateFolders(home_).size(), 6);
    }

    void silentWithoutFoldersOrWatcher() {
        QVERIFY(QDir(home_ + QStringLiteral("/.claude")).removeRecursively());
        FakeClock clock;
        int calls = 0;
        auto* unused = new FakeFolderWatcher;
        ActivityWatcher none(
            clock, home_, [&] { ++calls; }, std::unique_ptr<FolderWatcher>(unused));
        QVERIFY(!unused->started);

        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.claude/projects")));
        // The probe lives outside the fake, so the start can be checked whatever becomes of the
        // fake.
        FakeFolderWatcher::Probe probe;
        ActivityWatcher failed(
            clock, home_, [&] { ++calls; }, std::make_unique<FakeFolderWatcher>(false, &probe));
        QVERIFY(probe.started);
        clock.advance(60);
        QCOMPARE(calls, 0);
    }

    void destroyedWhileACallIsPending() {
        FakeClock clock;
        int calls = 0;
        auto* folders = new FakeFolderWatcher;
        auto watcher = std::make_unique<ActivityWatcher>(
            clock, home_, [&] { ++calls; }, std::unique_ptr<FolderWatcher>(folders));
        folders->activity();
        clock.advance(3);  // the batch is in, the call is pending
        watcher.reset();
        clock.advance(60);
        QCOMPARE(calls, 0);
    }

    void realChangesReachTheCallback() {
        FakeClock clock;
        int calls = 0;
        ActivityWatcher watcher(
            clock, home_, [&] { ++calls; }, FolderWatcher::create());
        QFile file(home_ + QStringLiteral("/.claude/projects/a.jsonl"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}\n");
        file.close();
        QTRY_VERIFY(clock.pending() > 0);  // the batch waits on the clock
        // Only now does the fake clock move, by gathering time plus debounce; creating, writing
        // and closing the file must still give a single call.
        clock.advance(ActivityWatcher::kLatencySeconds + ActivityWatcher::kDebounceSeconds);
        QCOMPARE(calls, 1);
    }

private:
    QTemporaryDir dir_;
    QString home_;
};

QTEST_GUILESS_MAIN(TestActivityWatcher)
#include "tst_activitywatcher.moc"
