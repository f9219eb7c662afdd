#include "readers/LogFiles.h"

#include "readers/ReadPool.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Below this many subfolders, walking them on other threads costs more than it saves.
constexpr size_t kParallelFolders = 4;

struct Item {
    std::string name;
    bool folder = false;
    bool link = false;  // or of a kind the folder listing does not tell
};

struct Folder {
    int fd = -1;
    std::string path;
    std::vector<Item> items;
    size_t next = 0;
};

bool hasExtension(const char* name, size_t length, QByteArrayView extension) {
    const size_t size = static_cast<size_t>(extension.size());
    // A name that is only ".jsonl" is a hidden file without an extension.
    return length > size + 1 && name[length - size - 1] == '.' &&
           std::memcmp(name + length - size, extension.data(), size) == 0;
}

// Opens the folder and lists its subfolders and log-file names, sorted by name. Returns the
// open folder (kept for looking at its files), or -1 when it cannot be read or was walked
// already.
int list(int parentFd, const char* name, QByteArrayView extension,
         std::set<std::pair<dev_t, ino_t>>& seen, std::vector<Item>& items) {
    // Links to folders are not followed below the root, so a link loop cannot trap the walk.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentFd == AT_FDCWD ? 0 : O_NOFOLLOW);
    const int fd = ::openat(parentFd, name, flags);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
        ::close(fd);
        return -1;
    }
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        const ssize_t read = ::getdents64(fd, buffer, sizeof buffer);
        if (read <= 0) {
            break;  // the end, or an error partway: keep what was listed
        }
        for (ssize_t at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* entryName = entry->d_name;
            if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) {
                continue;
            }
            const size_t length = std::strlen(entryName);
            bool folder = entry->d_type == DT_DIR;
            bool link = entry->d_type == DT_LNK;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat item;
                const bool known = ::fstatat(fd, entryName, &item, AT_SYMLINK_NOFOLLOW) == 0;
                folder = known && S_ISDIR(item.st_mode);
                link = !known || S_ISLNK(item.st_mode);
            }
            if (folder || hasExtension(entryName, length, extension)) {
                items.push_back({std::string(entryName, length), folder, link});
            }
        }
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return fd;
}

// Walks everything below the open folder `top` (already listed into `items`) on this thread,
// looking at each log file; appends to `found` in walk order. Only the folders on the way down
// to the current one are open at any time, so a tree of thousands of folders needs a handful of
// descriptors and never runs into the process's limit.
void walk(Folder top, QByteArrayView extension, std::set<std::pair<dev_t, ino_t>>& seen,
          std::vector<FileCache::File>& found, LogFiles::Walk& through) {
    through.folders.push_back(top.path);
    std::vector<Folder> stack;
    stack.push_back(std::move(top));
    while (!stack.empty()) {
        Folder& folder = stack.back();
        if (folder.next == folder.items.size()) {
            ::close(folder.fd);
            stack.pop_back();
            continue;
        }
        const Item& item = folder.items[folder.next++];
        std::string path = folder.path + '/' + item.name;
        if (!item.folder) {
            through.links = through.links || item.link;
            // Links to files are followed; only plain files are logs.
            struct stat st;
            if (::fstatat(folder.fd, item.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
                found.push_back({QFile::decodeName(path.c_str()), FileCache::stateOf(st)});
            }
            continue;
        }
        Folder sub;
        sub.path = std::move(path);
        sub.fd = list(folder.fd, item.name.c_str(), extension, seen, sub.items);
        if (sub.fd >= 0) {
            through.folders.push_back(sub.path);
            stack.push_back(std::move(sub));  // `folder` and `item` are not used past this point
        }
    }
}

}  // namespace

namespace LogFiles {

std::vector<FileCache::File> find(const QString& root, QByteArrayView extension) {
    Walk ignored;
    return find(root, extension, ignored);
}

std::vector<FileCache::File> find(const QString& root, QByteArrayView extension, Walk& walked) {
    std::vector<FileCache::File> found;
    std::set<std::pair<dev_t, ino_t>> rootSeen;
    Folder top;
    top.path = QFile::encodeName(root).toStdString();
    top.fd = list(AT_FDCWD, top.path.c_str(), extension, rootSeen, top.items);
    if (top.fd < 0) {
        return found;
    }
    // Each subfolder of the root (a project, a year) is walked as one job; the parts are put
    // together in walk order afterwards. Files right in the root are few.
    std::vector<Folder> subfolders;
    for (const Item& item : top.items) {
        if (item.folder) {
            Folder sub;
            sub.path = top.path + '/' + item.name;
            subfolders.push_back(std::move(sub));
        }
    }
    walked.folders.push_back(top.path);
    std::vector<std::vector<FileCache::File>> parts(subfolders.size());
    std::vector<Walk> partWalks(subfolders.size());
    ReadPool::forEach(
        subfolders.size(), subfolders.size() < kParallelFolders ? 1 : 0, [&](size_t i) {
            // A folder met twice (a bind mount of an ancestor) is walked once.
            std::set<std::pair<dev_t, ino_t>> seen = rootSeen;
            const std::string& path = subfolders[i].path;
            const char* name = path.c_str() + top.path.size() + 1;
            subfolders[i].fd = list(top.fd, name, extension, seen, subfolders[i].items);
            if (subfolders[i].fd >= 0) {
                walk(std::move(subfolders[i]), extension, seen, parts[i], partWalks[i]);
            }
        });
    // Sized once: moving thousands of entries through a growing list costs more than the walk.
    size_t total = top.items.size();
    for (const std::vector<FileCache::File>& files : parts) {
        total += files.size();
    }
    found.reserve(total);
    size_t part = 0;
    for (const Item& item : top.items) {
        if (item.folder) {
            for (FileCache::File& file : parts[part++]) {
                found.push_back(std::move(file));
            }
            continue;
        }
        walked.links = walked.links || item.link;
        struct stat st;
        if (::fstatat(top.fd, item.name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
            found.push_back(
                {QFile::decodeName((top.path + '/' + item.name).c_str()), FileCache::stateOf(st)});
        }
    }
    ::close(top.fd);
    for (Walk& part : partWalks) {
        walked.links = walked.links || part.links;
        walked.folders.insert(walked.folders.end(), std::make_move_iterator(part.folders.begin()),
                              std::make_move_iterator(part.folders.end()));
    }
    return found;
}

}  // namespace LogFiles
