#pragma once

#include "model/LimitBar.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <optional>

// Antigravity's quota answers turned into bars. Pure functions, no I/O. The bars are:
//   "gemini-session"        "Session limit"        Gemini models, five-hour window
//   "gemini-weekly"         "Weekly limit"         Gemini models, weekly window
//   "gemini-claude"         "Claude & GPT models"  Claude and GPT models, five-hour window
//   "gemini-claude-weekly"  "Claude & GPT weekly"  the same models, weekly window
// Percent is the share used, 0 to 100.

// A quota summary (the language server's, or Cloud Code's retrieveUserQuotaSummary, possibly
// wrapped in "response"): the bars found, in the order of the table above; possibly none.
QList<LimitBar> parseCloudQuota(const QJsonObject& answer);

// A user-status answer: one "gemini-session" and one "gemini-claude" bar at most, each the
// highest share used among the models of its kind; in the order found, not sorted.
QList<LimitBar> parseUserStatusQuota(const QJsonValue& value);

// The lower-cased tier and plan texts found anywhere in `value`, in walk order.
QStringList parseGeminiPlan(const QJsonValue& value);

// "Ultra" when any of the lower-cased `texts` mentions it, else "Pro" when any mentions that,
// else nothing.
std::optional<QString> geminiPlanName(const QStringList& texts);
