/*
 * Names a tool's login site from its site label, or generically.
 */
#include "app/LoginPlaces.h"

#include "model/SiteLabels.h"

namespace LoginPlaces {

QString webLoginPlaceName(const QString& toolId) {
    return SiteLabels::forTool(toolId).value_or(QStringLiteral("the website"));
}

}  // namespace LoginPlaces
