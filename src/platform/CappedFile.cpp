#include "platform/CappedFile.h"

#include "platform/OwnLink.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CappedFile {

namespace {

QThreadPool& pool() {
    // Apart from the global pool, so that slow disks here never hold up other work.
    static QThreadPool* const made = [] {
        auto* threads = new QThreadPool;  // never destroyed: idle threads end with the process
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *made;
}

// What stands at a name that is no regular file, as errno tells it.
int kindError(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// The rest of the open file `fd`, which had `size` bytes when it was looked at, or nothing when it
// cannot be read or holds more than `limit`.
std::optional<QByteArray> readUpTo(int fd, qint64 size, qint64 limit) {
    QByteArray data;
    // One byte more than the file had tells a file that grew since fstat; it is read on up to
    // one byte past the cap.
    const qint64 expected = std::max<qint64>(size, 4096);
    data.resize(qsizetype(std::min(expected, limit)) + 1);
    qint64 done = 0;
    for (;;) {
        if (done == data.size()) {
            if (done > limit) {
                errno = EFBIG;
                return std::nullopt;
            }
            data.resize(qsizetype(std::min<qint64>(limit + 1, done * 2)));
        }
        const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    data.resize(qsizetype(done));
    data.squeeze();
    return data;
}

}  // namespace

std::optional<QByteArray> read(const QString& path, qint64 limit, Links links) {
    QByteArray name = QFile::encodeName(path);
    if (links == Links::followOwn) {
        // From here on the name is no link: one put there meanwhile is refused on opening.
        const std::optional<QByteArray> end = OwnLink::follow(name);
        if (!end) {
            return std::nullopt;
        }
        name = *end;
    }
    const bool follow = links == Links::follow;
    struct stat st;
    // Opening some devices does something by itself (a tape rewinds, a modem hangs up): what
    // is not a regular file is not even opened.
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = kindError(st);
        return std::nullopt;
    }
    const int fd = ::open(name.constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<QByteArray> result;
    if (::fstat(fd, &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = kindError(st);
        } else if (st.st_size > limit) {
            errno = EFBIG;
        } else {
            result = readUpTo(fd, st.st_size, limit);
        }
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

QFuture<std::optional<QByteArray>> readLater(const QString& path, qint64 limit) {
    return QtConcurrent::run(&pool(), [path, limit] { return read(path, limit); });
}

}  // namespace CappedFile
