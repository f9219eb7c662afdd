#pragma once

#include "platform/FolderWatcher.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <set>
#include <utility>

class QSocketNotifier;

// FolderWatcher on inotify. inotify watches single folders, so every folder of each tree gets
// a watch of its own, and a folder that appears (made or moved in) is watched as soon as its
// creation is reported, together with whatever was made inside it meanwhile. Links to folders
// are not followed below the watched folders, so a link loop cannot make the walk endless;
// folders that cannot be read are left out. When the system's watch limit is reached, the
// folders watched so far stay watched.
class InotifyFolderWatcher final : public QObject, public FolderWatcher {
    Q_OBJECT

public:
    InotifyFolderWatcher();
    ~InotifyFolderWatcher() override;

    bool start(const QStringList& folders, std::function<void()> onActivity) override;

    // How many folders are watched now.
    int watchedFolders() const { return int(paths_.size()); }

private:
    void readEvents();
    // Watches `path` and every folder below it. `followLink`: only for the roots.
    void watchTree(const QByteArray& path, bool followLink);
    int addWatch(const QByteArray& path, bool followLink);

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onActivity_;
    QList<QByteArray> roots_;
    QHash<int, QByteArray> paths_;  // watch descriptor to folder path
    bool full_ = false;             // the system's watch limit was reached
};
