#pragma once

#include "readers/FileCache.h"

#include <QStringList>

#include <string>
#include <vector>

// Which logs below a set of folders changed since the last look, from the kernel's change
// notifications, so that a pass over thousands of unchanged logs need not look at each one.
// Only changes to the contents or times of logs already known are followed; anything else (a
// log or folder made, removed or renamed, a lost watch, a full queue) asks for a full walk.
// Logs reached through links, and folders on file systems whose changes may come from other
// machines (network shares and the like), are never trusted to notify: with those every pass
// walks. Not thread-safe: one user at a time.
class LogChanges {
public:
    LogChanges() = default;
    ~LogChanges();
    LogChanges(const LogChanges&) = delete;
    LogChanges& operator=(const LogChanges&) = delete;

    // After a full walk of `roots`, which went through `folders` and found links to logs when
    // `links`. A walk is trusted only from the second one in a row over the same watched
    // folders: the first sets the watches, and a change between its look at a file and the
    // watch on the file's folder would be missed.
    void walked(const QStringList& roots, const std::vector<std::string>& folders, bool links);

    // Brings the states in `files` (the logs of the last walk, in its order) up to date from
    // what was notified since the last call. False when a full walk is needed instead, and
    // then `files` may be partly updated.
    bool update(const QStringList& roots, std::vector<FileCache::File>& files);

private:
    void close();

    int fd_ = -1;
    QStringList roots_;
    std::vector<std::string> folders_;  // as walked
    std::vector<std::string> watched_;  // by watch descriptor
    bool trusted_ = false;
    bool broken_ = false;
};
