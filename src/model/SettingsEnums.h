#pragma once

#include <QList>
#include <QString>

#include <optional>

// The choices the user makes in the settings window. Each is stored by its raw value; reading
// a raw value matches exactly (case-sensitive) and gives no case for anything else.

enum class MenuBarStyle { oneTool, ringsAndPercent, activity, ringsOnly, percentOnly, combined };
enum class ToolMetric { session, week, both };
enum class ClaudeSource { website, claudeCode, automatic };
enum class RefreshSpeed { fast, balanced, saver };
enum class AppAppearance { system, light, dark };
enum class ToolSource { website, local, automatic };

namespace SettingsEnums {

QList<MenuBarStyle> allMenuBarStyles();
QString rawValue(MenuBarStyle style);
std::optional<MenuBarStyle> menuBarStyleFromRaw(const QString& raw);

QList<ToolMetric> allToolMetrics();
QString rawValue(ToolMetric metric);
std::optional<ToolMetric> toolMetricFromRaw(const QString& raw);

QList<ClaudeSource> allClaudeSources();
QString rawValue(ClaudeSource source);  // website: the Claude site label + " website"
std::optional<ClaudeSource> claudeSourceFromRaw(const QString& raw);

QList<RefreshSpeed> allRefreshSpeeds();
int seconds(RefreshSpeed speed);  // the raw value
QString label(RefreshSpeed speed);
std::optional<RefreshSpeed> refreshSpeedFromSeconds(qint64 seconds);

QList<AppAppearance> allAppearances();
QString rawValue(AppAppearance appearance);
std::optional<AppAppearance> appearanceFromRaw(const QString& raw);

QList<ToolSource> allToolSources();
QString rawValue(ToolSource source);
std::optional<ToolSource> toolSourceFromRaw(const QString& raw);

}  // namespace SettingsEnums
