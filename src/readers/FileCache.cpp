#include "readers/FileCache.h"

#include "readers/ByteScan.h"
#include "readers/ReadPool.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough to stay in the core's cache between the read and the scan; one per thread.
constexpr qsizetype kBlockBytes = 256 * 1024;
// Reads smaller than this in total are not worth starting threads for.
constexpr quint64 kParallelBytes = 2 * 1024 * 1024;

bool isCurrent(const FileCache::Snapshot& kept, const FileCache::FileState& state) {
    return kept.id == state.id && state.size == kept.offset;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);  // a failure to close changes nothing we read
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reused across files: a fresh buffer per file would cost a page fault per page touched.
struct Buffers {
    std::unique_ptr<char[]> block;
    qsizetype blockSize = 0;
    QByteArray line;
    std::vector<UsageEntry> parsed;

    char* blockFor(qsizetype size) {
        if (blockSize < size) {
            block.reset(new char[static_cast<size_t>(size)]);
            blockSize = size;
        }
        return block.get();
    }
};
thread_local Buffers buffers;

std::atomic<quint64> lastEpoch{0};

qint64 readAt(int fd, char* into, qint64 size, quint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + static_cast<quint64>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

// Reads the file from `offset` to `size` in blocks and parses each complete line that holds the
// marker, appending to `out`. Returns the offset just after the last line feed read (`offset`
// when there was none), or nothing when a read failed.
//
// Most bytes are in lines no parser wants, so instead of splitting every line the scan jumps
// from marker to marker and only looks for the line around each one. A block keeps the last
// marker-length-minus-one bytes of the previous one in front, so a marker cut by a block
// boundary is still found. A marked line that runs past the block is read again by itself once
// its end is known; the block stays small whatever the line lengths are.
std::optional<quint64> scan(int fd, quint64 offset, quint64 size,
                            const FileCache::LineParser& parser, std::vector<UsageEntry>& out) {
    const char* marker = parser.marker.constData();
    const qsizetype markerSize = parser.marker.size();
    const qsizetype overlap = markerSize > 0 ? markerSize - 1 : 0;
    char* buf = buffers.blockFor(overlap + kBlockBytes);

    quint64 readPos = offset;
    quint64 lastLineStart = offset;  // just after the last line feed seen
    quint64 scanFrom = offset;
    bool pending = false;  // a wanted line whose end is not read yet starts at pendingStart
    quint64 pendingStart = 0;
    qsizetype carried = 0;
    bool failed = false;

    auto handleLine = [&](quint64 start, quint64 end, quint64 base) {
        const qint64 length = static_cast<qint64>(end - start);
        if (length == 0 || length > FileCache::kMaxLineBytes) {
            return;
        }
        const char* line;
        if (start >= base) {
            line = buf + (start - base);
        } else {
            QByteArray& spill = buffers.line;
            spill.resize(length);
            if (readAt(fd, spill.data(), length, start) != length) {
                return;  // the file changed under us; the line counts as unreadable
            }
            line = spill.constData();
        }
        if (!parser.checksUtf8 && !ByteScan::isValidUtf8(line, length)) {
            return;
        }
        if (auto entry = parser.parse(QByteArrayView(line, length))) {
            out.push_back(std::move(*entry));
        }
    };

    while (readPos < size) {
        const qint64 want = static_cast<qint64>(std::min<quint64>(kBlockBytes, size - readPos));
        const qint64 n = readAt(fd, buf + carried, want, readPos);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            break;  // shorter than it was a moment ago
        }
        const quint64 base = readPos - static_cast<quint64>(carried);
        const quint64 dataEnd = readPos + static_cast<quint64>(n);
        auto at = [&](quint64 position) {
            return buf + (position - base);
        };
        quint64 pos = std::max(scanFrom, base);

        if (pending) {
            const auto* feed = static_cast<const char*>(std::memchr(at(readPos), '\n', size_t(n)));
            if (feed) {
                const quint64 end = base + static_cast<quint64>(feed - buf);
                handleLine(pendingStart, end, base);
                pending = false;
                pos = end + 1;
            }
        }
        while (!pending && pos < dataEnd) {
            quint64 start;
            quint64 searchFrom;
            if (markerSize > 0) {
                const qsizetype hit =
                    ByteScan::find(at(pos), qsizetype(dataEnd - pos), marker, markerSize);
                if (hit < 0) {
                    break;
                }
                const quint64 hitPos = pos + static_cast<quint64>(hit);
                const auto* before = static_cast<const char*>(
                    memrchr(at(base), '\n', static_cast<size_t>(hitPos - base)));
                start = before ? base + static_cast<quint64>(before - buf) + 1 : lastLineStart;
                searchFrom = hitPos + static_cast<quint64>(markerSize);
            } else {
                start = pos;  // every line is wanted, so `pos` always sits at a line start
                searchFrom = pos;
            }
            const auto* feed = static_cast<const char*>(
                std::memchr(at(searchFrom), '\n', static_cast<size_t>(dataEnd - searchFrom)));
            if (!feed) {
                pending = true;
                pendingStart = start;
                break;
            }
            const quint64 end = base + static_cast<quint64>(feed - buf);
            handleLine(start, end, base);
            pos = end + 1;
        }

        const auto* lastFeed = static_cast<const char*>(memrchr(at(readPos), '\n', size_t(n)));
        if (lastFeed) {
            lastLineStart = base + static_cast<quint64>(lastFeed - buf) + 1;
        }
        const quint64 overlapStart =
            dataEnd - std::min<quint64>(static_cast<quint64>(overlap), dataEnd - base);
        scanFrom = std::max(pos, overlapStart);
        const qsizetype keep = static_cast<qsizetype>(dataEnd - overlapStart);
        std::memmove(buf, at(overlapStart), static_cast<size_t>(keep));
        carried = keep;
        readPos = dataEnd;
    }

    if (buffers.line.capacity() > kBlockBytes) {
        buffers.line = QByteArray();  // don't keep one giant line's buffer per thread
    }
    if (failed) {
        return std::nullopt;
    }
    return lastLineStart;
}

}  // namespace

FileCache::FileState FileCache::stateOf(const struct stat& st) {
    FileState state;
    state.size = st.st_size > 0 ? static_cast<quint64>(st.st_size) : 0;
    state.id = FileId{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
    state.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return state;
}

FileCache::FileState FileCache::inspect(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return stateOf(st);
}

std::optional<FileCache::Snapshot> FileCache::current(const QString& path,
                                                      const FileState& state) const {
    std::lock_guard lock(mutex_);
    const auto it = items_.constFind(path);
    if (it != items_.constEnd() && isCurrent(*it, state)) {
        return *it;
    }
    return std::nullopt;
}

QList<UsageEntry> FileCache::entries(const QString& path, const LineParser& parser) {
    return read(path, inspect(path), parser).entries;
}

FileCache::Snapshot FileCache::read(const QString& path, const FileState& state,
                                    const LineParser& parser) {
    std::optional<Snapshot> kept;
    {
        std::lock_guard lock(mutex_);
        const auto it = items_.constFind(path);
        if (it != items_.constEnd()) {
            kept = *it;
        }
    }
    auto workingFor = [&](const FileState& now) {
        if (kept && kept->id == now.id && now.size >= kept->offset) {
            return *kept;
        }
        return Snapshot{now.id, 0, 0, {}};  // new, replaced or cut shorter: from the start
    };
    if (kept && isCurrent(*kept, state)) {
        return *kept;
    }
    Snapshot working = workingFor(state);

    const Fd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        return working;
    }
    // Decide again on what was opened: the file may have been replaced since it was looked at.
    // Only plain files are read; a pipe or a device under a log's name would never end.
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return working;
    }
    const FileState opened = stateOf(st);
    if (kept && isCurrent(*kept, opened)) {
        return *kept;
    }
    working = workingFor(opened);
    if (opened.size <= working.offset) {
        return working;
    }

    // Parsed into a per-thread list that keeps its room, then copied once into a list of the
    // exact size: growing a fresh list entry by entry leaves garbage behind on every file.
    std::vector<UsageEntry>& added = buffers.parsed;
    added.clear();
    const std::optional<quint64> consumed =
        scan(fd.get(), working.offset, opened.size, parser, added);
    if (!consumed || *consumed == working.offset) {
        added.clear();
        return working;  // a failed read, or no complete line yet
    }
    if (!added.empty()) {
        QList<UsageEntry> entries;
        entries.reserve(working.entries.size() + qsizetype(added.size()));
        entries.append(working.entries);
        for (UsageEntry& entry : added) {
            entries.append(std::move(entry));
        }
        working.entries = std::move(entries);
        added.clear();
    }
    working.offset = *consumed;
    if (working.epoch == 0) {
        working.epoch = ++lastEpoch;
    }
    {
        std::lock_guard lock(mutex_);
        items_.insert(path, working);
    }
    return working;
}

std::vector<FileCache::Snapshot> FileCache::readAll(const std::vector<File>& files,
                                                    const LineParser& parser, int threads) {
    std::vector<Snapshot> result(files.size());
    struct Job {
        size_t index;
        quint64 bytes;
    };
    std::vector<Job> jobs;
    quint64 totalBytes = 0;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < files.size(); ++i) {
            const auto it = items_.constFind(files[i].path);
            if (it != items_.constEnd() && isCurrent(*it, files[i].state)) {
                result[i] = *it;
                continue;
            }
            const quint64 from =
                it != items_.constEnd() && it->id == files[i].state.id ? it->offset : 0;
            const quint64 bytes = files[i].state.size > from ? files[i].state.size - from : 0;
            jobs.push_back({i, bytes});
            totalBytes += bytes;
        }
    }
    if (jobs.empty()) {
        return result;
    }

    if (totalBytes < kParallelBytes) {
        threads = 1;
    }
    // Longest first, so one big file picked up last does not keep the others waiting.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.bytes > b.bytes; });
    ReadPool::forEach(jobs.size(), threads, [&](size_t j) {
        const File& file = files[jobs[j].index];
        result[jobs[j].index] = read(file.path, file.state, parser);
    });
    return result;
}
