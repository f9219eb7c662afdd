#include "readers/FileCache.h"

#include "readers/ByteScan.h"
#include "readers/LineScan.h"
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

// Reads smaller than this in total are not worth starting threads for.
constexpr quint64 kParallelBytes = 2 * 1024 * 1024;

bool isCurrent(const FileCache::Snapshot& kept, const FileCache::FileState& state) {
    return kept.id == state.id && state.size == kept.scanned;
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

// Reused across files: growing a fresh list per file leaves garbage behind on every file.
thread_local std::vector<UsageEntry> parsedBuffer;

std::atomic<quint64> lastEpoch{0};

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
        if (kept && kept->id == now.id && now.size >= kept->scanned) {
            return *kept;
        }
        return Snapshot{now.id, 0, 0,
                        {},     0, false};  // new, replaced or cut shorter: from the start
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
    if (opened.size <= working.scanned) {
        return working;
    }

    // Parsed into a per-thread list that keeps its room, then copied once into a list of the
    // exact size: growing a fresh list entry by entry leaves garbage behind on every file.
    std::vector<UsageEntry>& added = parsedBuffer;
    added.clear();
    const auto reached = LineScan::scan(
        fd.get(), {working.offset, working.scanned, working.tailWanted}, opened.size, parser.marker,
        kMaxLineBytes, [&](QByteArrayView line) {
            if (!parser.checksUtf8 && !ByteScan::isValidUtf8(line.data(), line.size())) {
                return;
            }
            if (auto entry = parser.parse(line)) {
                added.push_back(std::move(*entry));
            }
        });
    if (!reached) {
        added.clear();
        return working;  // a failed read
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
    // Remembered even when no line ended, so a file without line feeds is not read again from
    // its start on every pass.
    working.offset = reached->lineStart;
    working.scanned = reached->scanned;
    working.tailWanted = reached->tailWanted;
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
                it != items_.constEnd() && it->id == files[i].state.id ? it->scanned : 0;
            const quint64 bytes = files[i].state.size > from ? files[i].state.size - from : 0;
            jobs.push_back({i, bytes});
            totalBytes += bytes;
        }
        // Room for every file read now, so the readers' stores do not grow the table (and
        // wait for each other) one by one.
        items_.reserve(items_.size() + qsizetype(jobs.size()));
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
