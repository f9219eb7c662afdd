#include "readers/claude/ClaudeUsageMapping.h"

// Placeholder until the Claude usage mapping is built.
LimitsResult parseClaudeUsage(const QJsonObject&, const QDateTime&) {
    return LimitsResult::failure(ReadError::other(QStringLiteral("Unexpected response")));
}

// Placeholders until the extra-usage bar and the prepaid balance are built.
std::optional<LimitBar> makeExtraUsageBar(const QJsonObject&, const std::optional<QString>&,
                                          const QDateTime&) {
    return std::nullopt;
}

std::optional<QString> parsePrepaidBalance(const QJsonObject&) {
    return std::nullopt;
}
