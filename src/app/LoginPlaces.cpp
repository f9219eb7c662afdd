#include "app/LoginPlaces.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"

namespace LoginPlaces {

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

}  // namespace LoginPlaces
