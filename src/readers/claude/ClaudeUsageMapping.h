#pragma once

#include "readers/ReadError.h"

#include <QDateTime>
#include <QJsonObject>

// Turns a Claude usage answer (the endpoint's, the website's usage object, or one fetched with the
// application's own sign-in) into bars: an enabled downloaded reader for "claude" first, else the
// built-in mapping. Fails with "Unexpected response" when no bar results.
LimitsResult parseClaudeUsage(const QJsonObject& usage, const QDateTime& now);
