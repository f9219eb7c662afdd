#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

// A capped read of a regular file, for every file whose name may hold anything: those other
// programs keep in the home folder (logins, daemon notes, desktop entries), our own (settings,
// records, crash reports), the system's desktop entries and a file the user picked to import.
//
// Such a name may hold anything: a FIFO or a link to a device would block a plain read for good,
// and a huge file would fill the memory. So only what is a regular file is opened, without
// blocking, the decision is made again on what was opened (a swap after a look changes
// nothing), and it is read only up to a size cap.
namespace CappedFile {

// Caps for the kinds we read.
inline constexpr qint64 kLoginLimit = 1024 * 1024;        // credentials and auth files
inline constexpr qint64 kDaemonLimit = 64 * 1024;         // language-server daemon files
inline constexpr qint64 kEntryLimit = 1024 * 1024;        // desktop entries
inline constexpr qint64 kRecordLimit = 16 * 1024 * 1024;  // settings and records of our own,
                                                          // far above what we write

enum class Links {
    follow,     // a link to a regular file reads as that file (logins kept elsewhere and linked)
    followOwn,  // as follow, through links of the user's own only (see OwnLink): for the files
                // we keep ourselves
    refuse,     // only a regular file at the name itself is read
};

// The whole file, or nothing when it is missing, not a regular file, larger than `limit` or
// cannot be read; then errno says why in the system's words (EISDIR for a folder, EINVAL for
// anything else that is no regular file, EFBIG past the limit, EACCES for a link of another
// user's that is not followed). Blocks on the disk (never on what is no file): call it on a
// worker thread where a slow disk must not hold the caller up.
std::optional<QByteArray> read(const QString& path, qint64 limit, Links links = Links::follow);

// `read` on the threads kept for these reads, for callers on the main thread.
QFuture<std::optional<QByteArray>> readLater(const QString& path, qint64 limit);

}  // namespace CappedFile
