#pragma once

#include <QString>

class FakeHttpServer;

// Claude Code's usage request and the tools' icon downloads, as the application sends them.
inline const QString kClaudeUsagePath = QStringLiteral("/api/oauth/usage");
inline const QString kIconPath = QStringLiteral("/s2/favicons");

// Claude Code's login in `home`, the welcome done, with the usage request and the icon downloads
// sent to `server`, which takes them and never answers: an application started there soon has
// both waiting. False when a file could not be written.
bool plantWaitingClaudeCode(const QString& home, FakeHttpServer& server);
