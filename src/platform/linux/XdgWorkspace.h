#pragma once

#include "platform/Workspace.h"

// The desktop as Linux gives it: the browser through the desktop's URL handler, applications
// as desktop entries in the XDG application folders or as executables, processes from /proc.
class XdgWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override;
    // Runs xdg-open itself, so its verdict is heard: it exits with an error when it finds no
    // browser. Without xdg-open, as openUrl().
    bool openUrlAndWatch(const QUrl& url, std::function<void()> noBrowser) override;
    std::optional<QString> locate(const QString& entry) const override;
    // Linux has no general way to start an application with its window hidden; a background
    // launch is a plain detached start that is not handed an activation token, so desktops
    // that guard focus don't bring its window forward.
    void launch(const QString& location, bool activate) override;
    QStringList runningPrograms() const override;

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default /usr/local/share and
    // /usr/share) followed by /applications.
    static QStringList applicationFolders();
};
