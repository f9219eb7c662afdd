/*
 * Makes a folder run out of room, either by filling a small tmpfs mounted on it or by limiting the
 * process's file size to zero. The constructor does the mounting and notes why it couldn't; a test
 * must look at `skipReason()` before `fill()`, which without the mount would write to the disk
 * below.
 */
#include "FullFolder.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFolder::FullFolder(Disk disk) : disk_(disk) {
    if (disk != Disk::fullFileSystem) {
        return;
    }
    if (::geteuid() != 0) {
        skipReason_ = "mounting a small file system needs root";
    } else if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                       "size=256k,mode=0755") != 0) {
        skipReason_ = "no tmpfs could be mounted here";
    } else {
        mounted_ = true;
    }
}

FullFolder::~FullFolder() {
    release();
    if (mounted_) {
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
}

void FullFolder::fill() {
    if (disk_ == Disk::sizeLimit) {
        // A write past the limit raises SIGXFSZ, which ends the process by default; ignored, the
        // write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Only the soft limit drops. The hard one stays, since a process without privileges could
        // not raise it again.
        const rlimit none{0, saved_.rlim_max};
        limited_ = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        return;
    }
    const QByteArray filler = QFile::encodeName(dir_.filePath("filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray block(4096, '\0');
    // A short write still counts as progress, so the loop ends only once not one more byte fits.
    while (fd >= 0 && ::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(fd);
}

void FullFolder::release() {
    if (limited_) {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
    }
}

QStringList FullFolder::names() const {
    QStringList list = QDir(dir_.path())
                           .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    list.removeAll(QStringLiteral("filler"));
    list.sort();
    return list;
}
