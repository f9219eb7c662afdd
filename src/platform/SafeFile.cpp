#include "platform/SafeFile.h"

#include "platform/OwnLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// The paths whose last write failed, so that a disk that stays full logs one line per file
// instead of one per change.
struct FailingPaths {
    QMutex mutex;
    QSet<QString> paths;
};

FailingPaths& failing() {
    static FailingPaths known;
    return known;
}

QString failed(const QString& path, int error) {
    const QString reason = qt_error_string(error);
    FailingPaths& known = failing();
    const QMutexLocker lock(&known.mutex);
    if (!known.paths.contains(path)) {
        known.paths.insert(path);
        qWarning("Could not write %s: %s; it keeps its previous content", qUtf8Printable(path),
                 qUtf8Printable(reason));
    }
    // For callers whose advice depends on the kind of failure (a full disk wants room, not
    // permissions).
    errno = error;
    return reason;
}

void succeeded(const QString& path) {
    FailingPaths& known = failing();
    const QMutexLocker lock(&known.mutex);
    known.paths.remove(path);
}

bool writeAll(int fd, const QByteArray& content) {
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += n;
    }
    return true;
}

// The name of our temporaries beside `target` begins so: ".<name>.new-".
QByteArray temporaryPrefix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ".new-";
}

// A new file of that mode beside `target`, under a name no one else uses, locked for as long
// as it is open: the lock tells it from a temporary whose writer died (see removeLeftovers). On
// a file system without locks it goes unlocked, and there no leftover is ever removed.
int createBeside(const QByteArray& target, mode_t mode, QByteArray& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryPrefix(target) +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Between the creation and the lock another process may take the new file for a
        // leftover and remove it: then that process holds the lock, or the name is no longer
        // this file, and another is made.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat opened;
        struct stat named;
        if (!taken && ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporaries a writer of `target` left when it was killed (a crash, the
// out-of-memory killer, a power cut): complete copies of what the file held, which would pile
// up. Only regular files of ours that no living writer holds locked are removed.
void removeLeftovers(const QByteArray& target) {
    const QByteArray prefix = temporaryPrefix(target);
    const qsizetype slash = prefix.lastIndexOf('/');
    const QByteArray folder = prefix.left(slash + 1);
    // Compared as they are, not as a name filter: a file name may hold "*" or "[".
    const QStringList entries =
        QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QByteArray name = folder + QFile::encodeName(entry);
        if (!name.startsWith(prefix) || name.size() == prefix.size()) {
            continue;
        }
        const int fd =
            ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(name.constData());
        }
        ::close(fd);
    }
}

// True once per run for each target: its first write clears the leftovers beside it.
bool firstWriteTo(const QByteArray& target) {
    static QMutex mutex;
    static QSet<QByteArray> written;
    const QMutexLocker lock(&mutex);
    if (written.contains(target)) {
        return false;
    }
    written.insert(target);
    return true;
}

// Where a write to `path` lands: with `writeOwnTarget`, the file a link of the user's own at
// `path` leads to when that is a regular file of the user's own (so a linked file stays
// linked); otherwise `path` itself, whatever stands there.
QByteArray destination(const QString& path, Links links) {
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat st;
    if (links != Links::writeOwnTarget || ::lstat(name.constData(), &st) != 0 ||
        !S_ISLNK(st.st_mode)) {
        return name;
    }
    const std::optional<QByteArray> end = OwnLink::follow(name);
    if (!end) {
        return name;
    }
    char* resolved = ::realpath(end->constData(), nullptr);
    if (!resolved) {
        return name;
    }
    const QByteArray target(resolved);
    std::free(resolved);
    if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return name;
    }
    return target;
}

void syncFolderOf(const QByteArray& target) {
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<QString> replace(const QString& path, const QByteArray& content, Access access,
                               Links links) {
    const QByteArray target = destination(path, links);
    if (firstWriteTo(target)) {
        removeLeftovers(target);
    }
    QByteArray temporary;
    const int fd = createBeside(target, access == Access::owner ? 0600 : 0666, temporary);
    if (fd < 0) {
        return failed(path, errno);
    }
    // fsync reports what a buffered write held back (a disk that filled meanwhile); close can
    // report it too on network file systems.
    if (!writeAll(fd, content) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(path, error);
    }
    if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(path, error);
    }
    // The new name must survive a power cut as well as the new content.
    syncFolderOf(target);
    succeeded(path);
    return std::nullopt;
}

bool makeFolder(const QString& path, Access access) {
    const mode_t mode = access == Access::owner ? 0700 : 0777;
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QByteArray current;
    struct stat st;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += '/' + QFile::encodeName(part);
        if (::stat(current.constData(), &st) == 0) {
            continue;
        }
        if (errno != ENOENT || (::mkdir(current.constData(), mode) != 0 && errno != EEXIST)) {
            return false;
        }
    }
    if (current.isEmpty() || ::lstat(current.constData(), &st) != 0) {
        return QFileInfo(absolute).isDir();
    }
    if (S_ISLNK(st.st_mode)) {
        return QFileInfo(absolute).isDir();
    }
    if (!S_ISDIR(st.st_mode)) {
        return false;
    }
    if (access == Access::owner && (st.st_mode & 07777) != 0700 && st.st_uid == ::geteuid()) {
        ::chmod(current.constData(), 0700);
    }
    return true;
}

}  // namespace SafeFile
