/*
 * Supplies the stored values, the display names and the setting behind the Antigravity source
 * picker; values and labels pair up by position, so both lists must keep the same order.
 */
#include "ui/settings/AntigravitySource.h"

#include "store/UsageStore.h"

namespace AntigravitySource {

QStringList values() {
    return {QStringLiteral("app"), QStringLiteral("google"), QStringLiteral("auto")};
}

QStringList labels() {
    return {QStringLiteral("Antigravity app"), QStringLiteral("Google account"),
            QStringLiteral("Automatic")};
}

TextSetting setting(UsageStore& store) {
    return TextSetting(store.environment().defaults, QStringLiteral("antigravitySource"),
                       QStringLiteral("auto"));
}

}  // namespace AntigravitySource
