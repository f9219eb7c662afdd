#include "readers/LogFiles.h"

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

struct Item {
    std::string name;
    bool folder = false;
};

struct Folder {
    std::string path;
    std::vector<Item> items;
    size_t next = 0;
};

bool hasExtension(const std::string& name, QByteArrayView extension) {
    const size_t size = static_cast<size_t>(extension.size());
    // A name that is only ".jsonl" is a hidden file without an extension.
    return name.size() > size + 1 && name[name.size() - size - 1] == '.' &&
           std::memcmp(name.data() + name.size() - size, extension.data(), size) == 0;
}

// The folder's items sorted by name, with files that can't be logs left out; false when the
// folder cannot be read or was walked already.
bool list(const std::string& path, QByteArrayView extension,
          std::set<std::pair<dev_t, ino_t>>& seen, std::vector<Item>& items) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        return false;
    }
    struct stat st;
    if (::fstat(::dirfd(dir), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) {
        ::closedir(dir);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat item;
            folder = ::fstatat(::dirfd(dir), name, &item, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISDIR(item.st_mode);
        }
        std::string text(name);
        if (folder || hasExtension(text, extension)) {
            items.push_back({std::move(text), folder});
        }
    }
    ::closedir(dir);
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return true;
}

}  // namespace

namespace LogFiles {

std::vector<FileCache::File> find(const QString& root, QByteArrayView extension) {
    std::vector<FileCache::File> found;
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<Folder> stack;
    Folder top{QFile::encodeName(root).toStdString(), {}, 0};
    if (!list(top.path, extension, seen, top.items)) {
        return found;
    }
    stack.push_back(std::move(top));
    while (!stack.empty()) {
        Folder& folder = stack.back();
        if (folder.next == folder.items.size()) {
            stack.pop_back();
            continue;
        }
        const Item& item = folder.items[folder.next++];
        std::string path = folder.path + '/' + item.name;
        if (item.folder) {
            Folder sub{std::move(path), {}, 0};
            if (list(sub.path, extension, seen, sub.items)) {
                stack.push_back(std::move(sub));  // `folder` is not used past this point
            }
            continue;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        FileCache::FileState state;
        state.size = st.st_size > 0 ? static_cast<quint64>(st.st_size) : 0;
        state.id =
            FileCache::FileId{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
        state.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        found.push_back({QFile::decodeName(QByteArray::fromStdString(path)), state});
    }
    return found;
}

}  // namespace LogFiles
