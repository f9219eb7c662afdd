/*
 * Keeps one inotify watch per walked folder and turns the queued events into fresh states for logs
 * already known. `update` drains the queue; when it returns false, the caller walks and reports to
 * `walked`, which either confirms the running watches or replaces them. `broken_` records anything
 * the events cannot account for and stays set until the watches are dropped, while `trusted_` says
 * that a walk has confirmed them.
 */
#include "readers/LogChanges.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr quint32 kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                            IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// The watch or the queue itself is gone or incomplete.
constexpr quint32 kLost = IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF;
// A log appeared, went or was renamed: the walk's list no longer holds.
constexpr quint32 kListChanged = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// File systems where every change is made by this machine's kernel, which then notifies.
bool notifiesEveryChange(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

bool isLog(const char* name) {
    const size_t length = std::strlen(name);
    // Strictly longer than the extension, so a file named just ".jsonl" does not count, as in the
    // walk.
    return length > 6 && std::memcmp(name + length - 6, ".jsonl", 6) == 0;
}

}  // namespace

LogChanges::~LogChanges() {
    close();
}

// Leaves `roots_` alone: with `fd_` at -1, both methods stop before comparing it.
void LogChanges::close() {
    if (fd_ >= 0) {
        ::close(fd_);  // drops every watch
    }
    fd_ = -1;
    watched_.clear();
    folders_.clear();
    trusted_ = false;
    broken_ = false;
}

void LogChanges::walked(const QStringList& roots, const std::vector<std::string>& folders,
                        bool links) {
    // Events that arrived during this walk stay queued, and the next `update` looks at those files
    // again. The folder comparison depends on order.
    if (fd_ >= 0 && !broken_ && !links && roots == roots_ && folders == folders_) {
        trusted_ = true;
        return;
    }
    close();
    if (links || !std::all_of(folders.begin(), folders.end(), notifiesEveryChange)) {
        return;
    }
    // Non-blocking, so that `update` can read until the queue is empty instead of waiting for a
    // change.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    for (const std::string& folder : folders) {
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
        if (wd < 0) {
            close();  // out of watches, or the folder went: walk every time
            return;
        }
        // Descriptors are small integers, so they index the list directly; unused slots stay
        // empty.
        if (size_t(wd) >= watched_.size()) {
            watched_.resize(size_t(wd) + 1);
        }
        watched_[size_t(wd)] = folder;
    }
    // Stored only once every watch is in place. `trusted_` is still false here, so `update` keeps
    // asking for a walk until the next one confirms these folders.
    roots_ = roots;
    folders_ = folders;
}

bool LogChanges::update(const QStringList& roots, std::vector<FileCache::File>& files) {
    if (fd_ < 0) {
        return false;
    }
    std::vector<std::string> changed;
    // Events are read in place, hence the alignment; the size leaves ample room for an event with
    // the longest file name.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            break;
        }
        if (got <= 0) {
            broken_ = true;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advances before any `continue` below; `len` covers the name and its padding, so
            // events differ in size.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // A queue overflow carries descriptor -1, so this check also protects the lookup in
            // `watched_`.
            if ((event->mask & kLost) != 0 || event->wd < 0 ||
                size_t(event->wd) >= watched_.size()) {
                broken_ = true;
                continue;
            }
            if (event->len == 0 || (event->mask & IN_ISDIR) != 0) {
                broken_ = true;  // the folder itself or a subfolder changed
                continue;
            }
            if (!isLog(event->name)) {
                continue;  // other files do not count
            }
            if ((event->mask & kListChanged) != 0) {
                broken_ = true;
                continue;
            }
            changed.push_back(watched_[size_t(event->wd)] + '/' + event->name);
        }
    }
    // Tested after draining, so that even an untrusted queue is emptied and does not fill up with
    // changes the coming walk sees anyway.
    if (broken_ || !trusted_ || roots != roots_) {
        return false;
    }
    // One write often gives several events (modified, then closed); each path is inspected once.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const std::string& path : changed) {
        const QString name = QFile::decodeName(path.c_str());
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const FileCache::File& f) { return f.path == name; });
        const FileCache::FileState state = FileCache::inspect(name);
        // Setting `broken_` makes the next `walked` rebuild the watches, so it takes a further
        // walk before updates are trusted again.
        if (file == files.end() || !state.id) {
            broken_ = true;  // not a log the walk kept, or gone since
            return false;
        }
        file->state = state;
    }
    return true;
}
