#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The tools' images in the application's resources, by tool id.
namespace ToolImages {

// The name of the tool's image ("app-claude-code", "app-codex", "app-antigravity", "app-grok",
// "app-cursor"), nothing for an unknown id.
std::optional<QString> toolImageName(const QString& toolId);
// The tool's image from the application's resources (":/tools/<name>.png"); nothing for an
// unknown id or while the resources hold no such image.
std::optional<QImage> toolImage(const QString& toolId);

}  // namespace ToolImages
