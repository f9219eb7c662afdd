#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Defaults;
class Workspace;

// Antigravity, Google's desktop application, outside this system: opening it (or its download
// page when it is not installed) and starting it in the background when the user wants it kept
// running, so the local reader finds its language server.
//
// Where it is installed is a list of candidates tried in order, the setting
// "antigravityCandidates" (a list of texts in the standard suite): desktop entry ids
// ("antigravity.desktop") or executable paths. Without the setting the usual places of the
// Antigravity and Antigravity IDE packages are tried.
class AntigravityLauncher {
public:
    static inline const QString kCandidatesKey = QStringLiteral("antigravityCandidates");
    static inline const QString kKeepRunningKey = QStringLiteral("keepAntigravityRunning");

    // `defaults` is the standard suite (settings and service addresses).
    AntigravityLauncher(Workspace& workspace, const Defaults& defaults, bool simulateFreshInstall);

    static QStringList defaultCandidates();
    QStringList candidates() const;

    // Where the first installed candidate is, or nothing.
    std::optional<QString> installedLocation() const;

    // A running process counts as Antigravity when the file name of its executable or command
    // begins with a candidate's name (its file name, without ".desktop"); letter case counts.
    bool isRunning() const;

    // Opens the installed application in the foreground, else the download page in the browser.
    void openAntigravity();
    // When "keepAntigravityRunning" is on, starts Antigravity in the background unless it runs
    // already. Does nothing while the fresh-install simulation is on.
    void keepAntigravityRunningIfWanted();

private:
    Workspace& workspace_;
    const Defaults& defaults_;
    bool simulateFreshInstall_;
};
