/*
 * Looks up, detects and starts a desktop application through the workspace, with one candidate
 * list from the settings driving both the install lookup and the process check. Opening and
 * keeping it running both launch the first location found, but only opening falls back to a web
 * page. No result is kept here, so a changed setting counts from the next call.
 */
#include "app/AntigravityLauncher.h"

#include "model/ServiceAddresses.h"
#include "platform/Defaults.h"
#include "platform/Workspace.h"

#include <QFileInfo>

AntigravityLauncher::AntigravityLauncher(Workspace& workspace, const Defaults& defaults,
                                         bool simulateFreshInstall)
    : workspace_(workspace), defaults_(defaults), simulateFreshInstall_(simulateFreshInstall) {}

QStringList AntigravityLauncher::defaultCandidates() {
    return {
        QStringLiteral("antigravity.desktop"),
        QStringLiteral("/usr/share/antigravity/antigravity"),
        QStringLiteral("/usr/bin/antigravity"),
        QStringLiteral("antigravity-ide.desktop"),
        QStringLiteral("/usr/share/antigravity-ide/antigravity-ide"),
        QStringLiteral("/usr/bin/antigravity-ide"),
    };
}

QStringList AntigravityLauncher::candidates() const {
    // A stored list replaces the built-in one whole; the two are not merged.
    return defaults_.stringList(kCandidatesKey).value_or(defaultCandidates());
}

std::optional<QString> AntigravityLauncher::installedLocation() const {
    for (const QString& candidate : candidates()) {
        if (std::optional<QString> location = workspace_.locate(candidate)) {
            return location;
        }
    }
    return std::nullopt;
}

bool AntigravityLauncher::isRunning() const {
    QStringList names;
    for (const QString& candidate : candidates()) {
        QString name = QFileInfo(candidate).fileName();
        if (name.endsWith(QLatin1String(".desktop"))) {
            // Drops the 8 characters of ".desktop": "antigravity-ide.desktop" becomes
            // "antigravity-ide".
            name.chop(8);
        }
        // An empty name, as from a candidate that is just ".desktop", would be a prefix of every
        // program and make the answer always true.
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    for (const QString& program : workspace_.runningPrograms()) {
        const QString fileName = QFileInfo(program).fileName();
        for (const QString& name : names) {
            if (fileName.startsWith(name, Qt::CaseSensitive)) {
                return true;
            }
        }
    }
    return false;
}

void AntigravityLauncher::openAntigravity() {
    if (const std::optional<QString> location = installedLocation()) {
        workspace_.launch(*location, true);
        return;
    }
    workspace_.openUrl(
        ServiceAddresses(defaults_).base(ServiceAddresses::Service::antigravityDownload));
}

void AntigravityLauncher::keepAntigravityRunningIfWanted() {
    // An unset setting counts as off.
    if (!defaults_.boolean(kKeepRunningKey).value_or(false)) {
        return;
    }
    if (simulateFreshInstall_ || isRunning()) {
        return;
    }
    // Not installed means nothing happens here: no browser opens unasked.
    if (const std::optional<QString> location = installedLocation()) {
        workspace_.launch(*location, false);
    }
}
