#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The desktop around the application: the default browser, installed applications and the
// programs running in the user's session. The Linux backend is XdgWorkspace; tests use a fake.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the address in the user's default browser. False when no browser could be started
    // (no URL handler installed, or it refused).
    virtual bool openUrl(const QUrl& url) = 0;
    // The same for a page the user must act on (a sign-in): the desktop's opener may start and
    // only then find that there is no browser. `noBrowser` runs on the main thread, at most once,
    // when it says so. A desktop that can't tell never runs it.
    virtual bool openUrlAndWatch(const QUrl& url, std::function<void()> noBrowser) {
        (void)noBrowser;
        return openUrl(url);
    }

    // Where an application entry is installed, or nothing. An entry is either a desktop entry id
    // ("name.desktop", looked up in the XDG application folders) or the path of an executable
    // ("~/" stands for the home folder).
    virtual std::optional<QString> locate(const QString& entry) const = 0;

    // Starts the application found by `locate`. With `activate` false it is started in the
    // background: not brought forward, and without a window where the desktop allows it.
    // The launch is not awaited and its failure goes unnoticed.
    virtual void launch(const QString& location, bool activate) = 0;

    // The programs running in the user's session: for each process its executable path and the
    // first word of its command line (either may be missing, so a process may give one entry).
    virtual QStringList runningPrograms() const = 0;
};
