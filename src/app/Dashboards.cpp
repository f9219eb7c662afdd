/*
 * Finds the web page that belongs to a tool id and opens it through the workspace, except for one
 * id that goes to a desktop launcher instead. An id without a page passes through without effect.
 */
#include "app/Dashboards.h"

#include "app/AntigravityLauncher.h"
#include "model/ServiceAddresses.h"
#include "model/ToolInfo.h"
#include "platform/Workspace.h"

namespace Dashboards {

std::optional<QUrl> dashboardUrl(const QString& toolId, const ServiceAddresses& addresses) {
    using Service = ServiceAddresses::Service;
    if (toolId == ToolIds::claude) {
        return addresses.url(Service::claudeWebsite, QStringLiteral("/new"));
    }
    if (toolId == ToolIds::codex) {
        return addresses.url(Service::chatgptWebsite, QStringLiteral("/codex"));
    }
    if (toolId == ToolIds::grok) {
        // The base address may carry a path of its own; dropping it leaves the site's root.
        return addresses.base(Service::grokWebsite).adjusted(QUrl::RemovePath);
    }
    if (toolId == ToolIds::cursor) {
        return addresses.url(Service::cursorWebsite, QStringLiteral("/dashboard"));
    }
    return std::nullopt;
}

void openDashboard(const QString& toolId, const ServiceAddresses& addresses, Workspace& workspace,
                   AntigravityLauncher& antigravity) {
    // Checked ahead of the lookup, which has no page for this id.
    if (toolId == ToolIds::gemini) {
        antigravity.openAntigravity();
        return;
    }
    if (const std::optional<QUrl> url = dashboardUrl(toolId, addresses)) {
        workspace.openUrl(*url);
    }
}

}  // namespace Dashboards
