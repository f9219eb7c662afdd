#include "platform/linux/InotifyFolderWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Changes to the files and to the folder's list of names. Opening, reading and closing a file
// without writing are not changes: the token count itself reads these files. A folder's own
// removal is reported by its parent; that of a watched root is not a change of its contents.
constexpr uint32_t kChanges =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;

}  // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::create() {
    return std::make_unique<InotifyFolderWatcher>();
}

InotifyFolderWatcher::InotifyFolderWatcher() = default;

InotifyFolderWatcher::~InotifyFolderWatcher() {
    delete notifier_;
    if (fd_ >= 0) {
        ::close(fd_);  // drops every watch
    }
}

bool InotifyFolderWatcher::start(const QStringList& folders, std::function<void()> onActivity) {
    if (fd_ >= 0) {
        return !paths_.isEmpty();
    }
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    onActivity_ = std::move(onActivity);
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder);
        roots_.append(path);
        watchTree(path, true);
    }
    if (paths_.isEmpty()) {
        return false;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyFolderWatcher::readEvents);
    return true;
}

int InotifyFolderWatcher::addWatch(const QByteArray& path, bool followLink) {
    if (full_) {
        return -1;
    }
    const uint32_t mask = kChanges | IN_ONLYDIR | (followLink ? 0 : IN_DONT_FOLLOW);
    const int wd = ::inotify_add_watch(fd_, path.constData(), mask);
    if (wd < 0) {
        if (errno == ENOSPC) {
            full_ = true;
        }
        return -1;
    }
    // The same folder reached again (moved, or a second root inside the first) keeps one
    // watch; its path is the latest one.
    paths_.insert(wd, path);
    return wd;
}

void InotifyFolderWatcher::watchTree(const QByteArray& root, bool followLink) {
    // Watch first, then list: a folder made in between is reported by the watch.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<std::pair<QByteArray, bool>> pending{{root, followLink}};
    while (!pending.empty() && !full_) {
        const auto [path, follow] = pending.back();
        pending.pop_back();
        if (addWatch(path, follow) < 0) {
            continue;
        }
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
        const int dirFd = ::open(path.constData(), flags);
        if (dirFd < 0) {
            continue;  // unreadable: watched, but what is below it is not
        }
        struct stat st;
        if (::fstat(dirFd, &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
            ::close(dirFd);
            continue;
        }
        DIR* dir = ::fdopendir(dirFd);
        if (!dir) {
            ::close(dirFd);
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
                continue;
            }
            bool folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat item;
                folder = ::fstatat(dirFd, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(item.st_mode);
            }
            if (folder) {
                pending.emplace_back(path + '/' + entry->d_name, false);
            }
        }
        ::closedir(dir);
    }
}

void InotifyFolderWatcher::readEvents() {
    alignas(inotify_event) char buffer[64 * 1024];
    bool changed = false;
    bool overflowed = false;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) {
            break;  // EAGAIN: all read
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                paths_.remove(event->wd);  // the folder is gone or was unmounted
                continue;
            }
            changed = true;
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                event->len > 0) {
                const auto it = paths_.constFind(event->wd);
                if (it != paths_.constEnd()) {
                    watchTree(*it + '/' + event->name, false);
                }
            }
        }
    }
    if (overflowed) {
        // Events were lost, folder creations perhaps among them: look at everything again.
        // Folders already watched keep their watch.
        for (const QByteArray& root : roots_) {
            watchTree(root, true);
        }
        changed = true;
    }
    if (changed && onActivity_) {
        onActivity_();
    }
}
