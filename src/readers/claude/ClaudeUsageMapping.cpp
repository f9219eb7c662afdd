#include "readers/claude/ClaudeUsageMapping.h"

// Placeholder until the Claude usage mapping is built.
LimitsResult parseClaudeUsage(const QJsonObject&, const QDateTime&) {
    return LimitsResult::failure(ReadError::other(QStringLiteral("Unexpected response")));
}
