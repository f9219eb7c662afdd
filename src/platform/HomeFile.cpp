#include "platform/HomeFile.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HomeFile {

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

}  // namespace

std::optional<QByteArray> read(const QString& path, qint64 limit, Links links) {
    const QByteArray name = QFile::encodeName(path);
    const bool follow = links == Links::follow;
    struct stat st;
    // Opening some devices does something by itself (a tape rewinds, a modem hangs up): what
    // is not a regular file is not even opened.
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0 ||
        !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const int fd = ::open(name.constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<QByteArray> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray data;
        // One byte more than the file had tells a file that grew since fstat; it is read on up
        // to one byte past the cap.
        const qint64 expected = std::max<qint64>(st.st_size, 4096);
        data.resize(qsizetype(std::min(expected, limit)) + 1);
        qint64 done = 0;
        bool failed = false;
        for (;;) {
            if (done == data.size()) {
                if (done > limit) {
                    break;
                }
                data.resize(qsizetype(std::min<qint64>(limit + 1, done * 2)));
            }
            const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) {
                break;
            }
            done += n;
        }
        if (!failed && done <= limit) {
            data.resize(qsizetype(done));
            data.squeeze();
            result = std::move(data);
        }
    }
    ::close(fd);
    return result;
}

QFuture<std::optional<QByteArray>> readLater(const QString& path, qint64 limit) {
    return QtConcurrent::run(&pool(), [path, limit] { return read(path, limit); });
}

}  // namespace HomeFile
