#include "services/AlertManager.h"

#include "platform/Defaults.h"

#include <QStringList>

AlertManager::AlertManager(Defaults& defaults) : defaults_(defaults) {}

void AlertManager::registerDefaults() {
    // Our settings suite has no separate registration layer, so a default is a value written
    // once, only where the user has not chosen anything.
    const QStringList keys{QStringLiteral("alertAt80"), QStringLiteral("alertAt90"),
                           QStringLiteral("alertOnReset"), QStringLiteral("alertResetSoon"),
                           QStringLiteral("alertSound")};
    for (const QString& key : keys) {
        if (!defaults_.raw(key)) {
            defaults_.setBoolean(key, true);
        }
    }
}

void AlertManager::applyAuthorization(bool granted) {
    denied_ = !granted;
}

void AlertManager::evaluate(const QList<ProviderReport>&) {}
