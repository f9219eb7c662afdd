#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The tools' square images, from the application's resources (":/tools/<name>.png":
// "app-claude-code", "app-codex", "app-antigravity", "app-grok", "app-cursor"). They are our own
// artwork: the tool's short mark on its ring colour.
namespace ToolImages {

// The image's name for a tool id; nothing for an unknown id.
std::optional<QString> name(const QString& toolId);
// The tool's image; nothing for an unknown id or a missing image.
std::optional<QImage> toolImage(const QString& toolId);

}  // namespace ToolImages
