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

// Below this many files, looking at them on other threads costs more than it saves.
constexpr size_t kParallelFiles = 256;
constexpr size_t kFilesPerJob = 64;

struct Item {
    std::string name;
    bool folder = false;
};

struct Folder {
    int fd = -1;
    std::string path;
    std::vector<Item> items;
    size_t next = 0;
};

// A log file met in the walk, not yet looked at.
struct Candidate {
    int folderFd;
    std::string path;
    size_t nameOffset;  // where the name starts in `path`
};

bool hasExtension(const char* name, size_t length, QByteArrayView extension) {
    const size_t size = static_cast<size_t>(extension.size());
    // A name that is only ".jsonl" is a hidden file without an extension.
    return length > size + 1 && name[length - size - 1] == '.' &&
           std::memcmp(name + length - size, extension.data(), size) == 0;
}

FileCache::FileState stateOf(const struct stat& st) {
    FileCache::FileState state;
    state.size = st.st_size > 0 ? static_cast<quint64>(st.st_size) : 0;
    state.id = FileCache::FileId{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
    state.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return state;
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
            if (entry->d_type == DT_UNKNOWN) {
                struct stat item;
                folder = ::fstatat(fd, entryName, &item, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(item.st_mode);
            }
            if (folder || hasExtension(entryName, length, extension)) {
                items.push_back({std::string(entryName, length), folder});
            }
        }
    }
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return fd;
}

}  // namespace

namespace LogFiles {

std::vector<FileCache::File> find(const QString& root, QByteArrayView extension) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<int> opened;
    std::vector<Candidate> candidates;
    std::vector<Folder> stack;

    Folder top;
    top.path = QFile::encodeName(root).toStdString();
    top.fd = list(AT_FDCWD, top.path.c_str(), extension, seen, top.items);
    if (top.fd >= 0) {
        opened.push_back(top.fd);
        stack.push_back(std::move(top));
    }
    while (!stack.empty()) {
        Folder& folder = stack.back();
        if (folder.next == folder.items.size()) {
            stack.pop_back();
            continue;
        }
        const Item& item = folder.items[folder.next++];
        std::string path = folder.path + '/' + item.name;
        if (!item.folder) {
            const size_t nameOffset = path.size() - item.name.size();
            candidates.push_back({folder.fd, std::move(path), nameOffset});
            continue;
        }
        Folder sub;
        sub.path = std::move(path);
        sub.fd = list(folder.fd, item.name.c_str(), extension, seen, sub.items);
        if (sub.fd >= 0) {
            opened.push_back(sub.fd);
            stack.push_back(std::move(sub));  // `folder` and `item` are not used past this point
        }
    }

    // One look at each file, relative to its open folder; many files are looked at in
    // parallel. Links to files are followed; only plain files are logs.
    std::vector<std::optional<FileCache::FileState>> states(candidates.size());
    const size_t jobs = (candidates.size() + kFilesPerJob - 1) / kFilesPerJob;
    ReadPool::forEach(jobs, candidates.size() < kParallelFiles ? 1 : 0, [&](size_t job) {
        const size_t end = std::min(candidates.size(), (job + 1) * kFilesPerJob);
        for (size_t i = job * kFilesPerJob; i < end; ++i) {
            const Candidate& candidate = candidates[i];
            struct stat st;
            if (::fstatat(candidate.folderFd, candidate.path.c_str() + candidate.nameOffset, &st,
                          0) == 0 &&
                S_ISREG(st.st_mode)) {
                states[i] = stateOf(st);
            }
        }
    });
    for (const int fd : opened) {
        ::close(fd);
    }

    std::vector<FileCache::File> found;
    found.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (states[i]) {
            found.push_back(
                {QFile::decodeName(QByteArray::fromStdString(candidates[i].path)), *states[i]});
        }
    }
    return found;
}

}  // namespace LogFiles
