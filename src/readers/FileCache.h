#pragma once

#include "model/UsageEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct stat;

// Reads a tool's append-only session logs (one JSON record per line) incrementally: each call
// reads only the bytes added since the previous one and parses only complete lines, and the
// entries of every file seen are kept for the life of the process. A file replaced under the
// same name (another device and inode) or cut shorter is read again from the start.
//
// Each tool keeps one instance with its own line parser. Calls may come from several threads
// at once; the lock guards only the table, and reading and parsing run outside it. Two
// overlapping reads of one file may both parse the same new lines; the later store wins and
// entries are never doubled, because each read extends its own copy.
class FileCache {
public:
    // The identity of the file object itself, not of its name.
    struct FileId {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const FileId&, const FileId&) = default;
    };

    // What one look at the file system says about a file. A size that cannot be read is 0, and
    // an identity or modification time that cannot be read is absent.
    struct FileState {
        quint64 size = 0;
        std::optional<FileId> id;
        std::optional<qint64> modifiedMs;  // milliseconds since 1970 UTC
    };
    static FileState inspect(const QString& path);
    // The same, from what stat() or fstat() already returned.
    static FileState stateOf(const struct stat& st);

    struct LineParser {
        // Only lines holding these bytes reach `parse`: the parser promises to return nothing
        // for every other line, which lets the cache skip the rest without splitting it into
        // lines. Empty: every non-blank line is parsed.
        QByteArray marker;
        // One line, without its line feed and valid UTF-8 unless `checksUtf8`, to an entry or
        // nothing. Runs outside the lock, possibly on several threads at once.
        std::function<std::optional<UsageEntry>(QByteArrayView line)> parse;
        // `parse` itself gives nothing for a line that is not valid UTF-8, so the cache need not
        // check each line before handing it over.
        bool checksUtf8 = false;
    };

    // What the cache holds for one file.
    struct Snapshot {
        std::optional<FileId> id;
        // Changes whenever the file is read again from the start (never 0 once read): two
        // snapshots of one file with the same epoch hold entries one of which extends the other.
        quint64 epoch = 0;
        // Bytes consumed from the start of the file: 0, or just after a line feed.
        quint64 offset = 0;
        // What `parse` returned for the complete lines in the first `offset` bytes, in order.
        // Lines that are not valid UTF-8, and lines longer than kMaxLineBytes, add nothing.
        QList<UsageEntry> entries;
        // Bytes looked at (at least `offset`): the unfinished last line is not read again until
        // the file grows, and then only its new bytes unless it holds the marker.
        quint64 scanned = 0;
        bool tailWanted = false;
    };

    // Lines longer than this are skipped rather than held in memory; no session line with a
    // usage record comes near it.
    static constexpr qint64 kMaxLineBytes = 16 * 1024 * 1024;

    // The entries of all complete lines of the file as far as read, in file order. Never fails:
    // a file that cannot be inspected, opened or read gives what is kept so far (nothing after
    // a replacement or truncation) and the kept state stays as it was.
    QList<UsageEntry> entries(const QString& path, const LineParser& parser);

    // As `entries`, with the state the caller just read from the file system (so a walk over a
    // folder needs one look per file), and with the identity and offset reached.
    Snapshot read(const QString& path, const FileState& state, const LineParser& parser);

    // The kept snapshot when `state` shows nothing new, without opening the file.
    std::optional<Snapshot> current(const QString& path, const FileState& state) const;

    struct File {
        QString path;
        FileState state;
    };
    // `read` for many files, in the given order. Files with something new are read in parallel
    // on up to `threads` threads (0: one per core); large reads are started first.
    std::vector<Snapshot> readAll(const std::vector<File>& files, const LineParser& parser,
                                  int threads = 0);

private:
    mutable std::mutex mutex_;
    QHash<QString, Snapshot> items_;
};
