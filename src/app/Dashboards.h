#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class AntigravityLauncher;
class ServiceAddresses;
class Workspace;

// Where each tool shows its own usage, and opening it.
namespace Dashboards {

// The web page where a tool's own usage is shown: the Claude website's "/new", the ChatGPT
// website's "/codex", the Grok website's root, the Cursor website's "/dashboard". Nothing for
// "gemini" (an application, not a page) or an unknown id.
std::optional<QUrl> dashboardUrl(const QString& toolId, const ServiceAddresses& addresses);

// Opens the tool's dashboard in the browser; for "gemini" opens Antigravity (or its download
// page) instead; does nothing for an unknown id.
void openDashboard(const QString& toolId, const ServiceAddresses& addresses, Workspace& workspace,
                   AntigravityLauncher& antigravity);

}  // namespace Dashboards
