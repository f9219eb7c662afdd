#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

// A small file system of our own mounted on a folder, which can then be made read-only. Only
// root may mount.
class ReadOnlyMount {
public:
    ReadOnlyMount() = default;
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    ~ReadOnlyMount() {
        if (!path_.isEmpty()) {
            ::umount2(path_.constData(), MNT_DETACH);
        }
    }

    // Why it can't be done here; nothing once mounted.
    const char* mountOn(const QString& folder, const char* options = "size=64k,mode=0755") {
        if (::geteuid() != 0) {
            return "mounting a file system needs root";
        }
        const QByteArray path = QFile::encodeName(folder);
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, options) != 0) {
            return "no tmpfs could be mounted here";
        }
        path_ = path;
        return nullptr;
    }
    bool makeReadOnly() {
        return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
};
