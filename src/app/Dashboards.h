#pragma once

#include "model/ToolInfo.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

class AntigravityLauncher;
class ServiceAddresses;
class Workspace;

// Small lookups by tool id for the panel, the status label and the settings window.
namespace Dashboards {

// The web page where a tool's own usage is shown: the Claude website's "/new", the ChatGPT
// website's "/codex", the Grok website's root, the Cursor website's "/dashboard". Nothing for
// "gemini" (an application, not a page) or an unknown id.
std::optional<QUrl> dashboardUrl(const QString& toolId, const ServiceAddresses& addresses);

// Opens the tool's dashboard in the browser; for "gemini" opens Antigravity (or its download
// page) instead; does nothing for an unknown id.
void openDashboard(const QString& toolId, const ServiceAddresses& addresses, Workspace& workspace,
                   AntigravityLauncher& antigravity);

// The name of the tool's image ("app-claude-code", "app-codex", "app-antigravity", "app-grok",
// "app-cursor"), nothing for an unknown id.
std::optional<QString> toolImageName(const QString& toolId);
// The tool's image from the application's resources (":/tools/<name>.png"); nothing for an
// unknown id or while the resources hold no such image.
std::optional<QImage> toolImage(const QString& toolId);

std::optional<ToolInfo> toolInfo(const QString& toolId);

// Where the user logs in for the tool, as the login card says after "Log in with ": the site of
// the tool's website reader, or "the website" for a tool without one.
QString webLoginPlaceName(const QString& toolId);

}  // namespace Dashboards
