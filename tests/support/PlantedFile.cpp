/*
 * Plants a pipe, link or oversized file where a reader expects a plain file, and finds out whether
 * the reader opened what it must not. The constructor notes the pipe or device to watch in
 * `guarded_`. While the read runs, `waitWithoutOpening` polls this process's descriptors through
 * `opened`, and on a hit or a timeout calls `letGo` until the read ends. The reader must therefore
 * run in this process.
 */
#include "PlantedFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PlantedFile::PlantedFile(Planted kind, const QString& path, const QByteArray& content,
                         qint64 limit) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
        case Planted::pipe:
        case Planted::linkToPipe: {
            const QByteArray pipe =
                kind == Planted::pipe ? name : QFile::encodeName(elsewhere_.filePath("pipe"));
            if (::mkfifo(pipe.constData(), 0600) != 0 ||
                (kind == Planted::linkToPipe && ::symlink(pipe.constData(), name.constData()))) {
                qFatal("could not plant a pipe at %s", name.constData());
            }
            // This is the pipe itself even when a link was planted, as the check compares the file
            // reached, not the name used.
            guarded_ = pipe;
            // Opening a pipe for reading and writing never waits on Linux.
            writer_ = ::open(pipe.constData(), O_RDWR | O_CLOEXEC);
            break;
        }
        case Planted::linkToZero:
            if (::symlink("/dev/zero", name.constData()) != 0) {
                qFatal("could not plant a link at %s", name.constData());
            }
            guarded_ = "/dev/zero";
            break;
        case Planted::oversized: {
            QFile file(path);
            // With a limit of 100 and 40 bytes of content, 61 line feeds follow and the file has
            // 101 bytes. The content must not be longer than that.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
                file.write(QByteArray(qsizetype(limit + 1 - content.size()), '\n')) < 0) {
                qFatal("could not plant %s", name.constData());
            }
            break;
        }
        case Planted::othersLink: {
            // Nothing is planted in this case, so a test must look at `skipReason()` before it
            // reads.
            if (::geteuid() != 0) {
                skipReason_ = "giving a link to another user needs root";
                return;
            }
            const QString mine = elsewhere_.filePath("mine");
            QFile file(mine);
            // `lchown` changes the link and not its target, so the file behind it keeps its owner.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
                !QFile::link(mine, path) || ::lchown(name.constData(), 65534, 65534) != 0) {
                qFatal("could not plant another's link at %s", name.constData());
            }
            break;
        }
    }
}

PlantedFile::~PlantedFile() {
    if (writer_ >= 0) {
        ::close(writer_);
    }
}

bool PlantedFile::opened() const {
    struct stat guarded;
    // Only pipes and /dev/zero are guarded; for the other kinds the name is empty and no read
    // counts as an opening.
    if (guarded_.isEmpty() || ::stat(guarded_.constData(), &guarded) != 0) {
        return false;
    }
    // QDir leaves pipes and devices out of a listing unless `System` is set.
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : descriptors) {
        const int fd = entry.toInt();
        struct stat st;
        // Device and inode together identify a file, so a descriptor opened through a link is
        // found too.
        if (fd != writer_ && ::fstat(fd, &st) == 0 && st.st_dev == guarded.st_dev &&
            st.st_ino == guarded.st_ino) {
            return true;
        }
    }
    return false;
}

void PlantedFile::letGo() {
    // With no writer left a pipe's reader reads its end, and one that waits to open it is let
    // through by a writer that comes and goes; /dev/null ends any read.
    if (writer_ >= 0) {
        ::close(writer_);
        writer_ = -1;
    }
    // Without O_NONBLOCK this open would itself wait for a reader; with it, a pipe nobody reads
    // makes it fail at once.
    if (const int passing = ::open(guarded_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        passing >= 0) {
        ::close(passing);
    }
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct stat guarded;
    if (null < 0 || ::stat(guarded_.constData(), &guarded) != 0) {
        return;
    }
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : descriptors) {
        const int fd = entry.toInt();
        struct stat st;
        // `dup3` replaces the file behind the reader's descriptor but keeps its number, so the
        // reader's next read finds the end and its own close still works.
        if (fd != null && ::fstat(fd, &st) == 0 && st.st_dev == guarded.st_dev &&
            st.st_ino == guarded.st_ino) {
            ::dup3(null, fd, O_CLOEXEC);
        }
    }
    ::close(null);
}

bool PlantedFile::waitWithoutOpening(const std::function<bool()>& done) {
    // A read that does not open either ends at once; one that does is seen as soon as it has.
    if (QTest::qWaitFor([&] { return done() || opened(); }, 60000) && !opened()) {
        return true;
    }
    // It may open again after it was let go: each round lets it go again.
    for (int round = 0; round < 60; ++round) {
        letGo();
        if (QTest::qWaitFor(done, 1000)) {
            return false;
        }
    }
    // After 60 rounds of up to a second each the program stops, because a caller that joins the
    // reader's thread would hang for good.
    qFatal("a reader of %s could not be let go", guarded_.constData());
    return false;
}

bool PlantedFile::readWithoutOpening(const std::function<void()>& read) {
    // Atomic because the reader's thread sets it while this one polls it.
    std::atomic<bool> finished{false};
    std::thread reader([&] {
        read();
        finished = true;
    });
    const bool clean = waitWithoutOpening([&] { return finished.load(); });
    // Joining comes after the wait, which frees a stuck read first; the other way round it might
    // never return.
    reader.join();
    return clean;
}
