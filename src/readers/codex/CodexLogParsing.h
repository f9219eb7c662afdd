#pragma once

#include "model/LimitBar.h"
#include "model/UsageEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// How Codex's own files read: its session-log lines and the rate-limit windows in them, and the
// windows of the ChatGPT usage answer. Plain functions, safe to call from any thread.

// The quoted word that marks the only log lines worth parsing.
inline constexpr char kCodexTokenCountMarker[] = "\"token_count\"";

// One model call from a log line, or nothing (no marker, not JSON, no timestamp with a fraction
// of a second, no payload.info.last_token_usage object).
std::optional<UsageEntry> parseCodexLogLine(QByteArrayView line);

// The words for a limit window of that many minutes ("Current session", "This week", "2-day
// limit", …); "Limit" when the length is unknown.
QString codexWindowLabel(std::optional<qint64> minutes);

// One window of a session log's rate-limit snapshot. A window whose reset has passed reads 0 %.
std::optional<LimitBar> parseCodexSessionWindow(const QString& id, const QJsonValue& window,
                                                const QDateTime& now);

// One window of the usage answer's rate-limit object; each key is looked up in snake case, then
// camel case, the first present one counting whatever its value.
std::optional<LimitBar> parseCodexUsageWindow(const QString& snakeKey, const QString& camelKey,
                                              const QString& id, const QString& label,
                                              const QJsonObject& rateLimit, const QDateTime& now);

// The value of the snake-case key when present, else of the camel-case key.
QJsonValue codexValueByPresence(const QJsonObject& object, const QString& snakeKey,
                                const QString& camelKey);
