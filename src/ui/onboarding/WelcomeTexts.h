/*
 * Defines the welcome flow's wording as inline QString constants, so every source that includes it
 * shares one object per text. There is no logic and no call order; a view picks the constant it
 * needs.
 */
#pragma once

#include <QString>

// The welcome window's fixed texts, in one place so the views and their tests agree.
namespace WelcomeTexts {

// The line break is part of the text, so a label that joins lines would lose the two-line heading.
inline const QString welcomeTitle = QStringLiteral("All your AI usage,\nin one place.");
inline const QString welcomeBody = QStringLiteral(
    "See Claude Code, Codex, Antigravity, Grok and Cursor limits at a glance — in your panel's "
    "tray.");
// Where the desktop shows no tray.
inline const QString welcomeBodyWithoutTray =
    QStringLiteral("See Claude Code, Codex, Antigravity, Grok and Cursor limits at a glance.");

inline const QString connectTitle = QStringLiteral("Connect your AI tools");
inline const QString connectSubtitle = QStringLiteral(
    "Log in on each tool's website — your numbers appear right away. Logins stay on this "
    "computer.");
// The Settings path is spelled out here by hand; renaming that page means changing this text too.
inline const QString connectNote =
    QStringLiteral("Skip any you don't use — you can connect them later in Settings → Tools.");

inline const QString lookTitle = QStringLiteral("Pick your tray look");
inline const QString lookSubtitle =
    QStringLiteral("You can change this any time in Settings → Tray.");

inline const QString doneTitle = QStringLiteral("You're all set");
inline const QString settingsHeading = QStringLiteral("Settings");
inline const QString keepAntigravity = QStringLiteral("Keep Antigravity running");
// Explains the option whose label is the constant above, so the two have to change together.
inline const QString keepAntigravityDetail =
    QStringLiteral("Starts it with Meterwick when it isn't running, so its numbers can be read");
inline const QString launchAtLogin = QStringLiteral("Open Meterwick when I log in");
// The closing note on diagnostics depends on the cloud database: PrivacyTexts::welcomeNote.

inline const QString guideRing = QStringLiteral("**Ring** — current session");
// The pairs of asterisks are Markdown bold around the lead word; a view that draws the guide lines
// as plain text would show them literally.
inline const QString guideViolet = QStringLiteral("**Violet ring** — this week");
inline const QString guideRed = QStringLiteral("**Red** — almost at the limit");
inline const QString guideClock = QStringLiteral("**Clock** — numbers are old");
inline const QString guideScroll = QStringLiteral("**Scroll** — switch between your tools");

inline const QString skip = QStringLiteral("Skip setup");
inline const QString skipHelp =
    QStringLiteral("Start with defaults — you can set things up later in Settings");
inline const QString back = QStringLiteral("Back");
inline const QString next = QStringLiteral("Continue");
inline const QString start = QStringLiteral("Start using Meterwick");

}  // namespace WelcomeTexts
