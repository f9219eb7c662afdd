#include "platform/OwnLink.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnLink {

namespace {

// As many links as the kernel follows for one name.
constexpr int kMaxLinks = 40;

}  // namespace

std::optional<QByteArray> follow(const QByteArray& name) {
    QByteArray current = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        if (st.st_uid != ::geteuid()) {
            errno = EACCES;
            return std::nullopt;
        }
        // One byte more than the link holds tells a link that changed meanwhile.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            return std::nullopt;
        }
        if (length >= target.size()) {
            errno = EAGAIN;
            return std::nullopt;
        }
        target.truncate(qsizetype(length));
        current =
            target.startsWith('/') ? target : current.left(current.lastIndexOf('/') + 1) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

}  // namespace OwnLink
