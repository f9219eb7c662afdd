#pragma once

#include <QString>
#include <QStringList>

struct Environment;

// Where Antigravity leaves its traces once it has run: a list of paths in the standard suite
// under this key (absolute, or relative to the home folder). By default the parents of its two
// daemon folders, ".gemini/antigravity" and ".gemini/antigravity-ide".
inline const QString kAntigravityInstallLocationsKey =
    QStringLiteral("antigravityInstallLocations");
QStringList defaultAntigravityInstallLocations();

// True when any of those paths exists (as any kind of entry); always false on a simulated fresh
// install. Quick file checks only; fine on the main thread.
bool isAntigravityInstalled(const Environment& env);
