/*
 * Tests the cached reading of line-based logs: how a read goes on after an append, starts over for
 * another file, skips bad lines and can be stopped, along with the byte search and the folder
 * walk. Most tests write files into one temporary folder, read them through a cache of their own
 * and compare the numbers the test parser took from the lines. The tests share that folder, the
 * parseCalls counter and the stop set through ReadStop. So files are rewritten, the counter is
 * zeroed before the step it measures, and cleanup lifts the stop.
 */
#include "readers/ByteScan.h"
#include "readers/FileCache.h"
#include "readers/LogFiles.h"
#include "readers/ReadStop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <string_view>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines like {"n":12…} become an entry whose key is the line and whose input is the number;
// whatever follows the digits is ignored.
std::atomic<int> parseCalls{0};

// Counts every call, refused lines included, so a test can tell how many lines were handed over. A
// line must begin with the prefix and end in a closing brace; one with a carriage return after the
// brace is refused.
std::optional<UsageEntry> parseNumberLine(QByteArrayView line) {
    ++parseCalls;
    const QByteArray text = line.toByteArray();
    if (!text.startsWith("{\"n\":") || !text.endsWith('}')) {
        return std::nullopt;
    }
    // Starts after the five bytes of the prefix: for {"n":12,"x":0} end stops at 7 and the two
    // bytes 12 are converted. Without digits, or with a number too big for qint64, the conversion
    // fails and the line gives no entry.
    qsizetype end = 5;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    bool ok = false;
    const qint64 n = text.mid(5, end - 5).toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return UsageEntry{UsageKey::of(text),
                      QDateTime::fromSecsSinceEpoch(n, Qt::UTC),
                      QStringLiteral("m"),
                      n,
                      0,
                      0,
                      0};
}

const FileCache::LineParser kMarked{QByteArray("\"n\""), parseNumberLine};
const FileCache::LineParser kEveryLine{QByteArray(), parseNumberLine};

// Keeps the order of the entries, so comparing the result also checks that lines came out in file
// order.
QList<qint64> numbers(const QList<UsageEntry>& entries) {
    QList<qint64> out;
    for (const UsageEntry& entry : entries) {
        out.append(entry.input);
    }
    return out;
}

// The default mode empties an existing file but leaves it the same file; Append adds to it. The
// file is closed on return, so the next inspect sees its full size. A failed check in here marks
// the test as failed but returns only from this helper.
void write(const QString& path, const QByteArray& data,
           QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(data), data.size());
}

}  // namespace

class TestFileCache : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); }
    // Runs after a failed test too, so a stop left behind cannot spoil the reads of later tests.
    void cleanup() { ReadStop::allowReads(); }

    void partialLastLineWaitsForItsEnd_data() {
        QTest::addColumn<bool>("marked");
        QTest::newRow("marker") << true;
        QTest::newRow("every line") << false;
    }
    void partialLastLineWaitsForItsEnd() {
        QFETCH(bool, marked);
        const FileCache::LineParser& parser = marked ? kMarked : kEveryLine;
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        const QByteArray three = "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n";
        write(path, three + "{\"n\":");
        FileCache::Snapshot first = cache.read(path, FileCache::inspect(path), parser);
        QCOMPARE(numbers(first.entries), (QList<qint64>{1, 2, 3}));
        // Three lines of 8 bytes make 24: the offset stays right after the last line feed,
        // although the file has 29 bytes.
        QCOMPARE(first.offset, quint64(three.size()));

        write(path, "4}\n", QIODevice::Append);
        parseCalls = 0;
        FileCache::Snapshot second = cache.read(path, FileCache::inspect(path), parser);
        QCOMPARE(numbers(second.entries), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(parseCalls.load(), 1);  // only the completed line
        // An append keeps the epoch: the entries handed out before are still the start of the
        // list.
        QCOMPARE(second.epoch, first.epoch);
    }

    void unchangedFileIsNotOpened() {
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        write(path, "{\"n\":1}\n{\"n\":2}\n");
        QCOMPARE(numbers(cache.entries(path, kMarked)), (QList<qint64>{1, 2}));

        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // The watch is added after the first read, so only opens from here on can be queued,
        // whether by entries, current or inspect. The descriptor is non-blocking: read gives -1 at
        // once when nothing is queued, instead of hanging.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN) >= 0);
        parseCalls = 0;
        QCOMPARE(numbers(cache.entries(path, kMarked)), (QList<qint64>{1, 2}));
        QVERIFY(cache.current(path, FileCache::inspect(path)).has_value());
        char buffer[4096];
        QCOMPARE(::read(watch, buffer, sizeof buffer), ssize_t(-1));  // no open was seen
        QCOMPARE(parseCalls.load(), 0);
        ::close(watch);
    }

    void shorterOrReplacedFileStartsOver_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("truncated") << false;
        QTest::newRow("replaced by a longer file") << true;
    }
    void shorterOrReplacedFileStartsOver() {
        QFETCH(bool, replace);
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        write(path, "{\"n\":1}\n{\"n\":2}\n");
        const FileCache::Snapshot before = cache.read(path, FileCache::inspect(path), kMarked);
        QCOMPARE(numbers(before.entries), (QList<qint64>{1, 2}));
        if (replace) {
            const QString other = dir_.filePath(QStringLiteral("new"));
            // At 24 bytes against 16 the replacement is longer, so by size alone it would look
            // like an append. Both files exist at once before the rename, so they cannot share an
            // inode number.
            write(other, "{\"n\":7}\n{\"n\":8}\n{\"n\":9}\n");
            QVERIFY(::rename(QFile::encodeName(other), QFile::encodeName(path)) == 0);
        } else {
            write(path, "{\"n\":5}\n");
        }
        const FileCache::Snapshot after = cache.read(path, FileCache::inspect(path), kMarked);
        QCOMPARE(numbers(after.entries), replace ? (QList<qint64>{7, 8, 9}) : (QList<qint64>{5}));
        QVERIFY(after.epoch != before.epoch);
    }

    void linesThatGiveNothingStillCount() {
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        // Blank lines, unparsable lines, a line that is not UTF-8 (only it is skipped), a
        // carriage return, and marked junk.
        const QByteArray data =
            "\n\n{\"n\":1}\nnot json\n{\"n\":9\xff}\n{\"n\":2}\r\n"
            "{\"n\":3}\n\"n\" \xc0\xaf junk\n{\"n\":4}\n";
        write(path, data);
        const FileCache::Snapshot snapshot = cache.read(path, FileCache::inspect(path), kMarked);
        // 2 is missing because its carriage return reaches the parser, which wants the brace last;
        // 9 is missing because of the byte that is not UTF-8.
        QCOMPARE(numbers(snapshot.entries), (QList<qint64>{1, 3, 4}));
        QCOMPARE(snapshot.offset, quint64(data.size()));
    }

    void invalidUtf8SkipsOnlyItsLine_data() {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("stray continuation") << QByteArray("\x80");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        // The first two bytes of the three-byte sequence e2 82 ac, which good holds whole in the
        // test below.
        QTest::newRow("cut short") << QByteArray("\xe2\x82");
    }
    void invalidUtf8SkipsOnlyItsLine() {
        QFETCH(QByteArray, bad);
        QVERIFY(!ByteScan::isValidUtf8(bad.constData(), bad.size()));
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        // parseNumberLine alone would accept the middle line: the digits end at the bad bytes and
        // the brace is last, giving 2. Its absence from the result shows that the bytes are
        // checked before an entry is kept.
        write(path, "{\"n\":1}\n{\"n\":2" + bad + "}\n{\"n\":3}\n");
        QCOMPARE(numbers(cache.entries(path, kEveryLine)), (QList<qint64>{1, 3}));
        // Valid sequences of two, three and four bytes, so that a check refusing everything beyond
        // ASCII would fail.
        const QByteArray good = "h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80";
        QVERIFY(ByteScan::isValidUtf8(good.constData(), good.size()));
    }

    void findAgreesWithAPlainSearch_data() {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QByteArray>("filler");
        QTest::newRow("usage marker in JSON")
            << QByteArray("\"usage\"") << QByteArray("\"usag\"e\":");
        QTest::newRow("near misses of its rare bytes")
            << QByteArray("\"usage\"") << QByteArray("ugugu\"usagE\"g u");
        QTest::newRow("one byte") << QByteArray("\"") << QByteArray("ab");
        QTest::newRow("two bytes") << QByteArray("zq") << QByteArray("zzqq z q");
        QTest::newRow("repeated byte") << QByteArray("aaaa") << QByteArray("aaa b");
        QTest::newRow("not ASCII") << QByteArray("\xc3\xa9\xff") << QByteArray("\xc3\xa9\xfe\xff");
    }

    void findAgreesWithAPlainSearch() {
        // Every place of the needle in buffers of every length around the vector widths, over
        // fillers made of the needle's own bytes, must be found exactly where a plain search
        // finds it.
        QFETCH(QByteArray, needle);
        QFETCH(QByteArray, filler);
        for (int length = 0; length < 140; ++length) {
            QByteArray base;
            while (base.size() < length) {
                base += filler;
            }
            base.truncate(length);
            // -1 stands for a buffer without the needle put in. The bound lets that round run only
            // once the length is at least one less than the needle: for the 7 bytes of "usage"
            // with its quotes, from length 6 on.
            for (int at = -1; at + needle.size() <= length; ++at) {
                QByteArray data = base;
                if (at >= 0) {
                    data.replace(at, needle.size(), needle);
                }
                const std::string_view plain(data.constData(), size_t(data.size()));
                // The expected place is searched for, not taken from at, because filler and needle
                // can join into an earlier match: aaaa put at 3 into "aaa baaa b" leaves eight a's
                // from the start, so the first match is at 0.
                const size_t expected =
                    plain.find(std::string_view(needle.constData(), size_t(needle.size())));
                const qsizetype found = ByteScan::find(data.constData(), data.size(),
                                                       needle.constData(), needle.size());
                QCOMPARE(found, expected == std::string_view::npos ? -1 : qsizetype(expected));
            }
        }
    }

    void withoutLineFeedNothingIsKept() {
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        // A complete object, but without its line feed more bytes could still follow, so it must
        // not give an entry yet.
        write(path, "{\"n\":1}");
        const FileCache::FileState state = FileCache::inspect(path);
        QVERIFY(cache.read(path, state, kMarked).entries.isEmpty());
        // What was looked at is remembered, but nothing of the unfinished line is kept.
        QVERIFY(cache.current(path, state)->entries.isEmpty());
        QCOMPARE(cache.current(path, state)->offset, quint64(0));
    }

    // A log whose last line has no line feed yet (or never gets one) is not read again from its
    // start on every pass: only what was added is looked at, and a wanted line is read whole
    // once, when it ends.
    void unfinishedLastLineIsNotReadAgain_data() {
        QTest::addColumn<QByteArray>("tailStart");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("unwanted line") << QByteArray("{\"pad\":\"") << QList<qint64>{1};
        QTest::newRow("wanted line") << QByteArray("{\"n\":5,\"pad\":\"") << QList<qint64>{1, 5};
    }
    void unfinishedLastLineIsNotReadAgain() {
        QFETCH(QByteArray, tailStart);
        QFETCH(QList<qint64>, expected);
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        // The unfinished line is a little over 8 MiB and must stay below kMaxLineBytes, or the
        // wanted row would not get its 5.
        write(path, "{\"n\":1}\n" + tailStart + QByteArray(8 * 1024 * 1024, 'x'));
        QCOMPARE(numbers(cache.entries(path, kMarked)), QList<qint64>{1});

        const qint64 before = bytesRead();
        write(path, QByteArray(100, 'y'), QIODevice::Append);
        // The first read finds 100 new bytes, the second an unchanged file; neither may go back
        // over the tail. A single pass over its 8 MiB would break the 1 MiB bound below.
        QCOMPARE(numbers(cache.entries(path, kMarked)), QList<qint64>{1});
        QCOMPARE(numbers(cache.entries(path, kMarked)), QList<qint64>{1});
        QVERIFY2(bytesRead() - before < 1024 * 1024, "the unfinished line was read again");

        write(path, "\"}\n", QIODevice::Append);
        QCOMPARE(numbers(cache.entries(path, kMarked)), expected);
    }

    void vanishedFileGivesNothingAndKeepsItsItem() {
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        write(path, "{\"n\":1}\n");
        // Taken while the file exists, because the kept item is asked for with this state after
        // the file is gone.
        const FileCache::FileState state = FileCache::inspect(path);
        QCOMPARE(cache.entries(path, kMarked).size(), 1);
        QVERIFY(QFile::remove(path));
        QVERIFY(cache.entries(path, kMarked).isEmpty());
        QVERIFY(cache.current(path, state).has_value());
    }

    void longLinesAndBlockEdges() {
        // Marked lines that start before a read block, lines longer than a block, a marker cut
        // by a block edge, and a line too long to keep.
        FileCache cache;
        const QString path = dir_.filePath(QStringLiteral("a.jsonl"));
        QByteArray data;
        QList<qint64> expected;
        for (int i = 0; i < 60; ++i) {
            // The padding grows by 7919 bytes a round, from 0 to 467221, so the short lines land
            // at shifting places in the blocks. From i = 34 on (269246 bytes) the padded line
            // alone is longer than 256 KiB.
            data += "{\"pad\":\"" + QByteArray(i * 7919 % 700000, 'x') + "\"}\n";
            data += "{\"n\":" + QByteArray::number(i) + "}\n";
            expected.append(i);
        }
        // This line starts and ends as the parser wants and would give 7, so only the length limit
        // keeps it out. The 1000 after it shows that reading goes on with the next line.
        data += "{\"n\":7" + QByteArray(FileCache::kMaxLineBytes, ' ') + "}\n";
        data += "{\"n\":1000}\n";
        expected.append(1000);
        write(path, data);
        QCOMPARE(numbers(cache.entries(path, kMarked)), expected);
        // The marker starts at file offset edge + 2, so these ten lengths move it across 256 KiB =
        // 262144: with edge = 262140 its first two bytes fall before the boundary and the last one
        // after it. The line feed crosses it as well.
        for (qsizetype edge = 256 * 1024 - 8; edge < 256 * 1024 + 2; ++edge) {
            // A new cache each time, as the same path is rewritten one byte longer and has to be
            // read from its start.
            FileCache fresh;
            const QString shifted = dir_.filePath(QStringLiteral("edge.jsonl"));
            write(shifted, QByteArray(edge, ' ') + "\n{\"n\":5}\n");
            QCOMPARE(numbers(fresh.entries(shifted, kMarked)), (QList<qint64>{5}));
        }
    }

    void somethingElseUnderALogName() {
        FileCache cache;
        // Opening a FIFO for plain reading blocks until a writer comes, so a mistake here would
        // show as a hang rather than a failed check.
        const QString fifo = dir_.filePath(QStringLiteral("pipe.jsonl"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(cache.entries(fifo, kMarked).isEmpty());  // and does not wait for a writer
        QVERIFY(cache.entries(dir_.path(), kMarked).isEmpty());
    }

    void readAllMatchesOneByOne() {
        FileCache together;
        FileCache alone;
        std::vector<FileCache::File> files;
        for (int f = 0; f < 40; ++f) {
            const QString path = dir_.filePath(QStringLiteral("f%1.jsonl").arg(f));
            QByteArray data;
            // File sizes differ widely, from 200 to 2150 number lines, and no number occurs in two
            // files (f * 100000 + i), so a snapshot returned in the wrong place cannot match.
            for (int i = 0; i < 200 + f * 50; ++i) {
                data += "{\"n\":" + QByteArray::number(f * 100000 + i) + "}\n" +
                        QByteArray(f * 37 % 900, 'z') + "\n";
            }
            write(path, data);
            files.push_back({path, FileCache::inspect(path)});
        }
        const auto snapshots = together.readAll(files, kMarked, 8);
        QCOMPARE(snapshots.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            QCOMPARE(snapshots[i].entries, alone.entries(files[i].path, kMarked));
        }
    }

    // A quit stops the reads in progress: each ends at its next block instead of reading the
    // rest of its file, and nothing of what they read is kept, so the next read starts over.
    void aStoppedReadEndsAtItsNextBlockAndKeepsNothing() {
        constexpr int kFiles = 4;
        constexpr int kLines = 16 * 256;  // lines of 1 KiB: 16 blocks of the scan
        constexpr int kLinesPerBlock = 256;
        std::vector<FileCache::File> files;
        for (int f = 0; f < kFiles; ++f) {
            const QString path = dir_.filePath(QStringLiteral("big%1.jsonl").arg(f));
            QByteArray data;
            for (int i = 0; i < kLines; ++i) {
                const QByteArray number = "{\"n\":" + QByteArray::number(i);
                // The padding brings each line to 1024 bytes, brace and line feed included,
                // whatever the number of digits. So 256 lines fill a block of 256 KiB, and a file
                // has 4 MiB.
                data += number + QByteArray(1022 - number.size(), ' ') + "}\n";
            }
            write(path, data);
            files.push_back({path, FileCache::inspect(path)});
        }
        std::atomic<int> parsed{0};
        // The first line parsed stops every read, as a quit would while they run.
        const FileCache::LineParser stopping{QByteArray("\"n\""), [&parsed](QByteArrayView line) {
                                                 // The atomic increment returns 0 to exactly one
                                                 // caller, even when several files are parsed at the
                                                 // same time.
                                                 if (parsed++ == 0) {
                                                     ReadStop::stopEveryRead();
                                                 }
                                                 return parseNumberLine(line);
                                             }};
        FileCache cache;
        const std::vector<FileCache::Snapshot> stopped = cache.readAll(files, stopping, kFiles);
        // At most 4 * 257 = 1028 lines out of 16384: each file may finish the block it is in, with
        // one line of slack.
        QVERIFY2(parsed <= kFiles * (kLinesPerBlock + 1), qPrintable(QString::number(parsed)));
        for (size_t f = 0; f < files.size(); ++f) {
            QVERIFY(stopped[f].entries.isEmpty());
            QCOMPARE(stopped[f].scanned, quint64(0));
            // No item at all, unlike a file that was read and gave no entries, so a stopped read
            // is not mistaken for an empty log.
            QVERIFY(!cache.current(files[f].path, files[f].state));
        }

        ReadStop::allowReads();
        // The same cache is used again, so leftovers of the stopped reads could show up as a wrong
        // count.
        for (const FileCache::Snapshot& read : cache.readAll(files, kMarked, kFiles)) {
            QCOMPARE(read.entries.size(), kLines);
        }
    }

    void walkFindsLogsInAStableOrder() {
        const QString root = dir_.filePath(QStringLiteral("projects"));
        for (const char* name :
             {"b/2.jsonl", "b/1.jsonl", "a/x/deep.jsonl", "a/z.jsonl", "c.jsonl", ".hidden/h.jsonl",
              "b/.jsonl", "b/n.JSONL", "b/n.jsonl.bak", "b/n.json"}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(QFileInfo(path).path());
            write(path, "{}\n");
        }
        // A link to a folder above (a loop) is not followed; a link to a file is.
        QVERIFY(::symlink("..", QFile::encodeName(root + QStringLiteral("/a/x/up")).constData()) ==
                0);
        QVERIFY(::symlink(QFile::encodeName(root + QStringLiteral("/c.jsonl")).constData(),
                          QFile::encodeName(root + QStringLiteral("/b/link.jsonl")).constData()) ==
                0);
        QVERIFY(::mkfifo(QFile::encodeName(root + QStringLiteral("/b/fifo.jsonl")).constData(),
                         0600) == 0);
        QStringList found;
        for (const FileCache::File& file : LogFiles::find(root, "jsonl")) {
            found.append(file.path.mid(root.size() + 1));
            QVERIFY(file.state.id && file.state.modifiedMs);
        }
        // Sorted by name at every level, hidden folders included. Left out are the name that is
        // only an extension, the one in capitals, the two with other endings and the FIFO.
        // a/z.jsonl appears once because the link up to a is not followed.
        QCOMPARE(found, (QStringList{".hidden/h.jsonl", "a/x/deep.jsonl", "a/z.jsonl", "b/1.jsonl",
                                     "b/2.jsonl", "b/link.jsonl", "c.jsonl"}));
        QVERIFY(LogFiles::find(dir_.filePath(QStringLiteral("missing")), "jsonl").empty());
    }

    // Every folder of a walk used to stay open until the walk ended: with a few thousand day
    // folders and the usual limit on open files, some logs went missing, differently each run.
    void walkFindsEveryLogUnderAFileLimit() {
        const QString root = dir_.filePath(QStringLiteral("sessions"));
        QStringList expected;
        for (int year = 2019; year < 2023; ++year) {
            for (int month = 1; month <= 12; ++month) {
                // Days from 10 on need no padding and months are padded, so the loops build
                // expected in the order a sorted walk gives: 4 * 12 * 10 = 480 names.
                for (int day = 10; day < 20; ++day) {
                    const QString name = QStringLiteral("%1/%2/%3/log.jsonl")
                                             .arg(year)
                                             .arg(month, 2, 10, QLatin1Char('0'))
                                             .arg(day);
                    QVERIFY(QDir().mkpath(QFileInfo(root + '/' + name).path()));
                    write(root + '/' + name, "{}\n");
                    expected.append(name);
                }
            }
        }
        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        struct rlimit low = saved;
        // Only the soft limit is lowered, so it can be raised again without privileges. 64 is far
        // below the 480 day folders, so a walk that kept them all open would run out of
        // descriptors.
        low.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        QList<QStringList> runs;
        for (int run = 0; run < 3; ++run) {
            QStringList found;
            for (const FileCache::File& file : LogFiles::find(root, "jsonl")) {
                found.append(file.path.mid(root.size() + 1));
            }
            runs.append(found);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Compared only once the limit is back: a failed QCOMPARE returns from the test at once
        // and would leave the later tests with 64 descriptors.
        for (const QStringList& found : runs) {
            QCOMPARE(found.size(), expected.size());
            QCOMPARE(found, expected);
        }
    }

private:
    // Bytes this process has got through read calls, page cache hits included, so reading a cached
    // file again still counts. Gives 0 when the figure cannot be had.
    static qint64 bytesRead() {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:")) {
                // The label is 6 bytes long: "rchar: 3980" leaves " 3980", which is trimmed and
                // converted to 3980.
                return line.mid(6).trimmed().toLongLong();
            }
        }
        return 0;
    }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestFileCache)
#include "tst_filecache.moc"
