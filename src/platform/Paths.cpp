/*
 * Builds the application's folder and file paths from HOME and the XDG variables. Nothing is
 * cached, so each call sees the environment as it is then. Apart from appGroupFolder(), which
 * creates its folder, the functions just compose strings.
 */
#include "platform/Paths.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QProcessEnvironment>

namespace {

// An unset, empty or relative variable leads to the fallback: XDG_CACHE_HOME set to "tmp" still
// gives .cache below home.
QString xdgFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return QDir::cleanPath(Paths::home() + QLatin1Char('/') + fallbackBelowHome);
}

}  // namespace

namespace Paths {

QString home() {
    return QDir::homePath();
}

QString configFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/meterwick");
}

QString dataHome() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString cacheFolder() {
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/meterwick");
}

QString stateHome() {
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString suiteFile(const QString& suite) {
    return configFolder() + QLatin1Char('/') + suite + QStringLiteral(".json");
}

QString appGroupFolder() {
    const QString folder = dataHome() + QLatin1Char('/') + kAppGroup;
    // It holds the usage history and plans: the user's alone.
    if (!SafeFile::makeFolder(folder, SafeFile::Access::owner)) {
        return {};
    }
    return folder;
}

}  // namespace Paths
