#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

enum class Disk {
    // A real file system with no room left: a small tmpfs, which only root may mount.
    fullFileSystem,
    // Anywhere: a limit on the size of the files this process writes makes the file system
    // refuse every byte, as a full one does.
    sizeLimit,
};

// A folder whose writes stop finishing once `fill()` is called. With `sizeLimit` the limit is
// the whole process's, so every write of the test fails until `release()`.
class FullFolder {
public:
    explicit FullFolder(Disk disk);
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    const char* skipReason() const { return skipReason_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    void fill();
    // Lifts the size limit; a full file system stays full.
    void release();

    // The names in the folder, hidden ones too, without the filler.
    QStringList names() const;

private:
    Disk disk_;
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
    const char* skipReason_ = nullptr;
};
