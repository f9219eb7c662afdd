/*
 * Turns a tool id into an image name and loads that image from the application's resources, so the
 * id for gemini leads to ":/tools/app-antigravity.png".
 */
#include "app/ToolImages.h"

#include "model/ToolInfo.h"

namespace ToolImages {

std::optional<QString> toolImageName(const QString& toolId) {
    if (toolId == ToolIds::claude)
        return QStringLiteral("app-claude-code");
    if (toolId == ToolIds::codex)
        return QStringLiteral("app-codex");
    if (toolId == ToolIds::gemini)
        return QStringLiteral("app-antigravity");
    if (toolId == ToolIds::grok)
        return QStringLiteral("app-grok");
    if (toolId == ToolIds::cursor)
        return QStringLiteral("app-cursor");
    return std::nullopt;
}

std::optional<QImage> toolImage(const QString& toolId) {
    const std::optional<QString> name = toolImageName(toolId);
    if (!name) {
        return std::nullopt;
    }
    QImage image(QStringLiteral(":/tools/%1.png").arg(*name));
    // QImage reports a file it cannot find or decode by being null, not by throwing, so both cases
    // become an empty result.
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

}  // namespace ToolImages
