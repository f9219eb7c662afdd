#include "readers/claude/ClaudeExtraUsage.h"

// Placeholders until the extra-usage bar and the prepaid balance are built.

std::optional<LimitBar> makeExtraUsageBar(const QJsonObject&, const std::optional<QString>&,
                                          const QDateTime&) {
    return std::nullopt;
}

std::optional<QString> parsePrepaidBalance(const QJsonObject&) {
    return std::nullopt;
}
