#include "readers/claude/ClaudeProvider.h"

#include "platform/Environment.h"
#include "readers/LogChanges.h"
#include "readers/LogFiles.h"
#include "readers/ReadStop.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

QStringList claudeProjectRoots(const QString& home) {
    return {QDir::cleanPath(home + QStringLiteral("/.claude/projects")),
            QDir::cleanPath(home + QStringLiteral("/.config/claude/projects"))};
}

const FileCache::LineParser& ClaudeProvider::lineParser() {
    static const FileCache::LineParser parser{QByteArray(kClaudeUsageMarker),
                                              parseMarkedClaudeLogLine, true};
    return parser;
}

// What the last merge was made of, so an unchanged tree gives back the same list and an
// appended one only merges what is new; and the merge's working memory, kept because fresh
// memory costs a page fault per page.
struct ClaudeProvider::State {
    struct Source {
        QString path;
        quint64 epoch = 0;
        quint64 offset = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    std::vector<Source> sources;
    std::vector<qsizetype> counts;       // entries of each source when merged
    std::vector<qsizetype> segmentEnds;  // where each source's kept entries end in `merged`
    qint64 cutoffMs = 0;
    // The same sources give the same list for every cut-off up to this one: no entry is dated
    // between the last cut-off and it.
    qint64 sameUntilMs = std::numeric_limits<qint64>::min();
    bool valid = false;
    QList<UsageEntry> merged;

    // The files of the last pass as they were found, with what was read of each: a file found
    // again with the same size, time and identity keeps its snapshot without a trip to the
    // cache, so a pass with nothing new looks up nothing.
    std::vector<FileCache::File> lastFiles;
    std::vector<FileCache::Snapshot> lastSnapshots;
    // Whether the last snapshotsOf() found every file as it was on the pass before.
    bool unchangedSince = false;

    // Every log of the last walk, whatever its time, kept up to date from change
    // notifications between walks.
    std::vector<FileCache::File> walked;
    LogChanges changes;

    // What was read of each of `files` (kept in `lastSnapshots`, which it returns).
    const std::vector<FileCache::Snapshot>& snapshotsOf(std::vector<FileCache::File> files,
                                                        FileCache& cache);

    // Open addressing: indices into `merged`, -1 when free. Half the size of a table of
    // qsizetype, and fresh memory costs a page fault per page.
    std::vector<qint32> table;

    bool sameSet(qint64 cutoff) const {
        return valid && cutoff >= cutoffMs && cutoff <= sameUntilMs;
    }
    // Where an entry's key stands in the table: the slot holding the key when `found`, else
    // the free slot where it belongs.
    struct Place {
        size_t slot = 0;
        bool found = false;
    };
    Place placeOf(const UsageKey& key) const;
    // The place of an entry dated at or after `cutoff`, moving `earliest` back to its date;
    // nothing for an older one.
    std::optional<Place> admit(const UsageEntry& entry, qint64 cutoff, qint64& earliest) const;
    void sizeTable(qsizetype entries);
    void rebuild(std::vector<Source> newSources, const std::vector<FileCache::Snapshot>& snapshots,
                 qint64 cutoff);
    bool extend(std::vector<Source>& newSources, const std::vector<FileCache::Snapshot>& snapshots,
                qint64 cutoff);
    void reindex();
};

namespace {

bool sameState(const FileCache::FileState& a, const FileCache::FileState& b) {
    return a.size == b.size && a.id == b.id && a.modifiedMs == b.modifiedMs;
}

}  // namespace

const std::vector<FileCache::Snapshot>& ClaudeProvider::State::snapshotsOf(
    std::vector<FileCache::File> files, FileCache& cache) {
    // Built in place of the last pass's list, so an unchanged file costs no copy.
    std::vector<FileCache::Snapshot> snapshots;
    snapshots.reserve(files.size());
    std::vector<FileCache::File> changed;
    std::vector<size_t> changedAt;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileCache::File& file = files[i];
        // Only a snapshot that covered the whole file as it was is kept: one from a failed read
        // is asked for again, as the cache would.
        if (i < lastFiles.size() && sameState(lastFiles[i].state, file.state) &&
            lastSnapshots[i].id == file.state.id && lastSnapshots[i].scanned == file.state.size &&
            lastFiles[i].path == file.path) {
            snapshots.push_back(std::move(lastSnapshots[i]));
            continue;
        }
        snapshots.emplace_back();
        changed.push_back(file);
        changedAt.push_back(i);
    }
    unchangedSince = changed.empty() && files.size() == lastFiles.size();
    if (!changed.empty()) {
        std::vector<FileCache::Snapshot> read = cache.readAll(changed, lineParser());
        for (size_t j = 0; j < read.size(); ++j) {
            snapshots[changedAt[j]] = std::move(read[j]);
        }
    }
    lastFiles = std::move(files);
    lastSnapshots = std::move(snapshots);
    return lastSnapshots;
}

ClaudeProvider::State::Place ClaudeProvider::State::placeOf(const UsageKey& key) const {
    Place place;
    if (key.isEmpty()) {
        return place;
    }
    const size_t mask = table.size() - 1;
    for (place.slot = size_t(key.low()) & mask; table[place.slot] >= 0;
         place.slot = (place.slot + 1) & mask) {
        if (merged.at(table[place.slot]).key == key) {
            place.found = true;
            break;
        }
    }
    return place;
}

std::optional<ClaudeProvider::State::Place> ClaudeProvider::State::admit(const UsageEntry& entry,
                                                                         qint64 cutoff,
                                                                         qint64& earliest) const {
    const qint64 date = entry.date.toMSecsSinceEpoch();
    if (date < cutoff) {
        return std::nullopt;
    }
    earliest = std::min(earliest, date);
    return placeOf(entry.key);
}

// Room for `entries` keys at a load of at most two thirds, which linear probing handles well.
void ClaudeProvider::State::sizeTable(qsizetype entries) {
    size_t capacity = 16;
    while (capacity < size_t(entries) + size_t(entries) / 2) {
        capacity *= 2;
    }
    table.assign(capacity, -1);
}

// Every key in `merged` is distinct, so no key is compared.
void ClaudeProvider::State::reindex() {
    sizeTable(merged.size());
    const size_t mask = table.size() - 1;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        const UsageKey& key = merged.at(i).key;
        if (key.isEmpty()) {
            continue;
        }
        size_t slot = size_t(key.low()) & mask;
        while (table[slot] >= 0) {
            slot = (slot + 1) & mask;
        }
        table[slot] = qint32(i);
    }
}

void ClaudeProvider::State::rebuild(std::vector<Source> newSources,
                                    const std::vector<FileCache::Snapshot>& snapshots,
                                    qint64 cutoff) {
    qsizetype total = 0;
    for (const FileCache::Snapshot& snapshot : snapshots) {
        total += snapshot.entries.size();
    }
    // Rebuilt in the memory of the last list when nobody holds that any more, with room to
    // grow: a list that moves to fresh memory on every append costs a page fault per page.
    merged.clear();
    if (merged.capacity() < total) {
        merged.reserve(total + total / 4);
    }
    sizeTable(total);
    counts.clear();
    segmentEnds.clear();
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const FileCache::Snapshot& snapshot : snapshots) {
        for (const UsageEntry& entry : snapshot.entries) {
            const std::optional<Place> place = admit(entry, cutoff, earliest);
            if (!place || place->found) {
                continue;  // too old, or not the first appearance
            }
            if (!entry.key.isEmpty()) {
                table[place->slot] = qint32(merged.size());
            }
            merged.append(entry);
        }
        counts.push_back(snapshot.entries.size());
        segmentEnds.push_back(merged.size());
    }
    sources = std::move(newSources);
    cutoffMs = cutoff;
    sameUntilMs = earliest;
    valid = true;
}

// Merges only the entries added at the ends of files since the last merge, when that gives
// the list a full merge would: every new key is either new or already kept from the same or
// an earlier file. False (and nothing changed) otherwise.
bool ClaudeProvider::State::extend(std::vector<Source>& newSources,
                                   const std::vector<FileCache::Snapshot>& snapshots,
                                   qint64 cutoff) {
    if (!sameSet(cutoff) || newSources.size() != sources.size()) {
        return false;
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        if (newSources[i].path != sources[i].path || newSources[i].epoch != sources[i].epoch ||
            snapshots[i].entries.size() < counts[i]) {
            return false;
        }
    }
    struct Added {
        size_t source;
        qsizetype entry;
    };
    std::vector<Added> added;
    qint64 earliest = sameUntilMs;
    // Keys added in this round, so a key new to the list but met twice counts once.
    QHash<UsageKey, size_t> fresh;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QList<UsageEntry>& entries = snapshots[i].entries;
        for (qsizetype j = counts[i]; j < entries.size(); ++j) {
            const UsageEntry& entry = entries.at(j);
            const std::optional<Place> place = admit(entry, cutoff, earliest);
            if (!place) {
                continue;
            }
            if (place->found) {
                const auto owner = std::upper_bound(segmentEnds.begin(), segmentEnds.end(),
                                                    qsizetype(table[place->slot]));
                if (size_t(owner - segmentEnds.begin()) > i) {
                    return false;  // it would take the place of a later file's entry
                }
                continue;
            }
            if (!entry.key.isEmpty()) {
                if (fresh.contains(entry.key)) {
                    continue;
                }
                fresh.insert(entry.key, i);
            }
            added.push_back({i, j});
        }
    }

    // Insert from the last file back, so the earlier positions still hold.
    for (auto it = added.rbegin(); it != added.rend();) {
        const size_t source = it->source;
        auto first = it;
        while (first != added.rend() && first->source == source) {
            ++first;
        }
        const qsizetype at = segmentEnds[source];
        const auto count = qsizetype(first - it);
        merged.insert(at, count, UsageEntry{});
        qsizetype k = at;
        for (auto one = first.base(); one != it.base(); ++one, ++k) {
            merged[k] = snapshots[one->source].entries.at(one->entry);
        }
        for (size_t later = source; later < segmentEnds.size(); ++later) {
            segmentEnds[later] += count;
        }
        it = first;
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        counts[i] = snapshots[i].entries.size();
    }
    if (!added.empty()) {
        reindex();
    }
    sources = std::move(newSources);
    cutoffMs = cutoff;
    sameUntilMs = earliest;
    return true;
}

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

    const ReadStop::Reading reading;
    std::lock_guard lock(mutex_);
    State& state = *state_;
    if (!state.changes.update(roots, state.walked)) {
        state.walked.clear();
        LogFiles::Walk walk;
        for (const QString& root : roots) {
            std::vector<FileCache::File> found = LogFiles::find(root, "jsonl", walk);
            state.walked.insert(state.walked.end(), std::make_move_iterator(found.begin()),
                                std::make_move_iterator(found.end()));
        }
        state.changes.walked(roots, walk.folders, walk.links);
    }
    const qint64 cutoffMs = cutoff.toMSecsSinceEpoch();
    std::vector<FileCache::File> files;
    files.reserve(state.walked.size());
    for (const FileCache::File& file : state.walked) {
        // Not modified since the cut-off: nothing in it can be new enough, so not opened.
        if (!file.state.modifiedMs || *file.state.modifiedMs >= cutoffMs) {
            files.push_back(file);
        }
    }

    const std::vector<FileCache::Snapshot>& snapshots =
        state.snapshotsOf(std::move(files), *cache_);
    // Stopped partway: what was read is no count.
    if (ReadStop::stopped()) {
        return std::nullopt;
    }
    if (state.sameSet(cutoffMs) && state.unchangedSince) {
        return state.merged;
    }
    std::vector<State::Source> sources;
    sources.reserve(snapshots.size());
    for (size_t i = 0; i < snapshots.size(); ++i) {
        sources.push_back({state.lastFiles[i].path, snapshots[i].epoch, snapshots[i].offset});
    }
    if (state.sameSet(cutoffMs) && sources == state.sources) {
        return state.merged;
    }
    if (!state.extend(sources, snapshots, cutoffMs)) {
        state.rebuild(std::move(sources), snapshots, cutoffMs);
    }
    return state.merged;
}
