/*
 * Decides whether Antigravity has been on this machine by looking for its folders, stopping at the
 * first that exists. A stored list of locations replaces the defaults instead of adding to them.
 */
#include "readers/antigravity/AntigravityInstallation.h"

#include "platform/Defaults.h"
#include "platform/Environment.h"

#include <QDir>
#include <QFileInfo>

QStringList defaultAntigravityInstallLocations() {
    return {QStringLiteral(".gemini/antigravity"), QStringLiteral(".gemini/antigravity-ide")};
}

bool isAntigravityInstalled(const Environment& env) {
    if (env.simulateFreshInstall) {
        return false;
    }
    const QStringList locations = env.defaults.stringList(kAntigravityInstallLocationsKey)
                                      .value_or(defaultAntigravityInstallLocations());
    for (const QString& location : locations) {
        // An empty entry would become the home folder itself, which exists, and so report an
        // installation.
        if (location.isEmpty()) {
            continue;
        }
        const QString path =
            QDir::isAbsolutePath(location) ? location : env.home + QLatin1Char('/') + location;
        if (QFileInfo::exists(path)) {
            return true;
        }
    }
    return false;
}
