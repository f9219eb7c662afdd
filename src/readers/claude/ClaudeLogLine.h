#pragma once

#include "model/UsageEntry.h"

#include <QByteArrayView>

#include <optional>

// Lines of Claude Code's session logs that carry a usage record hold these bytes; the others
// are rejected before any JSON is looked at.
inline constexpr char kClaudeUsageMarker[] = "\"usage\"";

// One session-log line (without its line feed) to the model call it records, or nothing; a
// line that is not valid UTF-8 gives nothing. The line must be one JSON object with a `timestamp`
// text (internet date-time with fractional seconds), a `message` object and a `message.usage`
// object. The key is
// "<message.id>|<requestId>" (each empty when missing or not text), or empty when both are; the
// model is `message.model`, "unknown" when missing or not text; a token count that is missing
// or not a whole number is 0.
//
// The whole line is checked to be JSON, so a line cut short by a crash gives nothing, but only
// the fields above are decoded: a usage line is mostly message text nobody reads here.
std::optional<UsageEntry> parseClaudeLogLine(QByteArrayView line);
// The same for a line already known to hold kClaudeUsageMarker (the log reader hands on only
// such lines): a usage line is mostly message text, and the marker comes after it.
std::optional<UsageEntry> parseMarkedClaudeLogLine(QByteArrayView line);

// An internet date-time with a fraction of a second ("2026-01-02T03:04:05.678Z",
// "…05.6+02:00") in milliseconds since 1970 UTC; digits past the milliseconds are cut.
std::optional<qint64> parseFractionalInternetDateMs(QByteArrayView text);
