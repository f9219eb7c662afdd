#pragma once

#include <QStringList>

#include <functional>
#include <memory>

// Tells when something changes in a set of folder trees. It reports only that something
// happened, not what: callers that need to know look for themselves.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;

    // Watches each folder and everything below it, subfolders made later included, for files
    // being created, written, renamed or removed (reading them is not a change). `onActivity`
    // runs on the thread that made the watcher, once for each batch of changes the system
    // hands over. Returns false when none of the folders could be watched. Called once.
    virtual bool start(const QStringList& folders, std::function<void()> onActivity) = 0;

    // The watcher of this platform.
    static std::unique_ptr<FolderWatcher> create();
};
