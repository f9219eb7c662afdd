#include "ui/kit/ToolImages.h"

#include "model/ToolInfo.h"

#include <QHash>

static void initToolImages() {
    // The resources live in a static library; this keeps the linker from dropping them.
    Q_INIT_RESOURCE(ToolImages);
}

namespace ToolImages {

std::optional<QString> name(const QString& toolId) {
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
    static const bool loaded = (initToolImages(), true);
    Q_UNUSED(loaded);
    const std::optional<QString> imageName = name(toolId);
    if (!imageName) {
        return std::nullopt;
    }
    // Decoded once per tool: the label draws them at every frame.
    static QHash<QString, QImage> decoded;
    auto found = decoded.constFind(*imageName);
    if (found == decoded.constEnd()) {
        found =
            decoded.insert(*imageName, QImage(QStringLiteral(":/tools/%1.png").arg(*imageName)));
    }
    if (found->isNull()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace ToolImages
