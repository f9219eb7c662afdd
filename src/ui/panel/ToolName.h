#pragma once

#include "model/ToolInfo.h"

// The name the login and paused cards show: the catalogue's, else the id itself.
inline QString toolName(const QString& toolId) {
    const std::optional<ToolInfo> tool = ToolInfo::find(toolId);
    return tool ? tool->name : toolId;
}
