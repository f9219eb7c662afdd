#include "app/Dashboards.h"

#include "app/AntigravityLauncher.h"
#include "model/SiteLabels.h"
#include "platform/ServiceAddresses.h"
#include "platform/Workspace.h"
#include "ui/kit/ToolImages.h"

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
        return addresses.base(Service::grokWebsite).adjusted(QUrl::RemovePath);
    }
    if (toolId == ToolIds::cursor) {
        return addresses.url(Service::cursorWebsite, QStringLiteral("/dashboard"));
    }
    return std::nullopt;
}

void openDashboard(const QString& toolId, const ServiceAddresses& addresses, Workspace& workspace,
                   AntigravityLauncher& antigravity) {
    if (toolId == ToolIds::gemini) {
        antigravity.openAntigravity();
        return;
    }
    if (const std::optional<QUrl> url = dashboardUrl(toolId, addresses)) {
        workspace.openUrl(*url);
    }
}

std::optional<QString> toolImageName(const QString& toolId) {
    return ToolImages::name(toolId);
}

std::optional<QImage> toolImage(const QString& toolId) {
    return ToolImages::toolImage(toolId);
}

std::optional<ToolInfo> toolInfo(const QString& toolId) {
    return ToolInfo::find(toolId);
}

QString webLoginPlaceName(const QString& toolId) {
    if (toolId == ToolIds::claude)
        return SiteLabels::claude;
    if (toolId == ToolIds::codex)
        return SiteLabels::chatgpt;
    if (toolId == ToolIds::grok)
        return SiteLabels::grok;
    if (toolId == ToolIds::cursor)
        return SiteLabels::cursor;
    return QStringLiteral("the website");
}

}  // namespace Dashboards
