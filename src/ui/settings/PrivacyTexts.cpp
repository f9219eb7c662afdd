/*
 * Picks fixed privacy wordings by one flag, whether a cloud database is configured.
 * cloudConfigured reads the flag from the settings and the text functions take it as an argument,
 * so one reading can serve them all.
 */
#include "ui/settings/PrivacyTexts.h"

#include "platform/RestCloudDatabase.h"

namespace PrivacyTexts {

// Relies on the database class's own test, so no settings key is repeated here.
bool cloudConfigured(const Defaults& defaults) {
    return RestCloudDatabase::isConfigured(defaults);
}

// Only the cloud wording says where to turn sharing off.
QString welcomeNote(bool cloud) {
    if (!cloud) {
        return QStringLiteral(
            "Meterwick sends nothing to its maker: no cloud database is set up, so no "
            "diagnostics, crash summaries or reports leave this computer.");
    }
    return QStringLiteral(
        "Meterwick shares diagnostics (whether each tool worked, crash summaries) with its maker, "
        "sent with your cloud account's token — never usage numbers, logins or chats. Turn it "
        "off in Settings → Diagnostics.");
}

// Without a cloud the text also explains the switch, which can be set before it has an effect.
QString sharingFooter(bool cloud) {
    if (!cloud) {
        return QStringLiteral(
            "No cloud database is set up, so nothing is sent: problem reports can't be sent, and "
            "the daily counts and crash reports stay on this computer. The switch applies once "
            "one is set up.");
    }
    return QStringLiteral(
        "Once a day: app version and whether each tool worked, and a summary of each crash. Sent "
        "with your cloud account's token, so the database knows your account; a new random "
        "name each day only hides which computer sent it. No usage numbers, logins or chats.");
}

// The cloud wording differs only by adding the user's own copy.
QString serverPromise(bool cloud) {
    return cloud ? QStringLiteral(
                       "No server — numbers stay on this computer and your own cloud "
                       "copy.")
                 : QStringLiteral("No server — numbers stay on this computer.");
}

}  // namespace PrivacyTexts
