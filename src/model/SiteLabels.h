#pragma once

#include <QString>

#include <optional>

// The host names that name each website in user-facing texts, in stored settings (the raw text
// of the Claude website source) and as the "via" of numbers read there. They are fixed: the
// addresses actually called are separate settings (ServiceAddresses), so pointing a test at a
// local server changes no stored value and no text.
namespace SiteLabels {
inline const QString claude = QStringLiteral("claude.ai");
inline const QString chatgpt = QStringLiteral("chatgpt.com");
inline const QString gemini = QStringLiteral("gemini.google.com");
inline const QString grok = QStringLiteral("grok.com");
inline const QString grokAccounts = QStringLiteral("accounts.x.ai");
inline const QString cursor = QStringLiteral("cursor.com");

// The website a tool's sign-in goes to and its numbers may come from; nothing for a tool that has
// no website reader (Antigravity, unknown ids).
std::optional<QString> forTool(const QString& toolId);
}  // namespace SiteLabels
