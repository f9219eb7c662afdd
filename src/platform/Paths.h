#pragma once

#include <QString>

// Where our files live. Everything follows HOME and the XDG variables, so a test that points
// them at a temporary folder moves every file we read or write.
namespace Paths {

// The user's home folder (HOME).
QString home();
// $XDG_CONFIG_HOME (default ~/.config)/meterwick
QString configFolder();
// $XDG_DATA_HOME (default ~/.local/share)
QString dataHome();
// $XDG_CACHE_HOME (default ~/.cache)/meterwick: files we can always write again.
QString cacheFolder();
// $XDG_STATE_HOME (default ~/.local/state)
QString stateHome();

// The settings suites: one JSON file each in the config folder.
inline const QString kStandardSuite = QStringLiteral("com.dalvorne.quorbit");
inline const QString kAppGroup = QStringLiteral("X4R8TT21PL.com.dalvorne.quorbit");
QString suiteFile(const QString& suite);

// The folder shared with the widgets: $XDG_DATA_HOME/X4R8TT21PL.com.dalvorne.quorbit.
// Created on first use (0700); empty when it cannot be created.
QString appGroupFolder();

}  // namespace Paths
