#pragma once

#include "readers/ReadError.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Turns a Claude usage answer (the endpoint's, the website's usage object, or one fetched with the
// application's own sign-in) into bars: an enabled downloaded reader for "claude" first, else the
// built-in mapping. Fails with "Unexpected response" when no bar results.
LimitsResult parseClaudeUsage(const QJsonObject& usage, const QDateTime& now);

// The "extra_usage" bar from the Claude website's overage object (or a usage answer's
// "extra_usage" object), with the prepaid balance text when there is one; nothing when extra
// usage is off without a reason or the amounts are unusable. `now` places the monthly reset.
std::optional<LimitBar> makeExtraUsageBar(const QJsonObject& object,
                                          const std::optional<QString>& balance,
                                          const QDateTime& now);
// The Claude website's prepaid credits as money text, or nothing.
std::optional<QString> parsePrepaidBalance(const QJsonObject& object);
