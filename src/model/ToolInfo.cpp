/*
 * Holds the table of supported tools and looks entries up by id, with the id list kept separately
 * beside it.
 */
#include "model/ToolInfo.h"

// The table is built once, on the first call, and every caller shares it by const reference.
const QList<ToolInfo>& ToolInfo::all() {
    static const QList<ToolInfo> table{
        {QStringLiteral("claude"), QStringLiteral("Claude Code"), QStringLiteral("Anthropic"),
         {0.85, 0.47, 0.34, 1}, QStringLiteral("sparkle"), true},
        {QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral("OpenAI"),
         {0.15, 0.15, 0.15, 1}, QStringLiteral("chevron.left.forwardslash.chevron.right"), true},
        {QStringLiteral("gemini"), QStringLiteral("Antigravity"), QStringLiteral("Google"),
         {0.26, 0.52, 0.96, 1}, QStringLiteral("diamond.fill"), true},
        {QStringLiteral("grok"), QStringLiteral("Grok"), QStringLiteral("xAI"), {0, 0, 0, 1},
         QStringLiteral("xmark"), true},
        {QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("Anysphere"),
         {0.2, 0.2, 0.2, 1}, QStringLiteral("cube.fill"), true},
    };
    return table;
}

// Returns a copy, or nothing for an unknown id; matching is case-sensitive.
std::optional<ToolInfo> ToolInfo::find(const QString& id) {
    for (const ToolInfo& info : all()) {
        if (info.id == id) {
            return info;
        }
    }
    return std::nullopt;
}

// Written out by hand in the table's order, so a new tool has to be added in both places.
QStringList ToolIds::all() {
    return {claude, codex, gemini, grok, cursor};
}
