#pragma once

#include "model/LimitsResult.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class DownloadedReaders;

// Turns a Claude usage answer (the endpoint's, the website's usage object, or one fetched with the
// application's own sign-in) into bars: an enabled downloaded reader for "claude" first (its
// bars as they stand, its plan ignored), else the built-in mapping below. Fails with
// "Unexpected response" when no bar results. `now` is what a downloaded reader's relative reset
// times count from. Safe from any thread.
//
// Built-in mapping: "five_hour", "seven_day", "seven_day_opus" and "seven_day_sonnet", in that
// order whatever the order of the answer, each only when it is an object whose "utilization"
// is a number (the percent, passed on unscaled and unclamped). "resets_at" gives the reset time,
// rounded to the nearest whole minute; any other key, "extra_usage" included, is ignored.
LimitsResult parseClaudeUsage(const QJsonObject& usage, const QDateTime& now,
                              const DownloadedReaders& downloaded);

// The label of a usage answer's key ("Current session" for "five_hour"), empty when unmapped.
QString claudeLimitLabel(const QString& key);
// The key's place in the displayed order: 0 to 3 for the mapped keys, 99 for any other.
int claudeLimitOrder(const QString& key);
