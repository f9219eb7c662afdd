/*
 * Maps a tool id to its website label by exact comparison; "gemini" falls through to nothing, even
 * though a gemini label exists.
 */
#include "model/SiteLabels.h"

#include "model/ToolInfo.h"

namespace SiteLabels {

std::optional<QString> forTool(const QString& toolId) {
    if (toolId == ToolIds::claude) {
        return claude;
    }
    if (toolId == ToolIds::codex) {
        return chatgpt;
    }
    if (toolId == ToolIds::grok) {
        return grok;
    }
    if (toolId == ToolIds::cursor) {
        return cursor;
    }
    return std::nullopt;
}

}  // namespace SiteLabels
