#include "readers/claude/ClaudeProvider.h"

#include "platform/Environment.h"
#include "readers/LogFiles.h"

#include <QDir>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <vector>

QStringList claudeProjectRoots(const QString& home) {
    return {QDir::cleanPath(home + QStringLiteral("/.claude/projects")),
            QDir::cleanPath(home + QStringLiteral("/.config/claude/projects"))};
}

std::shared_ptr<FileCache> claudeFileCache() {
    static const auto cache = std::make_shared<FileCache>();
    return cache;
}

const FileCache::LineParser& ClaudeProvider::lineParser() {
    static const FileCache::LineParser parser{QByteArray(kClaudeUsageMarker), parseClaudeLogLine};
    return parser;
}

// What the last merge was made of, so an unchanged tree gives back the same list.
struct ClaudeProvider::State {
    // Per file: the key hash and date of each cached entry, extended as the file grows.
    struct FileKeys {
        quint64 epoch = 0;
        std::vector<size_t> hashes;
        std::vector<qint64> dates;
    };
    struct Source {
        QString path;
        quint64 epoch = 0;
        quint64 offset = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    QHash<QString, FileKeys> keys;
    std::vector<Source> sources;
    qint64 cutoffMs = 0;
    // The same sources give the same list for every cut-off up to this one: no entry is dated
    // between the last cut-off and it.
    qint64 sameUntilMs = std::numeric_limits<qint64>::min();
    QList<UsageEntry> merged;
};

ClaudeProvider::ClaudeProvider(const Environment& env)
    : ClaudeProvider(env.home, env.simulateFreshInstall) {}

ClaudeProvider::ClaudeProvider(QString home, bool simulateFreshInstall,
                               std::shared_ptr<FileCache> cache)
    : home_(std::move(home)),
      simulateFreshInstall_(simulateFreshInstall),
      cache_(std::move(cache)),
      state_(std::make_unique<State>()) {}

ClaudeProvider::~ClaudeProvider() = default;

namespace {

bool exists(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

std::optional<QList<UsageEntry>> ClaudeProvider::entries(const QDateTime& cutoff) {
    if (simulateFreshInstall_) {
        return std::nullopt;
    }
    QStringList roots = claudeProjectRoots(home_);
    roots.removeIf([](const QString& root) { return !exists(root); });
    if (roots.isEmpty()) {
        return std::nullopt;
    }

    std::lock_guard lock(mutex_);
    const qint64 cutoffMs = cutoff.toMSecsSinceEpoch();
    std::vector<FileCache::File> files;
    for (const QString& root : roots) {
        for (FileCache::File& file : LogFiles::find(root, "jsonl")) {
            // Not modified since the cut-off: nothing in it can be new enough, so not opened.
            if (!file.state.modifiedMs || *file.state.modifiedMs >= cutoffMs) {
                files.push_back(std::move(file));
            }
        }
    }
    const std::vector<FileCache::Snapshot> snapshots = cache_->readAll(files, lineParser());

    State& state = *state_;
    std::vector<State::Source> sources;
    sources.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        sources.push_back({files[i].path, snapshots[i].epoch, snapshots[i].offset});
    }
    if (sources == state.sources && cutoffMs >= state.cutoffMs && cutoffMs <= state.sameUntilMs) {
        return state.merged;
    }

    // Bring the per-file hashes up to date, hashing only entries not seen before, and forget
    // files that are gone or too old.
    QHash<QString, State::FileKeys> keys;
    keys.reserve(qsizetype(files.size()));
    qsizetype total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileCache::Snapshot& snapshot = snapshots[i];
        State::FileKeys fileKeys = state.keys.take(files[i].path);
        if (fileKeys.epoch != snapshot.epoch ||
            fileKeys.hashes.size() > size_t(snapshot.entries.size())) {
            fileKeys = State::FileKeys{snapshot.epoch, {}, {}};
        }
        for (qsizetype j = qsizetype(fileKeys.hashes.size()); j < snapshot.entries.size(); ++j) {
            const UsageEntry& entry = snapshot.entries.at(j);
            fileKeys.hashes.push_back(entry.key.isEmpty() ? 0 : qHash(entry.key));
            fileKeys.dates.push_back(entry.date.toMSecsSinceEpoch());
        }
        total += snapshot.entries.size();
        keys.insert(files[i].path, std::move(fileKeys));
    }
    state.keys = std::move(keys);

    // First appearance wins: an open-addressing table of indices into the result.
    QList<UsageEntry> merged;
    merged.reserve(total);
    std::vector<size_t> mergedHashes;
    mergedHashes.reserve(size_t(total));
    size_t capacity = 16;
    while (capacity < size_t(total) * 2) {
        capacity *= 2;
    }
    std::vector<qsizetype> table(capacity, -1);
    const size_t mask = capacity - 1;
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (size_t i = 0; i < files.size(); ++i) {
        const QList<UsageEntry>& fileEntries = snapshots[i].entries;
        const State::FileKeys& fileKeys = state.keys[files[i].path];
        for (qsizetype j = 0; j < fileEntries.size(); ++j) {
            const qint64 date = fileKeys.dates[size_t(j)];
            if (date < cutoffMs) {
                continue;
            }
            earliest = std::min(earliest, date);
            const UsageEntry& entry = fileEntries.at(j);
            const size_t hash = fileKeys.hashes[size_t(j)];
            if (!entry.key.isEmpty()) {
                size_t slot = hash & mask;
                bool seen = false;
                for (; table[slot] >= 0; slot = (slot + 1) & mask) {
                    const qsizetype index = table[slot];
                    if (mergedHashes[size_t(index)] == hash && merged.at(index).key == entry.key) {
                        seen = true;
                        break;
                    }
                }
                if (seen) {
                    continue;
                }
                table[slot] = merged.size();
            }
            merged.append(entry);
            mergedHashes.push_back(hash);
        }
    }

    state.sources = std::move(sources);
    state.cutoffMs = cutoffMs;
    state.sameUntilMs = earliest;
    state.merged = merged;
    return merged;
}
