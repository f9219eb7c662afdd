/*
 * Checks when a list of log files can be kept current from change notifications alone, and when
 * the folders must be walked again. The tests change real files under a temporary root. A walk
 * lists the logs and tells LogChanges which folders and links it met; update() then returns true
 * with the entries brought up to date, or false to ask for a new walk. The temporary directory is
 * shared by all tests, so init() rebuilds the tree under it before each one.
 */
#include "readers/LogChanges.h"
#include "readers/LogFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates missing parent folders first. Without append, an existing file is truncated. The file is
// closed on return, so the data has reached the file system before the caller asks for changes.
void write(const QString& path, const QByteArray& data, bool append = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(append ? QIODevice::Append : QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

}  // namespace

class TestLogChanges : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString root() const { return dir_.path() + QStringLiteral("/projects"); }
    QString path(const char* relative) const {
        return root() + QLatin1Char('/') + QLatin1String(relative);
    }

    // The folders and links that find() collects must go to walked() together with the same root,
    // since update() is later asked about that root.
    std::vector<FileCache::File> walk(LogChanges& changes) {
        LogFiles::Walk walked;
        std::vector<FileCache::File> files = LogFiles::find(root(), "jsonl", walked);
        changes.walked({root()}, walked.folders, walked.links);
        return files;
    }

    // Two walks in a row over the same folders: from then on notifications are trusted.
    std::vector<FileCache::File> armed(LogChanges& changes) {
        walk(changes);
        return walk(changes);
    }

    // The pointer refers into the caller's vector, so it must not outlive that vector or a
    // reassignment of it. Null means the walk did not list the file.
    const FileCache::File* find(const std::vector<FileCache::File>& files, const char* relative) {
        for (const FileCache::File& file : files) {
            if (file.path == path(relative)) {
                return &file;
            }
        }
        return nullptr;
    }

private slots:
    // Qt Test calls this before each test and before each data row, so links, renames and extra
    // files from one case do not reach the next. notes.txt is there as a file that the jsonl walk
    // passes over.
    void init() {
        QVERIFY(dir_.isValid());
        QDir(root()).removeRecursively();
        write(path("p/a.jsonl"), "one\n");
        write(path("p/deep/b.jsonl"), "two\n");
        write(path("p/notes.txt"), "x\n");
    }

    void onlyTheSecondWalkInARowIsTrusted() {
        LogChanges changes;
        std::vector<FileCache::File> files;
        QVERIFY(!changes.update({root()}, files));
        files = walk(changes);
        // A change between the first look at a file and the watch on its folder would be lost.
        QVERIFY(!changes.update({root()}, files));
        files = walk(changes);
        QVERIFY(changes.update({root()}, files));
        // Asking again with nothing changed must not use up the trust.
        QVERIFY(changes.update({root()}, files));
        // Other roots than the ones walked.
        QVERIFY(!changes.update({root(), dir_.path()}, files));
    }

    void whatANotificationMeans_data() {
        // The number picks the case in the switch below; 0 matches none, so nothing is touched.
        // aChanged is only looked at in rows where trusted is true.
        QTest::addColumn<int>("what");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("aChanged");
        QTest::newRow("nothing") << 0 << true << false;
        QTest::newRow("a log written on") << 1 << true << true;
        QTest::newRow("a log's time set") << 2 << true << true;
        QTest::newRow("another file written") << 3 << true << false;
        QTest::newRow("a log made") << 4 << false << false;
        QTest::newRow("a log removed") << 5 << false << false;
        QTest::newRow("a log renamed over") << 6 << false << false;
        // inotify watches are not recursive, so a new folder has no watch yet and logs made inside
        // it would go unnoticed.
        QTest::newRow("a folder made") << 7 << false << false;
        // The path and content end up as before, but an inotify watch belongs to the removed
        // folder, not to its name.
        QTest::newRow("a folder removed and made again") << 8 << false << false;
        QTest::newRow("a log cut shorter") << 9 << true << true;
    }

    void whatANotificationMeans() {
        QFETCH(int, what);
        QFETCH(bool, trusted);
        QFETCH(bool, aChanged);
        LogChanges changes;
        std::vector<FileCache::File> files = armed(changes);
        // Copied by value, because update() may change the entries in files and the old state is
        // needed for the comparison.
        const FileCache::File before = *find(files, "p/a.jsonl");
        switch (what) {
            case 1:
                write(path("p/a.jsonl"), "more\n", true);
                break;
            case 2: {
                // The second element is the modification time. The size stays at 4 bytes, so only
                // modifiedMs can show this change.
                const struct timespec times[2] = {{1000, 0}, {1000, 0}};
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path("p/a.jsonl")).constData(),
                                    times, 0) == 0);
                break;
            }
            case 3:
                write(path("p/notes.txt"), "y\n", true);
                break;
            case 4:
                write(path("p/c.jsonl"), "three\n");
                break;
            case 5:
                QVERIFY(QFile::remove(path("p/deep/b.jsonl")));
                break;
            case 6:
                write(path("p/new.tmp"), "four\n");
                QVERIFY(::rename(QFile::encodeName(path("p/new.tmp")).constData(),
                                 QFile::encodeName(path("p/deep/b.jsonl")).constData()) == 0);
                break;
            case 7:
                QVERIFY(QDir().mkpath(path("p/other")));
                break;
            case 8:
                QVERIFY(QDir(path("p/deep")).removeRecursively());
                write(path("p/deep/b.jsonl"), "two\n");
                break;
            case 9:
                // The log shrinks from 4 bytes to 1. Unlike a removal, this leaves the list of
                // files intact, so no walk is needed.
                QVERIFY(QFile::resize(path("p/a.jsonl"), 1));
                break;
        }
        QCOMPARE(changes.update({root()}, files), trusted);
        if (trusted) {
            const FileCache::File after = *find(files, "p/a.jsonl");
            QCOMPARE(after.state.size != before.state.size ||
                         after.state.modifiedMs != before.state.modifiedMs,
                     aChanged);
            // Being different from before is not enough: the entry must match what a fresh look at
            // the file reports.
            QCOMPARE(after.state.size, FileCache::inspect(path("p/a.jsonl")).size);
            QCOMPARE(after.state.modifiedMs, FileCache::inspect(path("p/a.jsonl")).modifiedMs);
            QVERIFY(changes.update({root()}, files));
        } else {
            // Untrusted until two walks in a row have seen the same folders again.
            QVERIFY(!changes.update({root()}, files));
            files = walk(changes);
            QVERIFY(!changes.update({root()}, files));
            files = walk(changes);
            QVERIFY(changes.update({root()}, files));
        }
    }

    void aLinkedLogIsNeverTrusted() {
        QVERIFY(::symlink(QFile::encodeName(path("p/a.jsonl")).constData(),
                          QFile::encodeName(path("p/link.jsonl")).constData()) == 0);
        LogChanges changes;
        std::vector<FileCache::File> files = armed(changes);
        // Makes sure the link is in the list, so that the refusal below is about a log the walk
        // did find.
        QVERIFY(find(files, "p/link.jsonl"));
        QVERIFY(!changes.update({root()}, files));
        // A third walk does not help, as the link is still there and is met again.
        walk(changes);
        QVERIFY(!changes.update({root()}, files));
    }

    void aFullQueueAsksForAWalk() {
        LogChanges changes;
        std::vector<FileCache::File> files = armed(changes);
        // More notifications than the kernel queues (16384 by default); two files written in
        // turn, as the kernel merges a repeat of the same one.
        int max = 16384;
        QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
        if (limit.open(QIODevice::ReadOnly)) {
            max = limit.readAll().trimmed().toInt();
        }
        if (max > 200000) {
            QSKIP("the kernel queues too many notifications to fill here");
        }
        const int a = ::open(QFile::encodeName(path("p/a.jsonl")).constData(), O_WRONLY | O_APPEND);
        const int b =
            ::open(QFile::encodeName(path("p/deep/b.jsonl")).constData(), O_WRONLY | O_APPEND);
        QVERIFY(a >= 0 && b >= 0);
        // The bound is inclusive, giving one write more than the queue holds: 16385 for a limit of
        // 16384. update() must not be called in between, since reading the notifications would
        // make room again.
        for (int i = 0; i <= max; ++i) {
            QCOMPARE(::write(i % 2 == 0 ? a : b, "x", 1), ssize_t(1));
        }
        ::close(a);
        ::close(b);
        QVERIFY(!changes.update({root()}, files));
    }
};

QTEST_GUILESS_MAIN(TestLogChanges)
#include "tst_logchanges.moc"
